#include "TransientDisplay.h"

#include "TextWidth.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float plotTop = 18.0f;
    constexpr float plotBottomMargin = 14.0f;
    constexpr float bottomDb = -60.0f;
    constexpr float silenceDb = -120.0f;
    constexpr float emptyBelowDb = -119.0f;
    constexpr float repaintThresholdDb = 0.01f;
    constexpr int columnAlpha = 191;
    constexpr int scaleDb[] = { 0, -12, -24, -36, -48 };
    const juce::Colour thresholdColour { 0x99FFD200 };
}

TransientDisplay::TransientDisplay (VornAudioProcessor& processor)
    : audioProcessor (&processor)
{
    setOpaque (true); // paint covers the whole area
    std::fill (std::begin (history), std::end (history), silenceDb);
    std::fill (std::begin (shownHistory), std::end (shownHistory), silenceDb);
    startTimer (33);
}

// A listen still held when the display goes (the editor closed with the button down) ends
// as a release would.
TransientDisplay::~TransientDisplay()
{
    stopTimer();

    if (listening)
        audioProcessor->transientListen.store (false, std::memory_order_relaxed);
}

//==============================================================================
void TransientDisplay::timerCallback()
{
    refresh();
}

bool TransientDisplay::refresh()
{
    audioProcessor->getPeakHistory (history);

    if (shownValid && ! historyMovedSinceShown())
        return false;

    std::copy (std::begin (history), std::end (history), std::begin (shownHistory));
    shownValid = true;
    repaint();
    return true;
}

// Any single entry counts: a lone click after silence moves one column per tick, which a
// few sampled entries would miss.
bool TransientDisplay::historyMovedSinceShown() const noexcept
{
    for (int i = 0; i < historySize; ++i)
        if (std::abs (history[i] - shownHistory[i]) > repaintThresholdDb)
            return true;

    return false;
}

//==============================================================================
void TransientDisplay::mouseDown (const juce::MouseEvent& event)
{
    // Right presses belong to the editor's slot menu.
    if (event.mods.isRightButtonDown())
        return;

    setListening (true);
}

void TransientDisplay::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    setListening (false);
}

void TransientDisplay::mouseExit (const juce::MouseEvent&)
{
    if (listening)
        setListening (false);
}

void TransientDisplay::setListening (bool shouldListen)
{
    listening = shouldListen;
    audioProcessor->transientListen.store (shouldListen, std::memory_order_relaxed);
    repaint();
}

//==============================================================================
float TransientDisplay::decibelsToY (float db, float height) noexcept
{
    const float plotH = height - plotTop - plotBottomMargin;
    return plotTop + plotH * DspMath::clampTo (db / bottomDb, 0.0f, 1.0f);
}

void TransientDisplay::paint (juce::Graphics& g)
{
    if (getWidth() < 10 || getHeight() < 10)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (displayBackground);
    drawScaleLines (g, w, h);
    drawThreshold (g, w, h);

    if (getWidth() >= historySize)
        drawColumns (g, w, h);
    else
        drawFittedColumns (g, getWidth(), h);

    drawScaleLabels (g, h);
    drawLabels (g, w, h);
}

void TransientDisplay::drawScaleLines (juce::Graphics& g, float w, float h) const
{
    for (const int db : scaleDb)
    {
        const float y = decibelsToY ((float) db, h);
        g.setColour (db == 0 ? Palette::gridMajor : Palette::gridMinor);
        g.drawLine (0.0f, y, w, y, 0.5f);
    }
}

// The labels go over the columns, so a steady signal cannot hide the scale.
void TransientDisplay::drawScaleLabels (juce::Graphics& g, float h) const
{
    g.setFont (uiTypeface (7.0f));
    g.setColour (withAlphaByte (Palette::caption, 102));

    for (const int db : scaleDb)
    {
        const float y = decibelsToY ((float) db, h);
        g.drawText (juce::String (db), juce::Rectangle<float> (2.0f, (float) ((int) y - 7), 24.0f, 10.0f),
                    juce::Justification::left, true);
    }
}

void TransientDisplay::drawThreshold (juce::Graphics& g, float w, float h) const
{
    const float y = decibelsToY (thresholdDb, h);
    g.setColour (thresholdColour);
    g.drawLine (0.0f, y, w, y, 1.0f);
}

// One column per entry, colW = w / 256 apart with a 0.5 px gap.
void TransientDisplay::drawColumns (juce::Graphics& g, float w, float h) const
{
    const float colW = w / (float) historySize;

    for (int i = 0; i < historySize; ++i)
        drawColumn (g, (float) i * colW, colW - 0.5f, history[i], h);
}

// Narrower than one pixel per entry: the whole history is spread over the pixel columns
// inside the frame, newest at the right; entries sharing a pixel column show their loudest,
// so a short peak never drops out.
void TransientDisplay::drawFittedColumns (juce::Graphics& g, int width, float h) const
{
    const int columns = width - 2;

    for (int column = 0; column < columns; ++column)
    {
        const int first = column * historySize / columns;
        const int end = std::max (first + 1, (column + 1) * historySize / columns);
        const float loudest = *std::max_element (history + first, history + std::min (end, historySize));
        drawColumn (g, (float) (1 + column), 1.0f, loudest, h);
    }
}

void TransientDisplay::drawColumn (juce::Graphics& g, float x, float width, float levelDb, float h) const
{
    if (levelDb < emptyBelowDb)
        return;

    const float plotH = h - plotTop - plotBottomMargin;
    const float y = decibelsToY (levelDb, h);
    const float colH = (plotH + plotTop) - y;
    if (colH <= 0.5f)
        return;

    const auto colour = levelColour (levelDb);
    g.setColour (withAlphaByte (colour, columnAlpha));
    g.fillRect (juce::Rectangle<float> (x, y, width, colH));
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (x, y, width, 1.5f));
}

void TransientDisplay::drawLabels (juce::Graphics& g, float w, float h) const
{
    g.setColour (Palette::outline);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);

    const auto font = uiTypeface (8.0f);
    const juce::String title ("TRANSIENT");
    g.setFont (font);
    g.setColour (withAlphaByte (Palette::caption, 128));
    g.drawText (title, juce::Rectangle<float> (4.0f, 4.0f, 80.0f, 10.0f), juce::Justification::left, true);

    // The listen state stands right-aligned on the title's row; where the component is too
    // narrow for both, it goes to the strip below the plot instead.
    const auto stateText = listening ? juce::String ("LISTEN") : juce::String ("click = listen");
    const float titleRight = 4.0f + TextWidth::of (font, title);
    const float stateLeft = w - 4.0f - TextWidth::of (font, stateText);
    const float y = stateLeft - titleRight >= 4.0f ? 4.0f : h - 12.0f;

    if (listening)
    {
        g.setColour (Palette::accent);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 2.0f);
        g.drawText (stateText, juce::Rectangle<float> (w - 58.0f, y, 54.0f, 10.0f), juce::Justification::right, true);
    }
    else
    {
        g.setColour (withAlphaByte (Palette::caption, 76));
        g.drawText (stateText, juce::Rectangle<float> (w - 86.0f, y, 82.0f, 10.0f), juce::Justification::right, true);
    }
}
