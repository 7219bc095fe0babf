#include "OscilloscopeDisplay.h"

#include "editor/OpaqueLayer.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float plotLeft = 6.0f;
    constexpr float plotTop = 18.0f;
    constexpr float traceScale = 0.46f;
    constexpr float repaintThreshold = 0.0001f;
    // Samples this close to zero count as zero in the trigger search. A sine generated from the
    // sample index leaves a rounding error of either sign where it crosses zero, and an exact
    // test would start the picture one sample early or late from tick to tick. -180 dBFS is far
    // below any audible signal, so the trigger stays exact for everything else.
    constexpr float triggerZeroBand = 1.0e-9f;
    const juce::Colour leftColour { 0xFF00E5FF };
    const juce::Colour rightColour { 0xFF2266FF };

    float plotWidth (float w) noexcept { return w - 10.0f; }
    float plotHeight (float h) noexcept { return h - 28.0f; }
    float centreY (float h) noexcept { return plotTop + plotHeight (h) / 2.0f; }
    float valueToY (float value, float h) noexcept { return centreY (h) - value * plotHeight (h) * traceScale; }
}

OscilloscopeDisplay::OscilloscopeDisplay (VornAudioProcessor& processor)
    : audioProcessor (&processor)
{
    setOpaque (true); // paint covers the whole area
    triggerButton.setClickingTogglesState (true);
    triggerButton.setToggleState (true, juce::dontSendNotification);
    triggerButton.onClick = [this]
    {
        triggerOn = triggerButton.getToggleState();
        repaint();
    };
    addAndMakeVisible (triggerButton);
    startTimer (16);
}

OscilloscopeDisplay::~OscilloscopeDisplay()
{
    stopTimer();
}

int OscilloscopeDisplay::windowFor (int requestedSamples) noexcept
{
    return DspMath::clampTo (requestedSamples, minWindow, maxWindow);
}

float OscilloscopeDisplay::zoomFor (float requestedZoom) noexcept
{
    return std::isfinite (requestedZoom) ? DspMath::clampTo (requestedZoom, minZoom, maxZoom) : 1.0f;
}

//==============================================================================
void OscilloscopeDisplay::timerCallback()
{
    refresh();
}

bool OscilloscopeDisplay::refresh()
{
    const int n = windowFor (windowSamples);

    // A trigger search needs room before the newest window; without it the newest n
    // samples are all there is to show, fetched exactly as with the trigger off.
    if (triggerOn && fetchSize - n > 2)
        fetchTriggeredWindow (n);
    else
        audioProcessor->getScopeSamples (displayL, displayR, n);

    shownCount = n;

    // A control change (window, zoom, TRIG) shows at the next tick even on a still picture.
    const View view { n, zoomFor (zoom), triggerOn };
    const float left = checksum (displayL, n);
    const float right = checksum (displayR, n);
    const bool moved = std::abs (left - lastChecksum) > repaintThreshold
                    || std::abs (right - lastChecksumRight) > repaintThreshold;

    if (! moved && view == shownView)
        return false;

    lastChecksum = left;
    lastChecksumRight = right;
    shownView = view;
    repaint();
    return true;
}

void OscilloscopeDisplay::fetchTriggeredWindow (int n)
{
    audioProcessor->getScopeSamples (scratchL, scratchR, fetchSize);

    const int crossing = findRisingCrossing (n);
    const int start = crossing > 0 ? crossing : fetchSize - n;

    std::copy (scratchL + start, scratchL + start + n, displayL);
    std::copy (scratchR + start, scratchR + start + n, displayR);
}

// The newest start, searched backwards, whose sample is >= 0 after one < 0 (samples within
// triggerZeroBand of zero counting as zero); 0 when none. The window from the newest possible
// start (fetchSize - n) is not a candidate.
int OscilloscopeDisplay::findRisingCrossing (int n) const noexcept
{
    for (int b = fetchSize - 1 - n; b >= 1; --b)
        if (scratchL[b - 1] < -triggerZeroBand && scratchL[b] >= -triggerZeroBand)
            return b;

    return 0;
}

float OscilloscopeDisplay::checksum (const float* samples, int n) noexcept
{
    return samples[0] + 3.0f * samples[n / 4] + 7.0f * samples[n / 2] + 13.0f * samples[3 * n / 4];
}

//==============================================================================
void OscilloscopeDisplay::resized()
{
    triggerButton.setBounds (getWidth() - 32, 2, 30, 12);
    screen.clear();
}

void OscilloscopeDisplay::paint (juce::Graphics& g)
{
    if (getWidth() < 10 || getHeight() < 10)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The screen with its grid changes only with the size.
    screen.paint (g, getWidth(), getHeight(), [&] (juce::Graphics& layer) { drawScreen (layer, w, h); });
    drawTrace (g, displayR, rightColour, 0.55f, w, h);
    drawTrace (g, displayL, leftColour, 0.9f, w, h);
    drawLabels (g, w, h);
}

void OscilloscopeDisplay::drawScreen (juce::Graphics& g, float w, float h) const
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF050E0B), w / 2.0f, h / 2.0f,
                                             juce::Colour (0xFF010504), w, h, true));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    const float cy = centreY (h);
    const float right = w - 4.0f;

    g.setColour (Palette::gridMajor.withAlpha (0.85f));
    g.drawLine (plotLeft, cy, right, cy, 0.7f);

    for (const float level : { 0.5f, -0.5f, 1.0f, -1.0f })
    {
        const float y = valueToY (level, h);
        g.setColour (Palette::gridMinor.withAlpha (std::abs (level) < 1.0f ? 0.38f : 0.55f));

        for (float x = plotLeft; x < right; x += 7.0f)
            g.drawLine (x, y, std::min (x + 3.0f, right), y, 0.5f);
    }

    const float plotW = plotWidth (w);
    const float plotH = plotHeight (h);
    g.setColour (withAlphaByte (Palette::gridMinor, 71));

    for (int i = 1; i <= 3; ++i)
    {
        const float x = plotLeft + (float) i * plotW / 4.0f;
        g.drawLine (x, plotTop, x, plotTop + plotH, 0.5f);
    }
}

void OscilloscopeDisplay::drawTrace (juce::Graphics& g, const float* samples, juce::Colour colour, float alpha,
                                     float w, float h) const
{
    const int n = shownCount;
    if (n < 2)
        return;

    const float plotW = plotWidth (w);
    const float gain = zoomFor (zoom);

    juce::Path trace;
    for (int i = 0; i < n; ++i)
    {
        const float x = plotLeft + plotW * (float) i / (float) (n - 1);
        const float y = valueToY (DspMath::clampTo (samples[i] * gain, -1.0f, 1.0f), h);

        if (i == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }

    g.setColour (colour.withAlpha (0.22f * alpha));
    g.strokePath (trace, juce::PathStrokeType (3.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    g.setColour (colour.withAlpha (alpha));
    g.strokePath (trace, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void OscilloscopeDisplay::drawLabels (juce::Graphics& g, float w, float h) const
{
    g.setFont (uiTypeface (7.5f));
    g.setColour (withAlphaByte (leftColour, 153));
    g.drawText ("L", juce::Rectangle<float> (9.0f, h - 23.0f, 12.0f, 10.0f), juce::Justification::left, true);
    g.setColour (withAlphaByte (rightColour, 153));
    g.drawText ("R", juce::Rectangle<float> (20.0f, h - 23.0f, 12.0f, 10.0f), juce::Justification::left, true);

    if (triggerOn)
    {
        const float cy = centreY (h);
        juce::Path marker;
        marker.addTriangle (plotLeft, cy - 3.5f, plotLeft + 5.0f, cy, plotLeft, cy + 3.5f);
        g.setColour (withAlphaByte (leftColour, 191));
        g.fillPath (marker);

        g.setFont (uiTypeface (8.0f));
        g.setColour (withAlphaByte (leftColour, 230));
        g.drawText ("TRIG", juce::Rectangle<float> (w - 42.0f, 20.0f, 36.0f, 10.0f), juce::Justification::right, true);
    }

    g.setColour (Palette::outline);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);

    g.setFont (uiTypeface (8.0f));
    g.setColour (withAlphaByte (Palette::caption, 128));
    g.drawText ("SCOPE", juce::Rectangle<float> (4.0f, 4.0f, 50.0f, 10.0f), juce::Justification::left, true);
}
