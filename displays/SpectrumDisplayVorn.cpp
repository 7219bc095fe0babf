/*
 * Shows one bar per band, with optional peak markers, an over LED per band, a side-level overlay
 * in combined MID+SIDE mode, a hover read-out and audition dimming. Each timer tick pulls raw band
 * levels from the processor, smooths them with attack and release coefficients, updates peak holds
 * and LED hold counters, and repaints only when a shown level moved past a threshold or a setting
 * changed. renderBackground computes the plot geometry, lays out the band columns and labels into
 * bands, and pre-renders the background, gradient strips and a full-height bars image. paint then
 * copies parts of those images or fills gradients, so it relies on renderBackground having run
 * since the last size, count or scale change, which backgroundValid tracks. Mouse presses inside
 * the plot go to mouseAudition.
 */
#include "SpectrumDisplayVorn.h"

#include "BandReadout.h"
#include "editor/OpaqueLayer.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // The time of one tick as the release, peak fall and hold-timer arithmetic assume it; the
    // timer itself is started at 16 ms.
    constexpr float tickSeconds = 1.0f / 60.0f;
    constexpr float labelStripHeight = 34.0f;
    constexpr float rightMargin = 4.0f;
    // A peak-hold time above this many seconds holds the peak indefinitely: holdPeak neither
    // counts the timer down nor lets the peak fall.
    constexpr float holdForeverAbove = 9000.0f;
    // A smoothed level above -0.3 dB lights the band's over LED.
    constexpr float overThresholdDb = -0.3f;
    // A level must move more than 0.2 dB from the value last shown before followShown reports a
    // change, which limits repaints.
    constexpr float repaintThresholdDb = 0.2f;
    constexpr float readoutTop = 28.0f;

    // One label per band, indexed by band number; bandLabelsFor picks a table by count, so each
    // table's length must match its count.
    const char* const bandLabels15[15] = { "25", "40", "63", "100", "160", "250", "400", "630", "1k", "1k6",
                                           "2k5", "4k", "6k3", "10k", "16k" };

    const char* const bandLabels31[31] = { "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200",
                                           "250", "315", "400", "500", "630", "800", "1k", "1k25", "1k6", "2k",
                                           "2k5", "3k15", "4k", "5k", "6k3", "8k", "10k", "12k5", "16k", "20k" };

    const char* const bandLabels62[62] = { "20", "22.4", "25", "28", "31.5", "35.5", "40", "45", "50", "56", "63",
                                           "71", "80", "90", "100", "112", "125", "140", "160", "180", "200", "224",
                                           "250", "280", "315", "355", "400", "450", "500", "560", "630", "710",
                                           "800", "900", "1k", "1k12", "1k25", "1k4", "1k6", "1k8", "2k", "2k24",
                                           "2k5", "2k8", "3k15", "3k55", "4k", "4k5", "5k", "5k6", "6k3", "7k1",
                                           "8k", "9k", "10k", "11k2", "12k5", "14k", "16k", "18k", "20k", "22k" };

    // Frequencies of the vertical grid lines that drawBackground draws on the log axis.
    const float spectrumFrequencyGrid[10] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

    const juce::Colour tenDbTickColour { 0xCCFFD200 };
    const juce::Colour fiveDbTickColour { 0x44AAFFDD };
    const juce::Colour sideCapColour { 0xFFFF77F0 };
    const juce::Colour unlitLedFill { 0xFF0A1A1A };
    const juce::Colour litLedFill { 0xFFFF1010 };
    const juce::Colour litLedOutline { 0xFFFF5555 };
    const juce::Colour auditionDimming { 0xBB000000 };

    // Rounds to the nearest integer, halves upward.
    float roundHalfUp (float v) noexcept { return std::floor (v + 0.5f); }

    // Converts toward zero, so -0.7 gives 0 rather than -1; used for pixel coordinates throughout.
    int trunc (float v) noexcept { return static_cast<int> (v); }

    // Width of the bounding box (whitespace included) of the text laid out as one line;
    // negative when the text has no glyphs.
    float singleLineWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        if (glyphs.getNumGlyphs() == 0)
            return -1.0f;
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }

    // Thresholds are tested from the loudest down and the first one met wins; for example -5 dB
    // fails the -3 test and passes the -6 one, giving the second colour.
    juce::Colour peakMarkerColour (float peakDb)
    {
        if (peakDb >= -3.0f)  return juce::Colour (0xFFFF1500);
        if (peakDb >= -6.0f)  return juce::Colour (0xFFFF6600);
        if (peakDb >= -12.0f) return juce::Colour (0xFFFFD200);
        if (peakDb >= -24.0f) return juce::Colour (0xFF00FF55);
        return juce::Colour (0xFF00FFB2);
    }

    // A rectangle whose negative extent (a plot squeezed below its margins) is drawn as empty.
    juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
    {
        return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
    }

    // A one-pole step toward the raw level clamped to -120..+6 dB, with the attack coefficient
    // when rising and the release one when falling. With level -60, raw -20 and an attack of about
    // 0.964: -60 + 0.964 * 40 gives about -21.4 dB.
    void smoothTowards (float& level, float raw, float attackCoef, float releaseCoef) noexcept
    {
        const float target = DspMath::clampTo (raw, -120.0f, 6.0f);
        level += (target > level ? attackCoef : releaseCoef) * (target - level);
    }

    void holdPeak (float level, float& peak, float& timer, float holdSeconds, float fallCoef) noexcept
    {
        // A level at or above the held peak takes it over and restarts the hold time; below it, an
        // endless hold keeps the peak, a running timer counts down one tick, and an expired timer
        // lets the peak fall.
        if (level >= peak)
        {
            peak = level;
            timer = holdSeconds;
        }
        else if (holdSeconds > holdForeverAbove)
        {
        }
        else if (timer > 0.0f)
        {
            // A hold time chosen while the timer runs (say after "inf") keeps the peak, but
            // holds it no longer than the new time.
            timer = std::min (timer, holdSeconds) - tickSeconds;
        }
        else
        {
            // Exponential fall toward -120 dB; with fallCoef about 0.0083, a peak at -10 dB moves
            // to about -10.9 dB after one tick.
            peak += (-120.0f - peak) * fallCoef;
        }
    }

    bool followShown (float level, float& shown) noexcept
    {
        if (std::abs (level - shown) <= repaintThresholdDb)
            return false;
        shown = level;
        return true;
    }
}

//==============================================================================
SpectrumDisplayVorn::SpectrumDisplayVorn (VornAudioProcessor& processor)
    : labelFont (uiTypeface (8.0f)),
      audioProcessor (&processor),
      shownSettings (currentSettings()),
      mouseAudition (*this, processor.auditionBand, [this] (float x) { return bandAtX (x); })
{
    // Level arrays are set to silence here so that the first paint, before any tick, draws no
    // bars.
    setOpaque (true); // paint covers the whole area
    clearLevels();
    resetPeakHold();
    // Sets the attack, release and peak-fall coefficients, which the tick needs before it first
    // runs.
    setReleaseTime (1.0f);
    startTimer (16);
}

// An audition still held when the display goes (the editor closed with the button down) ends
// with mouseAudition as a release would, without the band-analysis reset of leaving the display.
SpectrumDisplayVorn::~SpectrumDisplayVorn()
{
    stopTimer();
}

//==============================================================================
void SpectrumDisplayVorn::setReleaseTime (float seconds)
{
    // The release time is floored at 0.01 s, so the divisions below stay finite and positive.
    releaseSeconds = std::max (seconds, 0.01f);
    // The attack does not depend on the release: about 0.964 per tick, so a rising level covers
    // about 96 % of its distance in one tick.
    attackCoef = 1.0f - std::exp (-3.3333335f);
    // With a release of 1 s and a tick of 1/60 s this is 1 - e^(-1/60), about 0.0165; the gap to a
    // falling level then shrinks by a factor e in about the release time.
    releaseCoef = 1.0f - std::exp (-tickSeconds / releaseSeconds);
    // The peak falls with twice the release time, but never faster than with a 1 s time constant;
    // a release of 0.2 s therefore also gives about 0.0165.
    peakFallCoef = 1.0f - std::exp (-tickSeconds / std::max (1.0f, 2.0f * releaseSeconds));
}

void SpectrumDisplayVorn::setNumBands (int n)
{
    // Levels and peaks of the old layout do not belong to the new bands, so both are cleared, and
    // the background, which holds the band columns and labels, is rebuilt.
    numBands = BandLayout::validBandCount (n);
    clearLevels();
    resetPeakHold();
    backgroundValid = false;
    backgroundReady = false;
    // When the component is still too small, backgroundValid stays false, and the next tick or
    // paint renders the background instead.
    if (getWidth() > 10 && getHeight() > 10)
        renderBackground();
    repaint();
}

void SpectrumDisplayVorn::setAnalysisMode (int mode)
{
    // Held peaks are cleared because they were measured in the previous mode; smoothed levels are
    // kept.
    analysisMode = mode;
    resetPeakHold();
}

void SpectrumDisplayVorn::resetPeakHold()
{
    // Peaks restart at silenceDb, so holdPeak's level >= peak test takes over the first level that
    // arrives.
    std::fill (std::begin (peakLevels), std::end (peakLevels), silenceDb);
    std::fill (std::begin (sidePeakLevels), std::end (sidePeakLevels), silenceDb);
    std::fill (std::begin (peakTimers), std::end (peakTimers), 0.0f);
    std::fill (std::begin (sidePeakTimers), std::end (sidePeakTimers), 0.0f);
}

void SpectrumDisplayVorn::resetDisplay()
{
    resetPeakHold();
    clearLevels();
    // Unlike resetPeakHold, this also puts out every over LED and its hold counter.
    std::fill (std::begin (overLeds), std::end (overLeds), false);
    std::fill (std::begin (overLedTicks), std::end (overLedTicks), 0);
    anyOverLed = false;
    repaint();
}

void SpectrumDisplayVorn::invalidateBackground()
{
    // paint renders again before drawing; until a render succeeds, backgroundReady false makes it
    // fill with the plain background colour instead of a stale image.
    backgroundValid = false;
    backgroundReady = false;
}

void SpectrumDisplayVorn::clearLevels()
{
    // All maxBands entries are filled, not only numBands, so bands that appear after a count
    // change start at silence.
    for (auto* array : { levels, sideLevels, rawLevels, rawSideLevels, shownLevels, shownSideLevels })
        std::fill (array, array + maxBands, silenceDb);
}

//==============================================================================
void SpectrumDisplayVorn::timerCallback()
{
    // Rendering here, on the tick, normally leaves the background ready before the next paint.
    if (! backgroundValid)
        renderBackground();

    // Side levels are fetched and smoothed only in combined MID+SIDE mode; in other modes
    // sideLevels keep their last values and are not drawn.
    const bool withSide = analysisMode == (AnalysisModeFlags::midFlag | AnalysisModeFlags::sideFlag);

    audioProcessor->getBandLevels (rawLevels, numBands);
    if (withSide)
        audioProcessor->getSideBandLevels (rawSideLevels, numBands);

    bool changed = false;

    for (int i = 0; i < numBands; ++i)
    {
        smoothTowards (levels[i], rawLevels[i], attackCoef, releaseCoef);
        if (withSide)
            smoothTowards (sideLevels[i], rawSideLevels[i], attackCoef, releaseCoef);

        // While peak hold is off, the peaks stay frozen; paint does not draw them then.
        if (peakHoldEnabled)
        {
            holdPeak (levels[i], peakLevels[i], peakTimers[i], peakHoldSeconds, peakFallCoef);
            if (withSide)
                holdPeak (sideLevels[i], sidePeakLevels[i], sidePeakTimers[i], peakHoldSeconds, peakFallCoef);
        }

        // The LED lights while the level is over, and then stays lit for overLedHoldTicks ticks
        // below the threshold: with a hold of N it goes dark on the (N+1)th tick below.
        if (levels[i] > overThresholdDb)
        {
            overLeds[i] = true;
            overLedTicks[i] = overLedHoldTicks;
        }
        else if (overLedTicks[i] > 0)
        {
            --overLedTicks[i];
        }
        else
        {
            overLeds[i] = false;
        }

        // followShown comes before || changed, so it runs and updates the shown value for every
        // band, even once a change has been found.
        changed = followShown (levels[i], shownLevels[i]) || changed;
        if (withSide)
            changed = followShown (sideLevels[i], shownSideLevels[i]) || changed;
    }

    // Only the current bands count, so LEDs beyond a reduced band count cannot keep this set.
    anyOverLed = std::any_of (overLeds, overLeds + numBands, [] (bool lit) { return lit; });

    // A settings change alone also forces a repaint.
    changed = followShownSettings() || changed;
    if (changed)
        repaint();

    // While a band is hovered, every readoutRefreshTicks ticks the read-out text is flagged for a
    // rebuild, so its numbers follow the moving levels.
    if (shownHoverBand() < 0)
    {
        hoverTicks = 0;
    }
    else if (++hoverTicks >= readoutRefreshTicks)
    {
        hoverTicks = 0;
        tooltipRefresh = true;
        repaint();
    }
}

// A control change (range, band count, MID/SIDE, peak hold) shows at the next tick even when
// no level moves.
bool SpectrumDisplayVorn::followShownSettings() noexcept
{
    // Compares the current control values with the ones last painted; equal settings report no
    // change.
    const auto settings = currentSettings();
    if (settings == shownSettings)
        return false;
    shownSettings = settings;
    return true;
}

//==============================================================================
int SpectrumDisplayVorn::bandAtX (float x) const
{
    // First pass: the band whose column contains x, with inclusive edges, so on a shared edge the
    // lower band wins.
    for (int i = 0; i < numBands; ++i)
        if (bands[i].x <= x && x <= bands[i].x + bands[i].width)
            return i;

    // Otherwise the band with the nearest centre; on a tie the lower band wins, and with no bands
    // the result is 0.
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < numBands; ++i)
    {
        const float distance = std::abs (bands[i].x + bands[i].width / 2.0f - x);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool SpectrumDisplayVorn::isInPlot (juce::Point<int> p) const
{
    // All four bounds are inclusive; the right one is the component's width minus the right
    // margin.
    return trunc (plotX) <= p.x && p.x <= getWidth() - 4
        && 22 <= p.y && p.y <= trunc (plotH + plotTop);
}

// After a band-count change with the pointer inside, the stored hover band may lie beyond
// the current bands; it then counts as no hover at all.
int SpectrumDisplayVorn::shownHoverBand() const noexcept
{
    // A hoverBand of -1 stays -1 here as well.
    return hoverBand < numBands ? hoverBand : -1;
}

void SpectrumDisplayVorn::mouseMove (const juce::MouseEvent& e)
{
    // A change of band repaints the whole component; moving within the same band repaints only the
    // strip around the old and new cursor.
    const float oldX = hoverX;
    hoverX = (float) e.x;
    const int band = isInPlot (e.getPosition()) ? bandAtX ((float) e.x) : -1;

    if (band != hoverBand)
    {
        hoverBand = band;
        hoverTicks = 0;
        repaint();
    }
    else if (band != -1)
    {
        repaintCursorArea (oldX, hoverX);
    }
}

// The cursor line and the read-out box at the old and at the new pointer position; the box
// lies on either side of the cursor, so both sides are covered.
void SpectrumDisplayVorn::repaintCursorArea (float oldX, float newX)
{
    // With tooltipWidth 100, an old x of 200 and a new x of 210: reach is 112, left is trunc(88) -
    // 1 = 87, right is trunc(322) + 2 = 324, and 237 px are repainted.
    const float reach = tooltipWidth + 12.0f;
    const int left = trunc (std::min (oldX, newX) - reach) - 1;
    const int right = trunc (std::max (oldX, newX) + reach) + 2;
    repaint (left, 0, right - left, getHeight());
}

void SpectrumDisplayVorn::mouseExit (const juce::MouseEvent& e)
{
    // Leaving the component clears the hover cursor and its read-out box.
    if (hoverBand != -1)
    {
        hoverBand = -1;
        repaint();
    }

    // Leaving during an audition also resets the processor's band analysis.
    const bool wasAuditioning = getAuditionBand() != -1;
    // The audition state is read before mouseAudition handles the exit, and the reset below
    // depends on that earlier value.
    mouseAudition.mouseExit (e);
    if (wasAuditioning)
        audioProcessor->setNumBands (audioProcessor->getNumBands());
}

void SpectrumDisplayVorn::mouseDown (const juce::MouseEvent& e)
{
    // Presses outside the plot, such as on the scale, the labels or the LED row, start no
    // audition.
    if (isInPlot (e.getPosition()))
        mouseAudition.mouseDown (e);
}

void SpectrumDisplayVorn::mouseUp (const juce::MouseEvent& e)
{
    // Forwarded without the plot test, so a held audition ends wherever the button is released.
    mouseAudition.mouseUp (e);
}

//==============================================================================
float SpectrumDisplayVorn::frequencyToX (float hz) const
{
    // A log axis from 20 Hz to 20 kHz; with plotX 30 and plotW 600, 1 kHz gives (3 - 1.301) / 3 =
    // 0.566, so x is about 369.8.
    const float lo = std::log10 (20.0f);
    const float hi = std::log10 (20000.0f);
    return plotX + plotW * (std::log10 (hz) - lo) / (hi - lo);
}

float SpectrumDisplayVorn::decibelsToY (float dB) const
{
    // 0 dB lies at plotTop and -rangeDb at the plot's bottom, and values outside that span clamp
    // to the nearer edge; with a range of 60, -15 dB lies a quarter of plotH down.
    return plotTop + plotH * DspMath::clampTo (dB / -rangeDb, 0.0f, 1.0f);
}

const char* const* SpectrumDisplayVorn::bandLabelsFor (int count) noexcept
{
    // Any count other than 62 or 15 uses the 31-band table.
    return count == 62 ? bandLabels62 : (count == 15 ? bandLabels15 : bandLabels31);
}

juce::String SpectrumDisplayVorn::frequencyText (float hz)
{
    if (hz >= 1000.0f)
    {
        // Whole kilohertz get no decimals and others get two: 1000 gives "1 kHz" and 1250 gives
        // "1.25 kHz". Below 1 kHz the value is truncated, so 31.5 gives "31 Hz".
        const int decimals = std::fmod (hz, 1000.0f) == 0.0f ? 0 : 2;
        return juce::String (hz / 1000.0f, decimals) + " kHz";
    }
    return juce::String (trunc (hz)) + " Hz";
}

juce::String SpectrumDisplayVorn::readoutText (float hz, int mode, float level, float sideLevel)
{
    // Combined mode shows both the mid and the side level, each with one decimal.
    if (mode == (AnalysisModeFlags::midFlag | AnalysisModeFlags::sideFlag))
        return frequencyText (hz) + "  M:" + juce::String (level, 1) + "  S:" + juce::String (sideLevel, 1) + " dB";
    return frequencyText (hz) + "  |  " + juce::String (level, 1) + " dB";
}

//==============================================================================
void SpectrumDisplayVorn::resized()
{
    // Renders at once, so that the next paint draws the new size.
    backgroundValid = false;
    backgroundReady = false;
    renderBackground();
}

void SpectrumDisplayVorn::renderBackground()
{
    // Below 10 px nothing is laid out and the flags stay false; paint draws nothing at that size
    // either.
    if (getWidth() < 10 || getHeight() < 10)
        return;

    // The order matters: bands need plotX and plotW, labels need band positions, the background
    // image contains the labels, the strips need plotH, the columns need band widths, and the bars
    // image needs the background and the columns.
    computeGeometry();
    // The display's own band count picks the centre table: until the editor's first tick, or
    // after the host restores a state, the processor may run another count.
    layoutBands (BandLayout::centresFor (numBands));
    layoutLabels();
    drawBackgroundImage();
    drawStrips();
    drawBarColumns();
    drawBarsOverBackground();

    // Forces paintHover to rebuild the read-out text and width with the new layout and font.
    tooltipBand = -1;
    backgroundValid = true;
    backgroundReady = true;
}

void SpectrumDisplayVorn::computeGeometry()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The scale column is 4.2 % of the width, kept within 22..34 px; a 600 px component gives
    // 25.2.
    plotX = DspMath::clampTo (0.042f * w, 22.0f, 34.0f);
    plotW = w - plotX - rightMargin;
    plotH = h - plotTop - labelStripHeight;

    // The label size is 5 % of the plot height (7..14), limited by the plot width per divisor,
    // then clamped to 6..14. With 31 bands, plotH 200 and plotW 560: min(10, 8) gives 8.
    const float divisor = numBands == 62 ? 130.0f : (numBands == 15 ? 35.0f : 70.0f);
    labelFontSize = DspMath::clampTo (std::min (DspMath::clampTo (0.05f * plotH, 7.0f, 14.0f), plotW / divisor), 6.0f, 14.0f);
    labelFont = uiTypeface (labelFontSize);
}

void SpectrumDisplayVorn::layoutBands (const float* centres)
{
    const auto edgeBetween = [this, centres] (int lower)
    {
        // The edge between two bands lies at the geometric mean of their centres, the midpoint on
        // the log axis; 1000 and 1250 Hz give about 1118 Hz.
        const float mean = (std::log10 (centres[lower]) + std::log10 (centres[lower + 1])) / 2.0f;
        return frequencyToX (std::pow (10.0f, mean));
    };

    // The top 62-band centre (22.4 kHz) lies beyond the axis' 20 kHz end; its left edge is
    // held at the plot's right edge, so that its bar stays on the component and the pointer
    // can reach it at the plot's right edge.
    const float plotRight = plotX + plotW;
    for (int i = 0; i < numBands; ++i)
    {
        // The first band starts at the plot's left edge and the last ends at its right edge; the
        // edges between bands are kept inside the plot.
        const float left = i == 0 ? plotX : std::min (plotRight, std::max (plotX, edgeBetween (i - 1)));
        const float right = i == numBands - 1 ? plotRight : std::min (plotRight, edgeBetween (i));
        // The half-pixel inset and the width reduced by 1 leave a gap between neighbours; the
        // width never drops below 1 px.
        bands[i].x = left + 0.5f;
        bands[i].width = std::max (1.0f, right - left - 1.0f);
    }
}

void SpectrumDisplayVorn::layoutLabels()
{
    const auto* labels = bandLabelsFor (numBands);
    // Labels alternate between two rows; each row's last right edge starts far left, so the first
    // label in each row is always shown.
    float lastRight[2] = { -99.0f, -99.0f };

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[i];
        // Even bands go in the upper row, odd bands in the lower one.
        const int row = i % 2;
        const float centre = band.x + band.width / 2.0f;
        const float textWidth = std::max (0.0f, singleLineWidth (labelFont, labels[i]));
        // Centred under its bar, unless that would reach past the component's edge (the
        // top bands' labels at the plot's right end): then just far enough inward to show whole.
        const float left = std::max (0.0f, std::min (centre - textWidth / 2.0f, (float) getWidth() - textWidth));
        const float offset = row == 0 ? labelFontSize : 2.1f * labelFontSize;

        // A label is shown only if it starts more than 2 px after the previous shown label in the
        // same row; a hidden label leaves lastRight unchanged.
        band.labelVisible = left > lastRight[row] + 2.0f;
        if (band.labelVisible)
        {
            band.labelX = left;
            // Stored as the text's top; paintLabels adds labelFontSize to get the baseline. Row 0
            // lies 1 px below the plot, and row 1 a further 1.1 font sizes down.
            band.labelY = (plotTop + plotH) + offset + 1.0f - labelFontSize;
            lastRight[row] = left + textWidth;
        }
    }
}

void SpectrumDisplayVorn::drawBackgroundImage()
{
    // Rendered through OpaqueLayer at backgroundScale, the display scale that paint last saw.
    backgroundImage = OpaqueLayer::renderImage (getWidth(), getHeight(), backgroundScale, [this] (juce::Graphics& g)
    {
        drawBackground (g);
        // Nothing else is drawn in the label strip, so the labels go with the background.
        paintLabels (g);
    });
}

void SpectrumDisplayVorn::drawBackground (juce::Graphics& g) const
{
    g.fillAll (displayBackground);

    g.setFont (uiTypeface (DspMath::clampTo (0.065f * plotH, 8.0f, 12.0f)));
    // A grid line every 10 dB from the truncated -rangeDb upward; a range of 60 gives -60, -50,
    // ... 0.
    for (int d = -trunc (rangeDb); d <= 0; d += 10)
    {
        // Rounded to a whole pixel plus 0.5, so the 1 px line covers exactly one pixel row.
        const float y = roundHalfUp (plotTop + plotH * DspMath::clampTo ((float) d / -rangeDb, 0.0f, 1.0f)) + 0.5f;
        g.setColour (d == 0 ? Palette::gridMajor : Palette::gridMinor);
        g.drawLine (plotX, y, plotX + plotW, y, 1.0f);

        g.setColour (d == 0 ? Palette::textBright : Palette::caption);
        g.drawText (d == 0 ? juce::String ("+0") : juce::String (d),
                    juce::Rectangle<int> (0, trunc (y) - 7, trunc (plotX) - 4, 14),
                    juce::Justification::centredRight, true);
    }

    g.setColour (Palette::gridMinor);
    for (float f : spectrumFrequencyGrid)
    {
        const float x = roundHalfUp (frequencyToX (f)) + 0.5f;
        g.drawLine (x, plotTop, x, plotTop + plotH, 1.0f);
    }
}

void SpectrumDisplayVorn::drawStrips()
{
    // The strips are as tall as the plot in whole pixels, at least 1, and one pixel wide.
    const int s = std::max (1, trunc (plotH));
    const auto fillStrip = [s] (juce::Image& strip, juce::ColourGradient gradient)
    {
        strip = juce::Image (juce::Image::ARGB, 1, s, true);
        juce::Graphics g (strip);
        g.setGradientFill (gradient);
        g.fillAll();
    };

    // Row 0 of the strip is the plot's top (0 dB), and the stops sit at fractions of the plot
    // height.
    juce::ColourGradient mid (juce::Colour (0xF2FF1500), 0.0f, 0.0f, juce::Colour (0x1A00FFB2), 0.0f, (float) s, false);
    mid.addColour (0.12, juce::Colour (0xEBFF6600));
    mid.addColour (0.28, juce::Colour (0xE0FFD200));
    mid.addColour (0.52, juce::Colour (0xD100FF55));
    mid.addColour (0.78, juce::Colour (0xBF00FFB2));
    fillStrip (barStripMid, mid);

    // The side overlay's gradient, built the same way as the mid one.
    juce::ColourGradient side (juce::Colour (0x9EFF55E8), 0.0f, 0.0f,
                               withAlphaByte (Palette::side.darker (0.5f), 51), 0.0f, (float) s, false);
    side.addColour (0.4, withAlphaByte (Palette::side, 128));
    side.addColour (0.72, withAlphaByte (Palette::side.darker (0.15f), 82));
    fillStrip (barStripSide, side);

    // Row r of a strip lies at y = plotTop + r of the component.
    const auto inPlot = [this] (juce::ColourGradient gradient)
    {
        // Moving both points by plotTop turns strip rows into component y, which fillBar needs
        // when it fills the gradient directly.
        gradient.point1.y += plotTop;
        gradient.point2.y += plotTop;
        return gradient;
    };
    barGradientMid = inPlot (mid);
    barGradientSide = inPlot (side);
}

// The strips repeated side by side as wide as the widest bar: a bar is then a plain copy of a
// part of it, the same pixels as its strip stretched with nearest-pixel sampling.
void SpectrumDisplayVorn::drawBarColumns()
{
    // The widest bar in whole pixels, at least 1; narrower bars copy only part of the columns'
    // width.
    int widest = 1;
    for (int i = 0; i < numBands; ++i)
        widest = std::max (widest, trunc (bands[i].width));

    const auto repeat = [widest] (const juce::Image& strip)
    {
        juce::Image columns (juce::Image::ARGB, widest, strip.getHeight(), true);
        const juce::Image::BitmapData from (strip, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (columns, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < strip.getHeight(); ++y)
        {
            // The strip is one pixel wide, so column 0 of each row is copied across the whole
            // width.
            const auto pixel = *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (0, y));
            for (int x = 0; x < widest; ++x)
                *reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (x, y)) = pixel;
        }
        return columns;
    };

    barColumnsMid = repeat (barStripMid);
    barColumnsSide = repeat (barStripSide);
}

// The background with every bar drawn to full height over it, blended exactly as paint blends
// a bar. A bar drawn straight onto the background is then a plain copy of a part of it, as
// long as no two bands share a pixel column.
void SpectrumDisplayVorn::drawBarsOverBackground()
{
    // For example, a bar at x 100.5 with width 9.2 ends at ceil(109.7) = 110, the next bar at x
    // 110.5 starts at pixel 110, and 110 > 110 is false, so copying stays allowed.
    barsCopyable = true;
    for (int i = 0; i + 1 < numBands; ++i)
        if (std::ceil (bands[i].x + bands[i].width) > (float) trunc (bands[i + 1].x))
            barsCopyable = false;

    // Converted to ARGB so it can be drawn on, and back to RGB at the end because the result is
    // opaque.
    auto image = backgroundImage.convertedToFormat (juce::Image::ARGB);
    {
        juce::Graphics g (image);
        // The scale maps the component's coordinates onto the image's pixels at the display scale.
        if (backgroundScale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (backgroundScale));
        const int rows = barColumnsMid.getHeight();
        for (int i = 0; i < numBands; ++i)
            fillBar (g, barColumnsMid, barGradientMid, 0, { trunc (bands[i].x), trunc (plotTop), trunc (bands[i].width), rows });
    }
    barsOverBackground = image.convertedToFormat (juce::Image::RGB);
}

//==============================================================================
void SpectrumDisplayVorn::paint (juce::Graphics& g)
{
    if (getWidth() < 10 || getHeight() < 10)
        return;

    // The images are rendered at the display scale of the window that shows them, and again
    // when it changes.
    if (const auto scale = OpaqueLayer::scaleOf (g); scale != backgroundScale)
    {
        // A new display scale makes the images render again at that scale before anything is
        // drawn.
        backgroundScale = scale;
        backgroundValid = false;
    }

    if (! backgroundValid)
        renderBackground();

    // The plot's bottom edge, where every bar starts.
    const float yBottom = decibelsToY (-rangeDb);

    if (backgroundReady)
        OpaqueLayer::drawImage (g, backgroundImage, backgroundScale); // covers the whole component
    else
        g.fillAll (displayBackground);

    paintModeLabel (g);
    g.setOpacity (1.0f); // the bars are drawn at full opacity, not at the label colour's alpha

    litLedRects.clear(); // keeps its storage
    unlitLedRects.clear(); // keeps its storage

    // paintBand only collects the LED rectangles; paintOverLeds draws them afterwards in two
    // batches.
    for (int i = 0; i < numBands; ++i)
        paintBand (g, i, yBottom);

    paintOverLeds (g);
    paintAudition (g);
    paintFrame (g);
    paintHover (g);
}

// Where the mode label may have ink (with a margin for anti-aliasing); the bars cover it.
juce::Rectangle<int> SpectrumDisplayVorn::modeLabelArea() const
{
    // Mode values below midFlag or above midFlag | sideFlag draw no label, so they have no area.
    if (analysisMode < AnalysisModeFlags::midFlag || analysisMode > (AnalysisModeFlags::midFlag | AnalysisModeFlags::sideFlag))
        return {};
    const int height = trunc (DspMath::clampTo (0.06f * plotH, 8.0f, 11.0f)) + 2;
    // Matches paintModeLabel's row at y 24 starting at plotX + 2; 68 px reach the end of the
    // second label in combined mode (34 + 36 = 70).
    return juce::Rectangle<int> (trunc (plotX) + 2, 24, 68, height).expanded (2);
}

void SpectrumDisplayVorn::paintModeLabel (juce::Graphics& g) const
{
    const float fs = DspMath::clampTo (0.06f * plotH, 8.0f, 11.0f);
    const int x = trunc (plotX);
    const int height = trunc (fs) + 2;
    g.setFont (uiTypeface (fs));

    const auto label = [&g, height] (const char* text, juce::Colour colour, int left, int width)
    {
        g.setColour (colour);
        g.drawText (text, juce::Rectangle<int> (left, 24, width, height), juce::Justification::left, true);
    };

    switch (analysisMode)
    {
        case AnalysisModeFlags::midFlag:
            label ("MID", Palette::mid.withAlpha (0.75f), x + 2, 36);
            break;
        case AnalysisModeFlags::sideFlag:
            label ("SIDE", Palette::side.withAlpha (0.75f), x + 2, 36);
            break;
        case AnalysisModeFlags::midFlag | AnalysisModeFlags::sideFlag:
            label ("MID", Palette::mid.withAlpha (0.7f), x + 2, 30);
            label ("SIDE", Palette::side.withAlpha (0.7f), x + 34, 36);
            break;
        default:
            break;
    }
}

void SpectrumDisplayVorn::paintBand (juce::Graphics& g, int i, float yBottom)
{
    const float bx = bands[i].x;
    const float bw = bands[i].width;

    // Levels below the range are drawn at the bottom, and a bar never rises above plotTop.
    const float lv = std::max (-rangeDb, levels[i]);
    const float y = std::max (plotTop, decibelsToY (lv));
    const float barH = yBottom - y;
    // A bar under half a pixel draws nothing, its cap and 5 dB ticks included.
    if (barH > 0.5f)
    {
        const juce::Rectangle<int> bar (trunc (bx), trunc (y), trunc (bw), trunc (barH));
        // The copied rectangle is opaque and would erase the mode label drawn just before, while
        // fillBar blends over it; the copy is also unusable when bars share pixel columns or the
        // images are not ready.
        if (barsCopyable && backgroundReady && ! bar.intersects (modeLabelArea()))
            OpaqueLayer::drawImage (g, barsOverBackground, backgroundScale, bar);
        else
            fillBar (g, barColumnsMid, barGradientMid, trunc (y - plotTop), bar);
        // A 1.5 px cap marks the bar's top.
        g.setColour (levelColour (lv));
        g.fillRect (juce::Rectangle<float> (bx, y, bw, 1.5f));

        // The ticks are left off the auditioned band.
        if (i != getAuditionBand())
        {
            // Ticks every 5 dB inside the bar: a level of -12 with a range of 30 gets ticks at
            // -15, -20, -25 and -30; the 10 dB ones are brighter and thicker.
            for (int off = -5; off >= -trunc (rangeDb); off -= 5)
            {
                if (! (levels[i] > (float) off))
                    continue;
                const float yt = roundHalfUp (decibelsToY ((float) off));
                if (off % 10 == 0)
                {
                    g.setColour (tenDbTickColour);
                    g.fillRect (juce::Rectangle<float> (bx, yt - 1.0f, bw, 1.5f));
                }
                else
                {
                    g.setColour (fiveDbTickColour);
                    g.fillRect (juce::Rectangle<float> (bx, yt - 0.5f, bw, 1.0f));
                }
            }
        }
    }

    // The side bar is inset by 1 px on each side, so the mid bar's edges stay visible around it.
    if (analysisMode == (AnalysisModeFlags::midFlag | AnalysisModeFlags::sideFlag))
    {
        const float ls = std::max (-rangeDb, sideLevels[i]);
        const float ys = std::max (plotTop, decibelsToY (ls));
        const float sideH = yBottom - ys;
        if (sideH > 0.5f)
        {
            // A bar narrower than two pixels leaves no room for the overlay's strip.
            if (trunc (bw - 2.0f) > 0)
                fillBar (g, barColumnsSide, barGradientSide, trunc (ys - plotTop),
                         { trunc (bx + 1.0f), trunc (ys), trunc (bw - 2.0f), trunc (sideH) });
            g.setColour (sideCapColour);
            g.fillRect (nonNegative (bx + 1.0f, ys, bw - 2.0f, 1.8f));
        }
        // Side peak marker, drawn only while it lies above the bottom of the range.
        if (peakHoldEnabled && sidePeakLevels[i] > -rangeDb)
        {
            g.setColour (Palette::side.brighter (0.5f));
            g.fillRect (juce::Rectangle<float> (bx, std::max (plotTop, decibelsToY (sidePeakLevels[i])) - 1.5f, bw, 2.0f));
        }
    }

    // The peak marker is a faint 5 px band with a 2 px line on top of it, coloured by the peak's
    // value.
    if (peakHoldEnabled && peakLevels[i] > -rangeDb)
    {
        const float yp = std::max (plotTop, decibelsToY (peakLevels[i]));
        const auto colour = peakMarkerColour (peakLevels[i]);
        g.setColour (colour.withAlpha (0.28f));
        g.fillRect (juce::Rectangle<float> (bx, yp - 3.0f, bw, 5.0f));
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (bx, yp - 1.5f, bw, 2.0f));
    }

    (overLeds[i] ? litLedRects : unlitLedRects).add (juce::Rectangle<float> (bx, 6.0f, bw, 8.0f));
}

// A bar of the strip's gradient from the given row of the strip on. At 100 % it is a copy of
// the repeated strip; at another display scale the gradient itself, filled at the window's
// pixel density.
void SpectrumDisplayVorn::fillBar (juce::Graphics& g, const juce::Image& columns, const juce::ColourGradient& gradient,
                                   int fromRow, juce::Rectangle<int> bar) const
{
    // At scale 1 the source and destination sizes are equal, so the copy draws the columns' rows
    // from fromRow on without resampling.
    if (backgroundScale == 1.0f)
    {
        g.drawImage (columns, bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), 0, fromRow, bar.getWidth(), bar.getHeight());
        return;
    }

    // The gradient is already in component coordinates, so the same rectangle shows the same
    // colours as the copy.
    g.setGradientFill (gradient);
    g.fillRect (bar);
}

void SpectrumDisplayVorn::paintOverLeds (juce::Graphics& g) const
{
    const auto paintList = [&g] (const juce::RectangleList<float>& list, juce::Colour fill, juce::Colour outline)
    {
        // Empty lists are skipped, so no colour or fill is set for nothing.
        if (list.isEmpty())
            return;
        g.setColour (fill);
        g.fillRectList (list);
        g.setColour (outline);
        for (const auto& r : list)
            g.drawRect (r, 0.5f);
    };

    // The unlit LEDs are drawn first, then the lit ones with their own outline.
    paintList (unlitLedRects, unlitLedFill, Palette::outline);
    paintList (litLedRects, litLedFill, litLedOutline);
}

void SpectrumDisplayVorn::paintAudition (juce::Graphics& g) const
{
    const int auditionBand = getAuditionBand();
    // An audition band beyond the current bands, such as after a count change, draws nothing.
    if (auditionBand < 0 || auditionBand >= numBands)
        return;

    // Every other band's column is darkened over the full plot height; the auditioned band gets an
    // accent outline 1 px wider on each side.
    g.setColour (auditionDimming);
    for (int i = 0; i < numBands; ++i)
        if (i != auditionBand)
            g.fillRect (nonNegative (bands[i].x, plotTop, bands[i].width, plotH));

    const auto& band = bands[auditionBand];
    g.setColour (Palette::accent);
    g.drawRect (nonNegative (band.x - 1.0f, plotTop, band.width + 2.0f, plotH), 1.5f);
}

void SpectrumDisplayVorn::paintFrame (juce::Graphics& g) const
{
    g.setColour (Palette::gridMajor.brighter (0.3f));
    // The 0 dB line is redrawn brighter over the plot, then the frame goes around the plot.
    g.drawHorizontalLine (trunc (decibelsToY (0.0f)), plotX, plotX + plotW);
    g.setColour (Palette::outline);
    g.drawRect (nonNegative (plotX, plotTop, plotW, plotH), 1.0f);
}

void SpectrumDisplayVorn::paintLabels (juce::Graphics& g) const
{
    const auto* labels = bandLabelsFor (numBands);
    g.setFont (labelFont);
    g.setColour (Palette::caption);
    // Only the labels that layoutLabels marked as fitting are drawn, each at its stored top plus
    // the font size as the baseline.
    for (int i = 0; i < numBands; ++i)
        if (bands[i].labelVisible)
            g.drawSingleLineText (labels[i], trunc (bands[i].labelX), trunc (bands[i].labelY + labelFontSize));
}

void SpectrumDisplayVorn::paintHover (juce::Graphics& g)
{
    // No read-out when no band is hovered, or when the stored hover band lies beyond the current
    // bands.
    const int band = shownHoverBand();
    if (band < 0)
        return;

    g.setColour (withAlphaByte (Palette::accent, 46));
    g.drawVerticalLine (trunc (hoverX), plotTop, plotTop + plotH);

    const float fr = DspMath::clampTo (0.07f * plotH, 9.0f, 12.0f);
    const auto font = uiTypeface (fr);

    // The text and its width are rebuilt only for a new band or on a refresh tick; other repaints,
    // such as pointer moves, reuse the stored ones.
    if (band != tooltipBand || tooltipRefresh)
    {
        const float hz = BandLayout::centresFor (numBands)[band];
        tooltipText = readoutText (hz, analysisMode, levels[band], sideLevels[band]);
        const float width = singleLineWidth (font, tooltipText);
        // Text without glyphs gets a fixed 80 px box; otherwise the text's width plus 14 px of
        // padding.
        tooltipWidth = width < 0.0f ? 80.0f : width + 14.0f;
        tooltipBand = band;
        tooltipRefresh = false;
    }

    // The box's horizontal span comes from BandReadout::boxSpan; its height is the font size plus
    // 8 px.
    const auto span = BandReadout::boxSpan (hoverX, 10.0f, tooltipWidth, (float) getWidth());
    const juce::Rectangle<float> box (span.getStart(), readoutTop, span.getLength(), fr + 8.0f);
    g.setColour (readoutBoxFill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (box, 3.0f, 0.8f);
    g.setColour (Palette::accent);
    g.setFont (font);
    // The text starts 7 px inside the box and is clipped to the box's width less 8 px.
    g.drawText (tooltipText, juce::Rectangle<int> (trunc (box.getX() + 7.0f), trunc (readoutTop), trunc (box.getWidth() - 8.0f), trunc (fr + 8.0f)),
                juce::Justification::centredLeft, true);
}
