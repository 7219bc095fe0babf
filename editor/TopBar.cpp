/*
 * Paints the top strip: a background, a bottom outline, the title either plain or as a glitch, two
 * corner brackets, and the two images drawn slightly faded. Every paint derives the font height,
 * bracket arm and image rectangles from the current size, so nothing is cached between paints. The
 * glitch is drawn only while clipWarning is set, and it draws rng values in a fixed order. Any
 * mouse press forwards to onClick when one is set.
 */
#include "TopBar.h"

#include "BinaryData.h"
#include "Palette.h"
#include "processor/DspMath.h"

namespace
{
    const juce::String productTitle { "TAVRIK VQS" };
    constexpr float imageOpacity = 0.92f;

    // One uniform draw over 0 to n - 1; a range that collapses to nothing draws from 0..0,
    // so a bar painted with no height never hands the generator an empty range.
    int nextBelow (juce::Random& rng, int n)
    {
        return rng.nextInt (juce::jmax (1, n));
    }
}

TopBar::TopBar()
{
    setOpaque (true); // paint covers the whole area
    // ImageCache gives an invalid image when the data cannot be decoded, and drawImageAt then
    // skips it.
    rightImage = juce::ImageCache::getFromMemory (BinaryData::monogram_png, BinaryData::monogram_pngSize);
    leftImage = juce::ImageCache::getFromMemory (BinaryData::emblem_png, BinaryData::emblem_pngSize);
}

TopBar::~TopBar() = default;

void TopBar::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

int TopBar::bracketArmLength (int barWidth)
{
    // One arm pixel per 80 px of width, held to 4..8: a width of 400 gives 5, 200 gives 4, and
    // 1000 gives 8.
    return DspMath::clampTo (barWidth / 80, 4, 8);
}

juce::Rectangle<int> TopBar::imageArea (const juce::Image& image, int barWidth, int barHeight, bool atRightEnd)
{
    // For example, a 30 px bar gives an image 25.2 px high, so a 200 x 100 image is 50.4 wide; at
    // the left end it sits at x 14, y 2.4, and is truncated to {14, 2, 50, 25}.
    const auto ih = DspMath::clampTo (0.84f * (float) barHeight, 18.0f, 34.0f);
    // The jmax keeps a zero-height image from dividing by zero.
    const auto iw = (float) image.getWidth() / (float) juce::jmax (image.getHeight(), 1) * ih;
    const auto x = atRightEnd ? (float) barWidth - iw - 14.0f : 14.0f;
    const auto y = ((float) barHeight - ih) * 0.5f;
    return { (int) x, (int) y, (int) iw, (int) ih };
}

void TopBar::drawGlitchTitle (juce::Graphics& g, const juce::String& title, float w, float h)
{
    // The order of the seven draws is fixed: red dy, red dx, cyan dy, cyan dx, bar row,
    // bar height, title dx.
    const auto drawShifted = [&] (juce::Colour colour, float dx, float dy)
    {
        g.setColour (colour);
        g.drawText (title, juce::Rectangle<float> (dx, dy, w, h), juce::Justification::centred, true);
    };

    {
        // The red copy is offset by -2..1 px vertically and -3..3 px horizontally.
        const auto dy = (float) (nextBelow (rng, 4) - 2);
        const auto dx = (float) (nextBelow (rng, 7) - 3);
        drawShifted (juce::Colour (0x8CFF0033), dx, dy);
    }
    {
        // The cyan copy gets its own independent offsets over the same ranges.
        const auto dy = (float) (nextBelow (rng, 4) - 2);
        const auto dx = (float) (nextBelow (rng, 7) - 3);
        drawShifted (juce::Colour (0x8000FFCC), dx, dy);
    }
    {
        // A translucent bar sits at a random row from 0 to h - 1, 1 to 3 px high; a draw of 0 is
        // raised to 1.
        const auto row = nextBelow (rng, (int) h);
        g.setColour (juce::Colour (0x4000FFB2));
        const auto barHeight = juce::jmax (1, nextBelow (rng, 4));
        g.fillRect (0, row, (int) w, barHeight);
    }
    // The bright title is jittered -1..1 px horizontally and drawn last, so it lies over the
    // coloured copies and the bar.
    drawShifted (Palette::textBright, (float) (nextBelow (rng, 3) - 1), 0.0f);
}

void TopBar::drawImageAt (juce::Graphics& g, const juce::Image& image, bool atRightEnd)
{
    if (! image.isValid())
        return;

    const auto area = imageArea (image, getWidth(), getHeight(), atRightEnd);
    // Opacity is put back to 1 afterwards so that later drawing is not faded.
    g.setOpacity (imageOpacity);
    g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, 0, image.getWidth(), image.getHeight());
    g.setOpacity (1.0f);
}

void TopBar::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (barBackground);
    g.fillRect (0, 0, width, height);

    g.setColour (Palette::outline);
    g.drawLine (0.0f, h - 0.5f, w, h - 0.5f, 1.0f);

    g.setFont (uiTypeface (DspMath::clampTo (0.58f * h, 10.0f, 18.0f)));

    if (clipWarning)
    {
        drawGlitchTitle (g, productTitle, w, h);
    }
    else
    {
        g.setColour (Palette::textBright);
        g.drawText (productTitle, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
    }

    // Each bracket is an L 4 px in from its side: one arm runs along y 2 toward the centre, the
    // other runs down from the corner.
    const auto arm = (float) bracketArmLength (width);
    const auto drawCornerBracket = [&] (float x, float direction)
    {
        g.drawLine (x, 2.0f, x + direction * arm, 2.0f, 1.0f);
        g.drawLine (x, 2.0f, x, arm + 2.0f, 1.0f);
    };
    g.setColour (withAlphaByte (Palette::accent, 128));
    drawCornerBracket (4.0f, 1.0f);
    drawCornerBracket (w - 4.0f, -1.0f);

    // The images are drawn after the title, so where they overlap it they cover it.
    drawImageAt (g, rightImage, true);
    drawImageAt (g, leftImage, false);
}
