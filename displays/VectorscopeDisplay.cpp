/*
 * Each timer tick pulls the newest mid/side points from the processor, smooths a correlation
 * estimate from them, fades the phosphor image inside the circle's area and draws the new batch
 * into it. paint then layers the cached graticule, the clipped phosphor image, the correlation
 * meter and the captions on top. The points and count written by refresh are what
 * drawBatchIntoImage reads, and clearing imageValid (on resize or a LINE toggle) makes the next
 * tick start from a fresh transparent image. After freezeAfterSilentTicks silent ticks in a row,
 * refresh stops fading and repainting until a batch carries signal again.
 */
#include "VectorscopeDisplay.h"

#include "TextWidth.h"
#include "editor/OpaqueLayer.h"
#include "editor/Palette.h"
#include "processor/DspMath.h"

#include <cmath>

namespace
{
    constexpr float signalFloor = 0.0001f;
    constexpr float drawFloor = 0.00001f;
    constexpr float minPersistence = 0.5f;
    constexpr float maxPersistence = 0.98f;
    constexpr float correlationSmoothing = 0.2f;
    const juce::Colour amber { 0xFFFFD200 };
    const juce::Colour negativeColour { 0xFFFF5530 };

    // The length of the point from the centre, used both for brightness and for pulling
    // overshooting points onto the circle.
    float magnitudeOf (const MidSidePoint& p) noexcept { return std::sqrt (p.mid * p.mid + p.side * p.side); }

    // Screen position of a point; points beyond the unit circle are pulled onto it.
    juce::Point<float> positionOf (const MidSidePoint& p, float magnitude, float cx, float cy, float rad) noexcept
    {
        // A point of magnitude 2 gets k = 0.5 and lands on the circle at the same angle; mid is
        // subtracted because screen y grows downward.
        const float k = magnitude > 1.0f ? 1.0f / magnitude : 1.0f;
        return { cx + p.side * k * rad, cy - p.mid * k * rad };
    }

    juce::Rectangle<float> textBox (float x, float y, float w, float h) noexcept
    {
        // The int cast truncates the origin to whole pixels (toward zero), so the caption boxes
        // start on the pixel grid.
        return { (float) (int) x, (float) (int) y, w, h };
    }
}

VectorscopeDisplay::VectorscopeDisplay (VornAudioProcessor& processor)
    : audioProcessor (&processor)
{
    setOpaque (true); // paint covers the whole area
    lineButton.setClickingTogglesState (true);
    lineButton.setToggleState (true, juce::dontSendNotification);
    lineButton.onClick = [this]
    {
        lineMode = lineButton.getToggleState();
        // paint skips the image while imageValid is false, so the scope shows empty until the next
        // unfrozen tick recreates a cleared image.
        imageValid = false;
        repaint(); // the cleared picture shows at once, also while a long silence froze the ticks
    };
    addAndMakeVisible (lineButton);
    // At 33 ms per tick, freezeAfterSilentTicks (240) amounts to roughly eight seconds of silence.
    startTimer (33);
}

VectorscopeDisplay::~VectorscopeDisplay()
{
    stopTimer();
}

//==============================================================================
void VectorscopeDisplay::timerCallback()
{
    refresh();
}

bool VectorscopeDisplay::refresh()
{
    audioProcessor->getMidSidePoints (points, pointCount);

    // A one-pole step of 20% per tick: from 0 toward a batch value of 1 it reads 0.2, then 0.36.
    // It runs before the silence check, so a silent batch (value 0) keeps pulling the meter toward
    // 0 even while frozen.
    correlation += correlationSmoothing * (batchCorrelation (points, pointCount) - correlation);

    if (batchHasSignal())
    {
        silentTicks = 0;
    }
    else
    {
        // Already frozen: return without counting further, so silentTicks never grows past the
        // limit.
        if (silentTicks >= freezeAfterSilentTicks)
            return false;

        // The tick that reaches the limit freezes as well; the silent ticks before it still fade
        // the image, so trails have decayed before the picture stops.
        if (++silentTicks >= freezeAfterSilentTicks)
            return false;
    }

    // Below 10 px paint draws nothing, so the image work is skipped too.
    if (getWidth() >= 10 && getHeight() >= 10)
    {
        // Must come before the fade, so a replaced image is faded while still transparent instead
        // of carrying stale pixels.
        prepareImage();
        // Outside the circle the image stays transparent: nothing there to fade.
        phosphorImage.getClippedImage (inkArea (geometry())).multiplyAllAlphas (persistence);
        // Drawn after the fade, so the newest batch shows at full strength.
        drawBatchIntoImage();
    }

    repaint();
    return true;
}

float VectorscopeDisplay::batchCorrelation (const MidSidePoint* batch, int count) noexcept
{
    double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;

    // mid+side and mid-side rebuild the left and right samples. Without mean removal the result is
    // sumLR / sqrt(sumLL * sumRR), between -1 and 1: side 0 gives l = r and 1, mid 0 gives l = -r
    // and -1.
    for (int i = 0; i < count; ++i)
    {
        const float l = batch[i].mid + batch[i].side;
        const float r = batch[i].mid - batch[i].side;
        sumLR += (double) (l * r);
        sumLL += (double) (l * l);
        sumRR += (double) (r * r);
    }

    // Either sum near zero (a silent side, or count 0) returns 0 instead of dividing by almost
    // nothing.
    if (sumLL > 1.0e-9 && sumRR > 1.0e-9)
        return (float) (sumLR / std::sqrt (sumLL * sumRR));

    return 0.0f;
}

bool VectorscopeDisplay::batchHasSignal() const noexcept
{
    // A single coordinate above signalFloor in magnitude counts as signal; an empty batch counts
    // as silence.
    for (int i = 0; i < pointCount; ++i)
        if (std::abs (points[i].mid) > signalFloor || std::abs (points[i].side) > signalFloor)
            return true;

    return false;
}

void VectorscopeDisplay::prepareImage()
{
    // The image survives only while valid and at the component's size; otherwise it is replaced by
    // a cleared ARGB image of the current size.
    if (imageValid && phosphorImage.isValid()
        && phosphorImage.getWidth() == getWidth() && phosphorImage.getHeight() == getHeight())
        return;

    phosphorImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
    imageValid = true;
}

void VectorscopeDisplay::drawBatchIntoImage()
{
    const auto geo = geometry();
    juce::Graphics g (phosphorImage);

    if (lineMode)
    {
        // Each segment joins a point to the one before it; a segment with either end below
        // drawFloor is skipped, so silent stretches break the trace instead of drawing lines to
        // the centre.
        for (int i = 1; i < pointCount; ++i)
        {
            const float m0 = magnitudeOf (points[i - 1]);
            const float m1 = magnitudeOf (points[i]);
            if (m0 < drawFloor || m1 < drawFloor)
                continue;

            // s is the two magnitudes summed: s = 0.5 gives a white mix of 0.4 and alpha 0.5, and
            // s of 1.25 or more is fully white.
            const float s = m0 + m1;
            const auto a = positionOf (points[i - 1], m0, geo.cx, geo.cy, geo.rad);
            const auto b = positionOf (points[i], m1, geo.cx, geo.cy, geo.rad);
            g.setColour (Palette::accent.interpolatedWith (Palette::white, DspMath::clampTo (0.8f * s, 0.0f, 1.0f))
                             .withAlpha (DspMath::clampTo (s, 0.08f, 0.88f)));
            g.drawLine (a.x, a.y, b.x, b.y, 0.9f);
        }
    }
    else
    {
        for (int i = 0; i < pointCount; ++i)
        {
            // Dot brightness grows with magnitude: m = 0.25 gives a white mix of 0.4 and alpha
            // 0.6, and each dot is 2.2 px wide, centred on the point.
            const float m = magnitudeOf (points[i]);
            if (m < drawFloor)
                continue;

            const auto p = positionOf (points[i], m, geo.cx, geo.cy, geo.rad);
            g.setColour (Palette::accent.interpolatedWith (Palette::white, DspMath::clampTo (1.6f * m, 0.0f, 1.0f))
                             .withAlpha (DspMath::clampTo (2.4f * m, 0.1f, 0.95f)));
            g.fillEllipse (p.x - 1.1f, p.y - 1.1f, 2.2f, 2.2f);
        }
    }
}

//==============================================================================
void VectorscopeDisplay::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Each tick multiplies the image's alphas by persistence, so higher values keep trails longer:
    // at 0.72, ten ticks leave about 3.7%. The repaint updates the persistence read-out.
    persistence = DspMath::clampTo (persistence + 0.04f * wheel.deltaY, minPersistence, maxPersistence);
    repaint();
}

void VectorscopeDisplay::resized()
{
    // A new size invalidates the image and the cached graticule, both laid out for the old
    // geometry; the button stays pinned 2 px inside the top-right corner.
    imageValid = false;
    graticule.clear();
    lineButton.setBounds (getWidth() - 32, 2, 30, 12);
}

VectorscopeDisplay::Geometry VectorscopeDisplay::geometry() const noexcept
{
    const float cx = (float) getWidth() / 2.0f;
    const float cy = (float) getHeight() / 2.0f;
    // The radius is 86% of half the shorter side: 200 x 150 gives centre (100, 75) and rad 64.5.
    return { cx, cy, 0.86f * std::min (cx, cy) };
}

juce::String VectorscopeDisplay::correlationText (float value)
{
    return juce::String ((double) value, 2);
}

juce::Colour VectorscopeDisplay::markerColour() const noexcept
{
    // Positive values blend from amber at 0 to the accent at 1 (0.25 sits 75% toward amber); any
    // negative value uses negativeColour.
    if (correlation >= 0.0f)
        return Palette::accent.interpolatedWith (amber, 1.0f - correlation);

    return negativeColour;
}

void VectorscopeDisplay::paint (juce::Graphics& g)
{
    if (getWidth() < 10 || getHeight() < 10)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto geo = geometry();

    // The graticule changes only with the size: the first paint at a size (or display
    // scale) draws it itself and keeps a copy for the next.
    graticule.paint (g, getWidth(), getHeight(), [&] (juce::Graphics& layer) { drawGraticule (layer, geo); });

    // An image is drawn at the opacity of the current colour; the phosphor carries its own
    // alphas.
    if (imageValid && phosphorImage.isValid())
    {
        // Only the ink area is composited; the rest of the image is always transparent.
        const auto area = inkArea (geo).getIntersection (phosphorImage.getBounds());
        g.setOpacity (1.0f);
        g.drawImageAt (phosphorImage.getClippedImage (area), area.getX(), area.getY());
    }

    drawCorrelationMeter (g, geo, h);

    g.setColour (Palette::outline);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);

    const auto font = uiTypeface (8.0f);
    g.setFont (font);
    g.setColour (withAlphaByte (Palette::caption, 128));
    g.drawText ("VECTOR", juce::Rectangle<float> (4.0f, 4.0f, 60.0f, 10.0f), juce::Justification::left, true);

    // The persistence sits in the lower-left corner. Where the correlation meter reaches so
    // far left that "ρ" would run into it (narrow components), it moves up one row, level
    // with the correlation value.
    const auto text = juce::String ((double) persistence, 2);
    const float clearOfMeter = correlationSymbolLeft (geo) - 3.0f;
    // The persistence text stays in the bottom row only if its right edge, 4 px plus its width,
    // ends at least 3 px left of "ρ".
    const float y = 4.0f + TextWidth::of (font, text) <= clearOfMeter ? h - 12.0f : correlationValueTop (h);
    g.setColour (withAlphaByte (Palette::caption, 97));
    g.drawText (text, juce::Rectangle<float> (4.0f, y, 30.0f, 9.0f), juce::Justification::left, true);
}

// Where "ρ" begins, left of the correlation track, right-justified in a 12 px box that ends
// 2 px before the track.
float VectorscopeDisplay::correlationSymbolLeft (const Geometry& geo)
{
    // The same left edge as the meter track; with cx 100 and rad 64.5, mx is 48.4, so "ρ" ends at
    // x 46, the right edge of its 12 px box.
    const float mx = geo.cx - 0.8f * geo.rad;
    return (float) ((int) mx - 2) - TextWidth::of (uiTypeface (7.5f), correlationSymbol());
}

float VectorscopeDisplay::correlationValueTop (float h) noexcept
{
    // The value row sits 10 px above the truncated top of the track: h = 150 puts the track at
    // 142.5 and the row at 132.
    return (float) ((int) (h - 7.5f) - 10);
}

juce::String VectorscopeDisplay::correlationSymbol()
{
    return juce::String (juce::CharPointer_UTF8 ("\xcf\x81"));
}

// Every point lies on or inside the circle of radius rad; a segment or dot drawn there
// reaches at most a few pixels beyond it.
juce::Rectangle<int> VectorscopeDisplay::inkArea (const Geometry& geo) const
{
    // 4 px of reach covers the 0.9 px lines and 1.1 px dot radius drawn at the circle's edge,
    // clipped to the component.
    const float reach = geo.rad + 4.0f;
    return juce::Rectangle<float> (geo.cx - reach, geo.cy - reach, 2.0f * reach, 2.0f * reach)
               .getSmallestIntegerContainer()
               .getIntersection (getLocalBounds());
}

void VectorscopeDisplay::drawGraticule (juce::Graphics& g, const Geometry& geo) const
{
    const float cx = geo.cx, cy = geo.cy, rad = geo.rad;
    // d is rad times cos 45°, so the diagonals end on the outer circle.
    const float d = 0.707f * rad;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF04130F), cx, cy,
                                             juce::Colour (0xFF010706), cx, cy + 1.3f * rad, true));
    g.fillRect (getLocalBounds().toFloat());

    g.setColour (Palette::accent.withAlpha (0.04f));
    const float discRadius = 1.02f * rad;
    g.fillEllipse (cx - discRadius, cy - discRadius, 2.0f * discRadius, 2.0f * discRadius);

    g.setColour (withAlphaByte (Palette::gridMinor, 230));
    for (const float scale : { 1.0f, 0.66f, 0.33f })
    {
        const float r = scale * rad;
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.6f);
    }

    g.setColour (withAlphaByte (Palette::gridMajor, 204));
    g.drawLine (cx, cy - rad, cx, cy + rad, 0.6f);
    g.drawLine (cx - rad, cy, cx + rad, cy, 0.6f);

    g.setColour (withAlphaByte (Palette::gridMinor, 153));
    // These diagonals are the left and right axes: pure left has mid = side > 0 and lies up and to
    // the right, hence "L" at cx + d.
    g.drawLine (cx - d, cy - d, cx + d, cy + d, 0.6f);
    g.drawLine (cx + d, cy - d, cx - d, cy + d, 0.6f);

    g.setFont (uiTypeface (8.0f));
    const auto centred = juce::Justification::centred;
    g.setColour (withAlphaByte (Palette::caption, 153));
    g.drawText ("M", textBox (cx - 8.0f, cy - rad - 11.0f, 16.0f, 10.0f), centred, true);
    g.drawText ("+S", textBox (cx + rad - 14.0f, cy - 12.0f, 24.0f, 10.0f), centred, true);
    g.setColour (withAlphaByte (Palette::accent, 140));
    g.drawText ("L", textBox (cx + d - 2.0f, cy - d - 14.0f, 14.0f, 10.0f), centred, true);
    g.drawText ("R", textBox (cx - d - 14.0f, cy - d - 14.0f, 14.0f, 10.0f), centred, true);
}

void VectorscopeDisplay::drawCorrelationMeter (juce::Graphics& g, const Geometry& geo, float h) const
{
    // The track spans 0.8 rad either side of the centre, 7.5 px above the bottom edge.
    const float mx = geo.cx - 0.8f * geo.rad;
    const float my = h - 7.5f;
    const float mw = 1.6f * geo.rad;
    const auto marker = markerColour();

    g.setColour (Palette::panel.darker (0.3f));
    g.fillRoundedRectangle (mx, my, mw, 2.5f, 1.0f);

    g.setColour (withAlphaByte (marker, 235));
    // Correlation -1..1 maps to the track's start..end; 0 puts the 3 px marker at its middle.
    g.fillRect (juce::Rectangle<float> (mx + (0.5f + 0.5f * correlation) * mw - 1.5f, my - 0.5f, 3.0f, 3.5f));

    g.setColour (withAlphaByte (Palette::gridMajor, 115));
    // A tick at the track's middle marks zero correlation.
    g.drawLine (mx + mw / 2.0f, my, mx + mw / 2.0f, my + 2.5f, 0.5f);

    // "ρ" stands level with the track, high enough that its tail clears the bottom edge.
    g.setFont (uiTypeface (7.5f));
    g.setColour (withAlphaByte (Palette::caption, 89));
    g.drawText (correlationSymbol(), juce::Rectangle<float> ((float) ((int) mx - 14), (float) ((int) my - 4), 12.0f, 9.0f),
                juce::Justification::right, true);
    g.setColour (withAlphaByte (marker, 178));
    // The value is centred over the track in the row that correlationValueTop gives, which paint
    // also uses when it lifts the persistence text.
    g.drawText (correlationText (correlation),
                juce::Rectangle<float> ((float) (int) mx, correlationValueTop (h), (float) (int) mw, 9.0f),
                juce::Justification::centred, true);
}
