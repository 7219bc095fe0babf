/*
 * Shows per-band correlation readings from the processor as bars on a log frequency axis. A 50 ms
 * timer copies the raw values, smooths them with a one-pole filter whose time is the release
 * setting, and repaints when a value moves noticeably or the band layout changes. paint() places
 * each band's bar between its neighbours, draws the cached scale layer first, then the audition
 * highlight, bars, axes, hover read-out, frame and the "-" marker. Mouse events go to the
 * BandMouseAudition member, which picks bands through bandAtX.
 */
#include "MultibandCorrDisplay.h"

#include "BandAxis.h"
#include "BandReadout.h"
#include "TextWidth.h"
#include "editor/OpaqueLayer.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"

#include <cmath>

namespace
{
    constexpr float plotTop = 18.0f;
    // Matches the 50 ms timer started in the constructor; the smoothing factor is computed from
    // it.
    constexpr float tickSeconds = 0.05f;
    // Smallest change in a smoothed value that triggers a repaint.
    constexpr float repaintThreshold = 0.004f;
    constexpr float titleGap = 4.0f; // between the title and the "+" on its row

    const juce::Colour negativeLow { 0xFFFF2200 };
    const juce::Colour negativeHigh { 0xFFFF7700 };
    const juce::Colour minusSign { 0xFFFF3300 };

    void drawText (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h, juce::Justification j)
    {
        g.drawText (text, juce::Rectangle<float> (x, y, w, h), j, true);
    }
}

// The layout is recorded at construction, so the first tick does not count it as a change.
MultibandCorrDisplay::MultibandCorrDisplay (VornAudioProcessor& processor)
    : audioProcessor (processor),
      tickedBandCount (processor.getNumBands()),
      tickedAnalysisMode (processor.getAnalysisMode()),
      mouseAudition (*this, processor.auditionBand, [this] (float x) { return bandAtX (x); })
{
    setOpaque (true); // paint covers the whole area
    startTimer (50);
}

MultibandCorrDisplay::~MultibandCorrDisplay()
{
    stopTimer();
}

void MultibandCorrDisplay::setRelease (float seconds)
{
    // Held to 0.02 s so the release the timer divides by never reaches zero.
    releaseSeconds = juce::jmax (seconds, 0.02f);
}

float MultibandCorrDisplay::getDisplayedCorrelation (int band) const noexcept
{
    // Indices outside 0 to maxBands - 1 read as 0 instead of reaching past the array.
    return band >= 0 && band < BandLayout::maxBands ? correlations[band] : 0.0f;
}

// Left edge of the plot: 4.2% of the width held to 18–32 px, leaving room for the scale labels;
// e.g. width 600 gives 25.2.
float MultibandCorrDisplay::plotX() const noexcept { return DspMath::clampTo (0.042f * (float) getWidth(), 18.0f, 32.0f); }
// The plot ends 4 px inside the right edge.
float MultibandCorrDisplay::plotW() const noexcept { return (float) getWidth() - plotX() - 4.0f; }
float MultibandCorrDisplay::frequencyToX (float hz) const noexcept { return BandAxis::frequencyToX (hz, plotX(), plotW()); }

int MultibandCorrDisplay::bandAtX (float x) const
{
    return BandAxis::nearestBand (BandAxis::bandsFor (audioProcessor.getNumBands()), x, plotX(), plotW());
}

//==============================================================================
void MultibandCorrDisplay::timerCallback()
{
    audioProcessor.getBandCorrelations (rawCorrelations, BandLayout::maxBands);

    // One-pole factor per tick: with the default 0.4 s release, 1 - exp(-0.125) ≈ 0.118, so each
    // tick closes about 12% of the gap to the raw value.
    const float coefficient = 1.0f - std::exp (-tickSeconds / releaseSeconds);
    const int bandCount = audioProcessor.getNumBands();
    const int analysisMode = audioProcessor.getAnalysisMode();
    // Only the bands of the current layout are smoothed; the others keep their last values.
    const int count = BandAxis::bandsFor (bandCount).count;

    // A new layout shows at once, even when the values it brings are those already drawn.
    bool changed = bandCount != tickedBandCount || analysisMode != tickedAnalysisMode;
    tickedBandCount = bandCount;
    tickedAnalysisMode = analysisMode;

    for (int i = 0; i < count; ++i)
    {
        const float old = correlations[i];
        const float next = old + (DspMath::finiteOrZero (rawCorrelations[i]) - old) * coefficient;
        correlations[i] = next;
        // Once changed is true it stays true, so a single band or a layout change is enough.
        changed = changed || std::abs (next - old) > repaintThreshold;
    }

    if (changed)
        repaint();
}

//==============================================================================
void MultibandCorrDisplay::mouseMove (const juce::MouseEvent& e) { mouseAudition.mouseMove (e); }
void MultibandCorrDisplay::mouseExit (const juce::MouseEvent& e) { mouseAudition.mouseExit (e); }
void MultibandCorrDisplay::mouseDown (const juce::MouseEvent& e) { mouseAudition.mouseDown (e); }
void MultibandCorrDisplay::mouseUp (const juce::MouseEvent& e) { mouseAudition.mouseUp (e); }

//==============================================================================
void MultibandCorrDisplay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w < 10 || h < 10)
        return;

    const float px = plotX();
    const float pw = plotW();
    // The plot runs from 18 px down to 8 px above the bottom; centreY is its middle, where
    // correlation 0 lies.
    const float plotH = (float) h - 26.0f;
    const float halfHeight = plotH / 2.0f;
    const float centreY = plotTop + halfHeight;
    const auto bands = BandAxis::bandsFor (audioProcessor.getNumBands());

    // The first paint at a size (or display scale) draws the scale itself and keeps a copy
    // for the next.
    scaleLayer.paint (g, w, h, [&] (juce::Graphics& layer) { paintScaleLayer (layer, centreY, halfHeight, plotH); });

    // Each band spans from the geometric mean with its lower neighbour to that with its upper
    // one; the outermost edges mirror their inner neighbours.
    BarBounds bars[BandLayout::maxBands];
    for (int j = 0; j < bands.count; ++j)
    {
        const float d = std::log10 (bands.centres[j]);
        // Works in log10 space, where the midpoint of two centres is the log of their geometric
        // mean: centres 100 and 1000 Hz meet at about 316 Hz.
        const float below = j > 0 ? std::log10 (bands.centres[j - 1]) : d - (std::log10 (bands.centres[1]) - d);
        // The top band mirrors its lower gap; with a single band its upper side is taken from
        // centres[1].
        const float above = j + 1 < bands.count ? std::log10 (bands.centres[j + 1])
                                                : (j > 0 ? d + (d - below) : std::log10 (bands.centres[1]));
        // Edges are clipped to the plot, and 0.8 px is left between bars; a bar is never narrower
        // than 1 px.
        const float left = juce::jmax (frequencyToX (std::pow (10.0f, (below + d) * 0.5f)), px);
        const float right = juce::jmin (frequencyToX (std::pow (10.0f, (d + above) * 0.5f)), px + pw);
        bars[j] = { left, juce::jmax (right - left - 0.8f, 1.0f) };
    }

    const int auditionBand = mouseAudition.getAuditionBand();
    const bool auditioning = auditionBand >= 0 && auditionBand < bands.count;
    // The highlight is filled before the bars so they stay visible over it; its outline is drawn
    // after them.
    if (auditioning)
    {
        const auto& bar = bars[auditionBand];
        g.setColour (Palette::accent.withAlpha (0.1f));
        g.fillRect (juce::Rectangle<float> (bar.x - 2.0f, plotTop, bar.width + 4.0f, plotH));
    }

    paintBars (g, bars, bands.count, centreY, halfHeight);

    if (auditioning)
    {
        const auto& bar = bars[auditionBand];
        g.setColour (withAlphaByte (Palette::accent, 166));
        g.drawRect (juce::Rectangle<float> (bar.x - 1.0f, plotTop, bar.width + 2.0f, plotH), 1.2f);
    }

    // The left and bottom axes go over the bars.
    g.setColour (withAlphaByte (Palette::gridMajor, 128));
    g.drawLine (px, plotTop, px, plotTop + plotH, 0.7f);
    g.drawLine (px, plotTop + plotH, px + pw, plotTop + plotH, 0.7f);

    const int hoverBand = mouseAudition.getHoverBand();
    if (hoverBand >= 0 && hoverBand < bands.count)
        paintHover (g, bands.centres[hoverBand], plotH);

    g.setColour (Palette::outline);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 1.0f);

    paintMinusSign (g);
}

// What lies under everything else (the scale) or apart from it (the title strip above the
// plot) changes only with the size.
void MultibandCorrDisplay::paintScaleLayer (juce::Graphics& g, float centreY, float halfHeight, float plotH) const
{
    g.fillAll (displayBackground);
    paintScale (g, centreY, halfHeight, plotH);
    paintTitles (g);
}

void MultibandCorrDisplay::paintScale (juce::Graphics& g, float centreY, float halfHeight, float plotH) const
{
    const float px = plotX();
    const float pw = plotW();
    // +1 maps to plotTop and -1 to the plot's bottom.
    const auto yOf = [&] (float v) { return centreY - v * halfHeight; };

    g.setColour (withAlphaByte (Palette::gridMajor, 230));
    // The zero line is drawn stronger than the ±0.5 and ±1 lines.
    g.drawLine (px, yOf (0.0f), px + pw, yOf (0.0f), 0.8f);
    g.setColour (withAlphaByte (Palette::gridMinor, 115));
    for (const float v : { 0.5f, -0.5f, 1.0f, -1.0f })
        g.drawLine (px, yOf (v), px + pw, yOf (v), 0.5f);

    struct ScaleLabel { float value; const char* text; };
    const ScaleLabel labels[] = { { 1.0f, "+1" }, { 0.5f, "+.5" }, { 0.0f, "0" }, { -0.5f, "-.5" }, { -1.0f, "-1" } };
    g.setFont (uiTypeface (7.0f));
    for (const auto& label : labels)
    {
        g.setColour (Palette::caption.withAlpha (label.value == 0.0f ? 0.7f : 0.45f));
        // Labels are right-aligned in the strip left of the plot, ending 2 px short of it, in a 9
        // px box starting 4 px above their line; the 0 label is more opaque.
        drawText (g, label.text, 0.0f, (float) ((int) yOf (label.value) - 4), (float) ((int) px - 2), 9.0f,
                  juce::Justification::centredRight);
    }

    g.setColour (Palette::gridMinor.withAlpha (0.28f));
    // Vertical guides at fixed frequencies, placed with the same mapping as the bars.
    for (const float hz : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
    {
        const float x = frequencyToX (hz);
        g.drawLine (x, plotTop, x, plotTop + plotH, 0.5f);
    }
}

void MultibandCorrDisplay::paintBars (juce::Graphics& g, const BarBounds* bars, int count, float centreY, float halfHeight) const
{
    for (int j = 0; j < count; ++j)
    {
        const float c = DspMath::clampTo (correlations[j], -1.0f, 1.0f);
        const float length = std::abs (c) * halfHeight;
        // Bars under half a pixel are skipped; the negated >= skips a NaN length too.
        if (! (length >= 0.5f))
            continue;

        const float x = bars[j].x + 0.5f;
        const float width = bars[j].width;
        // Positive values lighten the accent toward white by up to 35%; negative ones blend
        // between two reds by up to half.
        const auto colour = c >= 0.0f ? Palette::accent.interpolatedWith (Palette::white, 0.35f * c)
                                      : negativeLow.interpolatedWith (negativeHigh, 0.5f * std::abs (c));
        // Positive bars grow upward from centreY and negative ones downward; the 1.5 px cap always
        // sits at the bar's outer end.
        const float top = c >= 0.0f ? centreY - length : centreY;
        const float capTop = c >= 0.0f ? centreY - length : centreY + length - 1.5f;

        g.setColour (withAlphaByte (colour, 199));
        g.fillRect (juce::Rectangle<float> (x, top, width, length));
        g.setColour (colour.brighter (0.2f));
        g.fillRect (juce::Rectangle<float> (x, capTop, width, 1.5f));
    }
}

void MultibandCorrDisplay::paintHover (juce::Graphics& g, float hz, float plotH) const
{
    const float x = frequencyToX (hz);
    g.setColour (withAlphaByte (Palette::accent, 41));
    g.drawLine (x, plotTop, x, plotTop + plotH, 1.0f);

    // Read-out font: 6% of the plot height held to 8–11 px; the box follows the mouse's x, not the
    // band's.
    BandReadout::draw (g, BandReadout::frequencyText (hz), DspMath::clampTo (0.06f * plotH, 8.0f, 11.0f), mouseAudition.getHoverX(), getWidth());
}

void MultibandCorrDisplay::paintTitles (juce::Graphics& g) const
{
    const float w = (float) getWidth();
    const auto font = uiTypeface (8.0f);
    g.setFont (font);

    // The title ends clear of the "+" at the right end of its row; where the whole title does
    // not fit before it, the title is shortened with an ellipsis, as the other titles are.
    const float plusLeft = w - 14.0f + (10.0f - TextWidth::of (font, "+")) / 2.0f;
    // Never negative, even at very small widths.
    const float titleWidth = juce::jmax (0.0f, plusLeft - titleGap - 4.0f);
    g.setColour (withAlphaByte (Palette::caption, 128));
    drawText (g, "MULTIBAND CORRELATOR", 4.0f, 4.0f, titleWidth, 10.0f, juce::Justification::left);
    g.setColour (withAlphaByte (Palette::accent, 102));
    drawText (g, "+", w - 14.0f, 4.0f, 10.0f, 9.0f, juce::Justification::centred);
}

// The "-" stands at the bottom of the plot, over the bars.
void MultibandCorrDisplay::paintMinusSign (juce::Graphics& g) const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    g.setFont (uiTypeface (8.0f));
    g.setColour (withAlphaByte (minusSign, 102));
    // Bottom right, in the same 10 px column as the "+"; it is kept out of scaleLayer because that
    // layer is drawn under the bars.
    drawText (g, "-", w - 14.0f, h - 14.0f, 10.0f, 9.0f, juce::Justification::centred);
}
