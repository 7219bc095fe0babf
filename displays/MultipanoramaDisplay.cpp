/*
 * Plots each band as a dot whose x is its centre frequency and whose y is its left/right balance,
 * leaving a fading trail. A 50 ms timer reads balances, levels and correlations, fades a
 * persistent ARGB image by multiplying its alphas, draws the sounding bands onto it and repaints.
 * After about 4 s of silence the timer stops touching the image, so the trail holds still. paint()
 * draws the cached scale layer, then the audition highlight, side labels, the trail image, the
 * hover read-out, frame and title. Resizing marks the image stale so that a later tick rebuilds
 * it.
 */
#include "MultipanoramaDisplay.h"

#include "BandAxis.h"
#include "BandReadout.h"
#include "editor/OpaqueLayer.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
    constexpr float plotTop = 18.0f;
    // Level in dB that a band must reach to be drawn, and exceed to keep the trail from freezing.
    constexpr float soundThresholdDb = -54.0f;
    constexpr int ticksUntilFrozen = 80; // 4 s of 50 ms ticks
    // Share of the plot height between centreY and a fully panned dot: balance ±1 lands 0.46 ×
    // plotH from the centre.
    constexpr float balanceReach = 0.46f;
    const juce::Colour leftLabel { 0xFF3090FF };

    void drawText (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h, juce::Justification j)
    {
        g.drawText (text, juce::Rectangle<float> (x, y, w, h), j, true);
    }
}

MultipanoramaDisplay::MultipanoramaDisplay (VornAudioProcessor& p)
    : processor (p),
      mouseAudition (*this, p.auditionBand, [this] (float x) { return bandAtX (x); })
{
    // Levels start at -120, below the sound threshold, and correlations at 1, which gives no width
    // bar, until the first tick fills them.
    setOpaque (true); // paint covers the whole area
    std::fill (std::begin (balances), std::end (balances), 0.0f);
    std::fill (std::begin (levels), std::end (levels), -120.0f);
    std::fill (std::begin (correlations), std::end (correlations), 1.0f);
    startTimer (50);
}

MultipanoramaDisplay::~MultipanoramaDisplay()
{
    stopTimer();
    // The image is released after the timer has stopped and can no longer draw into it.
    heatImage = juce::Image();
}

void MultipanoramaDisplay::setRelease (float seconds)
{
    releaseSeconds = juce::jmax (seconds, 0.02f);
    // Alpha multiplier per 50 ms tick: a release of 0.5 s gives exp(-0.1) ≈ 0.905, so after 1 s
    // (20 ticks) the trail keeps e^-2 ≈ 13.5% of its opacity.
    fadeCoef = std::exp (-0.05f / releaseSeconds);
}

float MultipanoramaDisplay::Geometry::frequencyToX (float hz) const noexcept
{
    return BandAxis::frequencyToX (hz, plotX, plotW);
}

MultipanoramaDisplay::Geometry MultipanoramaDisplay::geometry() const noexcept
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    Geometry geo {};
    // Left margin is 3.8% of the width held to 16–28 px; 24 px stay free right of the plot for the
    // percentage labels.
    geo.plotX = DspMath::clampTo (w * 0.038f, 16.0f, 28.0f);
    geo.plotW = w - geo.plotX - 24.0f;
    // The plot spans from 18 px down to 6 px above the bottom.
    geo.plotH = h - plotTop - 6.0f;
    geo.centreY = geo.plotH * 0.5f + plotTop;
    // Dot diameter scales with plot height, from 0.7 × 6.5 = 4.55 px up to 2.4 × 6.5 = 15.6 px;
    // e.g. plotH 176 gives about 8.2 px.
    geo.dotSize = DspMath::clampTo (geo.plotH / 140.0f, 0.7f, 2.4f) * 6.5f;
    return geo;
}

int MultipanoramaDisplay::bandAtX (float x) const
{
    const auto geo = geometry();
    return BandAxis::nearestBand (BandAxis::bandsFor (processor.getNumBands()), x, geo.plotX, geo.plotW);
}

juce::Colour MultipanoramaDisplay::heatColour (float v)
{
    static const juce::Colour heatStops[5] = { Palette::accent, juce::Colour (0xFF30FF40), juce::Colour (0xFFFFE030),
                                               juce::Colour (0xFFFF8800), juce::Colour (0xFFFF2020) };
    // v in 0..1 spreads over four segments between five stops; e.g. 0.6 → t 2.4, 40% of the way
    // from the third stop to the fourth. Holding i at 3 makes v = 1 end on the last stop at
    // fraction 1 without reading past the table.
    const float t = DspMath::clampTo (v, 0.0f, 1.0f) * 4.0f;
    const int i = DspMath::clampTo ((int) t, 0, 3);
    return heatStops[i].interpolatedWith (heatStops[i + 1], t - (float) i);
}

//==============================================================================
bool MultipanoramaDisplay::anyBandSounding (int count) const noexcept
{
    // A band counts only when its level is strictly above the threshold.
    for (int i = 0; i < count; ++i)
        if (levels[i] > soundThresholdDb)
            return true;
    return false;
}

void MultipanoramaDisplay::timerCallback()
{
    const int n = processor.getNumBands();
    // No more than maxBands values are asked for.
    processor.getBandBalances (balances, BandLayout::maxBands < n ? BandLayout::maxBands : n);
    processor.getBandLevels (levels, BandLayout::maxBands < n ? BandLayout::maxBands : n);
    processor.getBandCorrelations (correlations, BandLayout::maxBands < n ? BandLayout::maxBands : n);

    // Sound resets the silence count. Silent ticks 1 to 79 still fade, draw and repaint; from the
    // 80th on the tick returns first, so the trail stays as it last was until sound returns.
    if (anyBandSounding (BandAxis::bandsFor (n).count))
    {
        silentTicks = 0;
    }
    else
    {
        if (silentTicks >= ticksUntilFrozen)
            return;
        if (++silentTicks >= ticksUntilFrozen)
            return;
    }

    // The image is built and drawn only at 10 px or more each way, the same limit paint uses.
    if (getWidth() >= 10 && getHeight() >= 10)
        drawBands();

    repaint();
}

void MultipanoramaDisplay::drawBands()
{
    const int w = getWidth();
    const int h = getHeight();
    // A fresh, cleared image is made when none exists, the size has changed or resized() marked it
    // stale; the old trail is dropped with it.
    if (! imageValid || heatImage.isNull() || heatImage.getWidth() != w || heatImage.getHeight() != h)
    {
        heatImage = juce::Image (juce::Image::ARGB, w, h, true);
        imageValid = true;
    }

    // Fading comes first, so the dots drawn on this tick are at full strength.
    heatImage.multiplyAllAlphas (fadeCoef);

    juce::Graphics g (heatImage);
    const auto geo = geometry();
    const auto bands = BandAxis::bandsFor (processor.getNumBands());
    const float plotBottom = geo.plotH + plotTop;

    for (int i = 0; i < bands.count; ++i)
    {
        const float level = levels[i];
        // The negated >= skips a NaN level as well.
        if (! (level >= soundThresholdDb))
            continue;

        // Brightness maps -60..-5 dB to 0..1, scales by 0.9 and keeps at least 0.25; e.g. -20 dB →
        // 40 / 55 × 0.9 ≈ 0.65, while -54 dB gives 0.098, which rises to 0.25.
        const float brightness = DspMath::clampTo (DspMath::clampTo ((level + 60.0f) / 55.0f, 0.0f, 1.0f) * 0.9f, 0.25f, 0.95f);
        const float balance = DspMath::clampTo (DspMath::finiteOrZero (balances[i]), -1.0f, 1.0f);
        const float x = geo.frequencyToX (bands.centres[i]);
        // Negative balance moves the dot up from centreY, into the half that the scale labels as
        // left.
        const float y = geo.centreY + balanceReach * geo.plotH * balance;
        const float away = std::abs (balance);
        // Colour runs from the accent when centred to the last heat stop when fully panned.
        const auto colour = heatColour (away);

        const float correlation = DspMath::finiteOrZero (correlations[i]);
        // A vertical bar shows how uncorrelated the band is and shrinks as it is panned:
        // correlation 1 gives 0, 0 gives 0.5, -1 gives 1, then times (1 - |balance|); e.g.
        // correlation 0.2 at balance 0.1 gives 0.4 × 0.9 = 0.36.
        const float width = DspMath::clampTo ((1.0f - correlation) * 0.5f, 0.0f, 1.0f) * (1.0f - away);
        // Widths of 0.12 or less draw only the dot.
        if (width > 0.12f)
        {
            // The bounds cross when the component is under 24 px high; clampTo then gives the
            // upper bound for values below both and the lower one for values above both.
            const float half = width * geo.plotH * 0.4f;
            // Half the bar's length is up to 40% of plotH, and both ends are held to the plot.
            const float top = DspMath::clampTo (y - half, plotTop, plotBottom);
            const float bottom = DspMath::clampTo (y + half, plotTop, plotBottom);
            g.setColour (colour.withAlpha (brightness * 0.55f));
            // The bar is 0.64 dot diameters wide, centred on the dot's x, with corners of 0.3
            // diameters, and drawn at 55% of the dot's alpha before the dot goes over it.
            g.fillRoundedRectangle (juce::Rectangle<float> (x - 0.32f * geo.dotSize, top, 0.64f * geo.dotSize, bottom - top),
                                    0.3f * geo.dotSize);
        }

        g.setColour (colour.withAlpha (brightness));
        g.fillEllipse (x - geo.dotSize / 2.0f, y - geo.dotSize / 2.0f, geo.dotSize, geo.dotSize);
    }
}

void MultipanoramaDisplay::resized()
{
    // This only marks the image stale; it is rebuilt on the next tick that draws, and until then
    // paint leaves the trail out.
    imageValid = false;
}

//==============================================================================
void MultipanoramaDisplay::mouseMove (const juce::MouseEvent& e) { mouseAudition.mouseMove (e); }
void MultipanoramaDisplay::mouseExit (const juce::MouseEvent& e) { mouseAudition.mouseExit (e); }
void MultipanoramaDisplay::mouseDown (const juce::MouseEvent& e) { mouseAudition.mouseDown (e); }
void MultipanoramaDisplay::mouseUp (const juce::MouseEvent& e) { mouseAudition.mouseUp (e); }

//==============================================================================
// The background with the scale lies under everything else and changes only with the size.
void MultipanoramaDisplay::paintScaleLayer (juce::Graphics& g, const Geometry& geo) const
{
    g.fillAll (displayBackground);
    paintScale (g, geo);
}

void MultipanoramaDisplay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w < 10 || h < 10)
        return;

    const auto geo = geometry();
    const auto bands = BandAxis::bandsFor (processor.getNumBands());

    // The first paint at a size (or display scale) draws the scale itself and keeps a copy
    // for the next.
    scaleLayer.paint (g, w, h, [&] (juce::Graphics& layer) { paintScaleLayer (layer, geo); });

    const int auditionBand = mouseAudition.getAuditionBand();
    // A 14 px strip and a line mark the auditioned band's centre, under the trail.
    if (auditionBand >= 0 && auditionBand < bands.count)
    {
        const float x = geo.frequencyToX (bands.centres[auditionBand]);
        g.setColour (withAlphaByte (Palette::accent, 31));
        g.fillRect (juce::Rectangle<float> (x - 7.0f, plotTop, 14.0f, geo.plotH));
        g.setColour (withAlphaByte (Palette::accent, 140));
        g.drawLine (x, plotTop, x, geo.plotH + plotTop, 1.2f);
    }

    paintSideLabels (g, geo);

    // An image is drawn at the opacity of the current colour; the trail carries its own alphas.
    if (imageValid)
    {
        g.setOpacity (1.0f);
        g.drawImageAt (heatImage, 0, 0, false);
    }

    const int hoverBand = mouseAudition.getHoverBand();
    // The read-out font scales with plotH: 6% held to 8–11 px.
    if (hoverBand >= 0 && hoverBand < bands.count)
        BandReadout::draw (g, BandReadout::frequencyText (bands.centres[hoverBand]),
                           DspMath::clampTo (geo.plotH * 0.06f, 8.0f, 11.0f), mouseAudition.getHoverX(), w);

    g.setColour (Palette::outline);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 1.0f);

    // The title is drawn last, over the trail.
    g.setFont (uiTypeface (8.0f));
    g.setColour (withAlphaByte (Palette::caption, 128));
    drawText (g, "PANORAMA", 4.0f, 4.0f, (float) w - 8.0f, 10.0f, juce::Justification::left);
}

void MultipanoramaDisplay::paintScale (juce::Graphics& g, const Geometry& geo) const
{
    const float left = geo.plotX;
    const float right = geo.plotX + geo.plotW;
    const float bottom = geo.plotH + plotTop;
    const float quarter = 0.25f * geo.plotH;

    g.setColour (withAlphaByte (Palette::accent, 31));
    // The centre line is drawn twice: a wide, faint accent band under a thin grid line.
    g.drawLine (left, geo.centreY, right, geo.centreY, 2.4f);
    g.setColour (withAlphaByte (Palette::gridMajor, 217));
    g.drawLine (left, geo.centreY, right, geo.centreY, 0.8f);

    g.setColour (withAlphaByte (Palette::gridMinor, 128));
    // Lines at the plot's top and bottom, then at a quarter of the plot height above and below the
    // centre.
    g.drawLine (left, plotTop, right, plotTop, 0.6f);
    g.drawLine (left, bottom, right, bottom, 0.6f);

    g.setColour (withAlphaByte (Palette::gridMinor, 107));
    g.drawLine (left, geo.centreY - quarter, right, geo.centreY - quarter, 0.5f);
    g.drawLine (left, geo.centreY + quarter, right, geo.centreY + quarter, 0.5f);

    // Percentages of balance: the upper half of the scale is the left side, the lower the right.
    // They start just clear of the dot that the top band draws on the plot's right edge.
    g.setFont (uiTypeface (7.5f));
    g.setColour (withAlphaByte (Palette::caption, 115));
    // labelX is the right plot edge plus half a dot, truncated, then 2 px more; e.g. right 550
    // with dot 8.2 gives (int) 554.1 + 2 = 556.
    const float labelX = (float) (int) (right + geo.dotSize / 2.0f) + 2.0f;
    const auto label = [&] (const char* text, float y) { drawText (g, text, labelX, y, 30.0f, 9.0f, juce::Justification::left); };
    // Each label's 9 px box starts 5 px above its line, except the top "100", which is fixed at
    // 13.
    label ("100", 13.0f);
    label ("50", (float) ((int) (geo.centreY - quarter) - 5));
    label ("0", (float) ((int) geo.centreY - 5));
    label ("50", (float) ((int) (geo.centreY + quarter) - 5));
    label ("100", (float) ((int) bottom - 5));
}

// The side labels end just clear of the dot that the lowest band draws on the plot's left edge.
void MultipanoramaDisplay::paintSideLabels (juce::Graphics& g, const Geometry& geo) const
{
    // The label column ends 1 px before the left edge of a dot centred on plotX, truncated to
    // whole pixels; e.g. plotX 22.8 and dot 8.2 give (int) 18.7 - 1 = 17.
    const float width = (float) (int) (geo.plotX - geo.dotSize / 2.0f) - 1.0f;
    g.setFont (uiTypeface (8.0f));
    g.setColour (withAlphaByte (leftLabel, 178));
    // L at the top, C on the centre line and R at the bottom, matching the direction in which
    // balance moves the dots.
    drawText (g, "L", 0.0f, 12.0f, width, 10.0f, juce::Justification::centredRight);
    g.setColour (withAlphaByte (Palette::caption, 153));
    drawText (g, "C", 0.0f, (float) ((int) geo.centreY - 5), width, 10.0f, juce::Justification::centredRight);
    g.setColour (withAlphaByte (Palette::side, 178));
    drawText (g, "R", 0.0f, (float) ((int) (geo.plotH + plotTop) - 6), width, 10.0f, juce::Justification::centredRight);
}
