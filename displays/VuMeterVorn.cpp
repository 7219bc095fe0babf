#include "VuMeterVorn.h"

#include "TextWidth.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"

#include <algorithm>

namespace
{
    constexpr float peakFallFactor = 0.04f;
    constexpr float rmsFactor = 0.04f;
    constexpr float holdFallPerTick = 0.06f;
    constexpr float clipThreshold = -0.1f;
    constexpr float clipLitValue = 2.0f;
    constexpr float clipFallPerTick = 1.0f / 60.0f;
    constexpr float slowPeakFactor = 0.003f;
    constexpr float slowRmsFactor = slowPeakFactor * 3.0f;
    constexpr float holdShownAbove = -60.0f;
    constexpr float edgeMargin = 3.0f;
    constexpr float barSpacing = 1.5f;
    constexpr float centreGap = 5.0f;
    constexpr float ledTop = 6.0f;
    constexpr float ledHeight = 7.0f;
    constexpr float captionHeight = 7.0f;

    const juce::Colour troughColour { 0xFF0A1A1A };
    const juce::Colour ledLitColour { 0xFFFF1010 };
    const juce::Colour clipTextColour { 0xFFFF3030 };

    struct ChannelState
    {
        float& peak;
        float& rms;
        float& hold;
        int& holdTicks;
        float& clip;
        float& slowPeak;
        float& slowRms;
        ReadoutGlide& slowRmsGlide;
    };

    // One tick of display ballistics for one channel, from its raw peak and RMS readings.
    void advanceChannel (ChannelState s, float peakReading, float rmsReading) noexcept
    {
        if (peakReading > s.peak)
            s.peak = peakReading;
        else
            s.peak += (peakReading - s.peak) * peakFallFactor;

        s.rms += (rmsReading - s.rms) * rmsFactor;

        if (s.peak >= s.hold)
        {
            s.hold = s.peak;
            s.holdTicks = VuMeterVorn::holdTicks;
        }
        else if (s.holdTicks > 0)
        {
            --s.holdTicks;
        }
        else
        {
            s.hold -= holdFallPerTick;
        }

        if (peakReading >= clipThreshold)
            s.clip = clipLitValue;
        else
            s.clip = std::max (s.clip - clipFallPerTick, 0.0f);

        if (s.peak > s.slowPeak)
            s.slowPeak = s.peak;
        else
            s.slowPeak += (s.peak - s.slowPeak) * slowPeakFactor;

        s.slowRmsGlide.advance (s.slowRms, s.rms, slowRmsFactor);
    }

    // Text boxes that the layout squeezes to nothing at small sizes are left out.
    void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                     juce::Justification justification = juce::Justification::centred)
    {
        if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
            g.drawText (text, box, justification, true);
    }

    float truncated (float v) noexcept { return (float) (int) v; }

    // The RMS bar's gradient ends in the accent darkened to 5/8 of each colour component.
    juce::Colour rmsBarBottomColour()
    {
        const auto scaled = [] (juce::uint8 c) { return (juce::uint8) (int) ((float) c * 0.625f); };
        return juce::Colour (scaled (Palette::accent.getRed()), scaled (Palette::accent.getGreen()),
                             scaled (Palette::accent.getBlue()), (juce::uint8) 140);
    }
}

VuMeterVorn::VuMeterVorn (VornAudioProcessor& processor) : audioProcessor (&processor)
{
    setOpaque (true); // paint covers the whole area
    shown = currentPicture();
}

//==============================================================================
void VuMeterVorn::update()
{
    LevelReadings readings;
    if (! audioProcessor->takeLevelReadings (readings))
        return;

    advanceChannel ({ peakL, rmsL, holdL, holdTicksL, clipL, slowPeakL, slowRmsL, slowRmsGlideL }, readings.peakL, readings.rmsL);
    advanceChannel ({ peakR, rmsR, holdR, holdTicksR, clipR, slowPeakR, slowRmsR, slowRmsGlideR }, readings.peakR, readings.rmsR);

    // Levels still moving below the scale, a hold marker falling out of sight and read-outs
    // that keep their text change nothing on screen.
    const auto picture = currentPicture();
    if (picture != shown)
        repaintShowing (picture);
}

void VuMeterVorn::repaintShowing (const Picture& picture)
{
    shown = picture;
    repaint();
}

VuMeterVorn::Picture VuMeterVorn::currentPicture() const
{
    const auto depth = [] (float dB) { return levelToY (dB, 0.0f, 1.0f); };
    const auto holdDepth = [&] (float hold) { return hold > holdShownAbove ? depth (hold) : -1.0f; };

    return { { depth (rmsL), depth (rmsR) },
             { depth (peakL), depth (peakR) },
             { holdDepth (holdL), holdDepth (holdR) },
             { clipL > 0.0f, clipR > 0.0f },
             { formatPeak (slowPeakL, clipL > 0.0f), formatPeak (slowPeakR, clipR > 0.0f) },
             { formatLevel (slowRmsL), formatLevel (slowRmsR) } };
}

bool VuMeterVorn::Picture::operator== (const Picture& other) const noexcept
{
    for (int c = 0; c < 2; ++c)
        if (rmsDepth[c] != other.rmsDepth[c] || peakDepth[c] != other.peakDepth[c] || holdDepth[c] != other.holdDepth[c]
            || clipLit[c] != other.clipLit[c] || peakText[c] != other.peakText[c] || rmsText[c] != other.rmsText[c])
            return false;
    return true;
}

void VuMeterVorn::reset()
{
    peakL = peakR = rmsL = rmsR = holdL = holdR = restLevel;
    slowPeakL = slowPeakR = slowRmsL = slowRmsR = restLevel;
    holdTicksL = holdTicksR = 0;
    clipL = clipR = 0.0f;
    slowRmsGlideL.restart();
    slowRmsGlideR.restart();
    repaintShowing (currentPicture());
}

void VuMeterVorn::mouseDown (const juce::MouseEvent& event)
{
    if (event.position.y >= meterTop)
        return;

    const auto l = computeLayout();
    const float gapMiddle = (2.0f * (l.xPeakL + l.unit) + centreGap) / 2.0f;

    if (event.position.x < gapMiddle)
        clipL = 0.0f;
    else
        clipR = 0.0f;

    repaintShowing (currentPicture());
}

//==============================================================================
float VuMeterVorn::levelToY (float dB, float top, float height) noexcept
{
    return top + height * DspMath::clampTo ((dB - 6.0f) / -66.0f, 0.0f, 1.0f);
}

juce::String VuMeterVorn::formatLevel (float v)
{
    return v <= VuMeterVorn::emptyAtOrBelow ? juce::String ("--") : juce::String (v, 1);
}

juce::String VuMeterVorn::formatPeak (float v, bool clipLit)
{
    if (v <= VuMeterVorn::emptyAtOrBelow)
        return "--";
    return clipLit ? juce::String ("CLIP") : juce::String (v, 1);
}

VuMeterVorn::Layout VuMeterVorn::computeLayout() const noexcept
{
    Layout l {};
    l.width = (float) getWidth();
    l.height = (float) getHeight();
    l.meterH = l.height - 56.0f;
    l.bottom = meterTop + l.meterH;
    l.unit = (l.width - edgeMargin - edgeMargin - centreGap - edgeMargin) / 2.9f;
    l.rmsW = 0.45f * l.unit;
    l.xRmsL = edgeMargin;
    l.xPeakL = l.rmsW + edgeMargin + barSpacing;
    l.xPeakR = l.xPeakL + l.unit + centreGap;
    l.xRmsR = l.xPeakR + l.unit + barSpacing;
    return l;
}

//==============================================================================
void VuMeterVorn::paint (juce::Graphics& g)
{
    const auto l = computeLayout();

    g.fillAll (displayBackground);
    drawScale (g, l);

    drawRmsBar (g, l, l.xRmsL, rmsL);
    drawPeakBar (g, l, l.xPeakL, peakL, holdL, clipL > 0.0f);
    drawPeakBar (g, l, l.xPeakR, peakR, holdR, clipR > 0.0f);
    drawRmsBar (g, l, l.xRmsR, rmsR);

    drawCaptions (g, l);
    drawReadouts (g, l);

    g.setColour (Palette::outline);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, l.width, l.height), 1.0f);
}

// Lines and labels span the whole width; the labels show through the gap between the peak
// bars and through the unlit part of the peak bars.
void VuMeterVorn::drawScale (juce::Graphics& g, const Layout& l) const
{
    g.setFont (uiTypeface (7.0f));

    for (const int dB : { 0, -6, -18, -36, -54 })
    {
        const float y = levelToY ((float) dB, meterTop, l.meterH);
        g.setColour (dB == 0 ? Palette::gridMajor : Palette::gridMinor);
        g.drawLine (0.0f, y, l.width, y, 0.5f);

        g.setColour (withAlphaByte (Palette::caption, 97));
        drawTextIn (g, juce::String (dB), { 0.0f, truncated (y) - 6.0f, l.width, 9.0f });
    }
}

void VuMeterVorn::drawRmsBar (juce::Graphics& g, const Layout& l, float x, float level) const
{
    const float y = std::max (meterTop, levelToY (level, meterTop, l.meterH));
    const float barH = l.bottom - y;

    g.setColour (troughColour);
    g.fillRect (juce::Rectangle<float> (x, meterTop, l.rmsW, l.meterH));

    if (barH > 0.5f)
    {
        g.setGradientFill (juce::ColourGradient (withAlphaByte (Palette::accent, 217), x, meterTop,
                                                 rmsBarBottomColour(), x, l.bottom, false));
        g.fillRect (juce::Rectangle<float> (x, y, l.rmsW, barH));
    }
}

void VuMeterVorn::drawPeakBar (juce::Graphics& g, const Layout& l, float x, float level, float hold, bool clipLit) const
{
    const float y = std::max (meterTop, levelToY (level, meterTop, l.meterH));
    const float barH = l.bottom - y;

    if (barH > 0.5f)
    {
        juce::ColourGradient gradient (juce::Colour (0xF2FF1500), x, meterTop, juce::Colour (0x1A00FFB2), x, l.bottom, false);
        gradient.addColour (0.12, juce::Colour (0xEBFF6600));
        gradient.addColour (0.28, juce::Colour (0xE0FFD200));
        gradient.addColour (0.52, juce::Colour (0xD100FF55));
        gradient.addColour (0.78, juce::Colour (0xBF00FFB2));
        g.setGradientFill (gradient);
        g.fillRect (juce::Rectangle<float> (x, y, l.unit, barH));
    }

    if (hold > holdShownAbove)
    {
        const float yh = std::max (meterTop, levelToY (hold, meterTop, l.meterH));
        g.setColour (withAlphaByte (Palette::accent, 230));
        g.fillRect (juce::Rectangle<float> (x, yh - 1.5f, l.unit, 2.0f));
    }

    g.setColour (clipLit ? ledLitColour : troughColour);
    g.fillRect (juce::Rectangle<float> (x, ledTop, l.unit, ledHeight));
}

// "L" and "R" sit under the peak bars, mirrored about the centre line; "RMS" is centred on
// the gap between the peak bars in a box as wide as the word needs. Where the meter is so
// narrow that "L" or "R" would crowd the word, they move outward just enough to keep a clear
// space between them.
void VuMeterVorn::drawCaptions (juce::Graphics& g, const Layout& l) const
{
    const auto font = uiTypeface (captionHeight);
    const float y = truncated (l.bottom) + 2.0f;
    g.setFont (font);

    const juce::String rms ("RMS");
    const float centre = l.xPeakL + l.unit + centreGap / 2.0f;
    const float rmsInkW = TextWidth::of (font, rms);
    const float rmsBoxW = std::max (centreGap, std::ceil (rmsInkW) + 4.0f);
    const float clearSpace = 0.7f * captionHeight;

    auto left = captionBoxL (l);
    const float leftInkRight = left.getCentreX() + TextWidth::of (font, "L") / 2.0f;
    const float leftLimit = centre - rmsInkW / 2.0f - clearSpace;
    if (leftInkRight > leftLimit)
        left.setX (std::max (1.0f, left.getX() - (leftInkRight - leftLimit)));

    auto right = captionBoxR (l);
    const float rightInkLeft = right.getCentreX() - TextWidth::of (font, "R") / 2.0f;
    const float rightLimit = centre + rmsInkW / 2.0f + clearSpace;
    if (rightInkLeft < rightLimit)
        right.setX (std::min (l.width - 1.0f - right.getWidth(), right.getX() + (rightLimit - rightInkLeft)));

    g.setColour (withAlphaByte (Palette::caption, 153));
    drawTextIn (g, "L", left);
    drawTextIn (g, "R", right);

    g.setColour (withAlphaByte (Palette::accent, 140));
    drawTextIn (g, rms, { centre - rmsBoxW / 2.0f, y, rmsBoxW, 9.0f });
}

// Each peak read-out sits under its peak bar, from x 21 (and its mirror image on the right).
// A value wider than that box widens it outward, up to 1 px from the edge.
void VuMeterVorn::drawReadouts (juce::Graphics& g, const Layout& l) const
{
    const float rowTop = truncated (l.bottom);

    const auto peakFont = uiTypeface (11.0f);
    g.setFont (peakFont);
    const auto peakColour = [] (float clip) { return clip > 0.0f ? clipTextColour : Palette::textBright.withAlpha (0.92f); };
    const auto neededWidth = [&] (const juce::String& text) { return std::ceil (TextWidth::of (peakFont, text)) + 2.0f; };

    const auto textL = formatPeak (slowPeakL, clipL > 0.0f);
    auto boxL = captionBoxL (l).withY (rowTop + 12.0f).withHeight (13.0f);
    if (boxL.getWidth() < neededWidth (textL))
        boxL.setLeft (std::max (1.0f, boxL.getRight() - neededWidth (textL)));

    const auto textR = formatPeak (slowPeakR, clipR > 0.0f);
    auto boxR = captionBoxR (l).withY (rowTop + 12.0f).withHeight (13.0f);
    if (boxR.getWidth() < neededWidth (textR))
        boxR.setWidth (std::min (neededWidth (textR), l.width - 1.0f - boxR.getX()));

    g.setColour (peakColour (clipL));
    drawTextIn (g, textL, boxL);
    g.setColour (peakColour (clipR));
    drawTextIn (g, textR, boxR);

    // Each RMS read-out is its bar's column widened by 9 px on both sides, moved inward where
    // that would reach past the component's edge, so the whole value shows.
    g.setFont (uiTypeface (9.5f));
    g.setColour (withAlphaByte (Palette::accent, 191));
    const float boxW = truncated (l.rmsW) + 18.0f;
    const auto insideEdges = [&] (float x) { return juce::jlimit (1.0f, std::max (1.0f, l.width - 1.0f - boxW), x); };
    drawTextIn (g, formatLevel (slowRmsL), { insideEdges (-6.0f), rowTop + 24.0f, boxW, 12.0f });
    drawTextIn (g, formatLevel (slowRmsR), { insideEdges (truncated (l.xRmsR) - 9.0f), rowTop + 24.0f, boxW, 12.0f });
}

// The boxes of the "L" and "R" captions: from x 21 to the left peak bar's right edge, and
// its mirror image from the right peak bar's left edge to 21 px short of the right edge.
juce::Rectangle<float> VuMeterVorn::captionBoxL (const Layout& l) noexcept
{
    return { 21.0f, truncated (l.bottom) + 2.0f, truncated (l.xPeakL + l.unit - 21.0f), 9.0f };
}

juce::Rectangle<float> VuMeterVorn::captionBoxR (const Layout& l) noexcept
{
    return { truncated (l.xPeakR), truncated (l.bottom) + 2.0f, truncated (l.xRmsR + l.rmsW - l.xPeakR - 18.0f), 9.0f };
}
