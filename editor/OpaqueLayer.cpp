/*
 * Caches a component's size-dependent picture as an image rendered at the window's physical pixel
 * density, then copies that image on later paints. paint asks fits whether the stored width,
 * height and scale match the request. On a match, draw copies the image. Otherwise the painter
 * draws live and render stores a fresh image with its size and scale. renderImage draws into a
 * cleared ARGB image under a scale transform, and drawImage undoes that scale so image pixels meet
 * window pixels one for one.
 */
#include "OpaqueLayer.h"

#include <cmath>

namespace
{
    // Physical pixels that cover a logical extent at the scale.
    int physicalPixels (int logical, float scale)
    {
        // Rounds up so that a fractional extent still gets a covering pixel, and the small
        // tolerance keeps float error just above a whole number from adding one: 100 at 1.25 gives
        // 125. The result is at least 1, so a zero-sized component still yields a valid image.
        return juce::jmax (1, (int) std::ceil ((float) logical * scale - 0.001f));
    }
}

float OpaqueLayer::scaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

juce::Image OpaqueLayer::renderImage (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, physicalPixels (width, scale), physicalPixels (height, scale), true);
    {
        juce::Graphics g (image);
        if (scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
    }
    // The inner scope ends the Graphics before the conversion, so all of its drawing is in the
    // image when it is copied.
    return image.convertedToFormat (juce::Image::RGB);
}

void OpaqueLayer::drawImage (juce::Graphics& g, const juce::Image& image, float scale)
{
    if (scale == 1.0f)
    {
        g.drawImageAt (image, 0, 0);
        return;
    }

    // Scaled back by the inverse of the context's own scale, the image lands on the window's
    // pixels one for one: a plain copy, at the nearest whole pixel where the component's
    // origin falls between two.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The transform undoes the scale the context already applies, and low-quality resampling makes
    // the copy take the nearest pixel instead of blurring it.
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}

void OpaqueLayer::drawImage (juce::Graphics& g, const juce::Image& image, float scale, juce::Rectangle<int> area)
{
    if (scale == 1.0f)
    {
        g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     area.getX(), area.getY(), area.getWidth(), area.getHeight());
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    // Only the clip changes: the whole image is still placed at the component's origin, so the
    // area's pixels come from the same place in the image.
    g.reduceClipRegion (area);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}

void OpaqueLayer::paint (juce::Graphics& g, int w, int h, const std::function<void (juce::Graphics&)>& painter)
{
    const auto s = scaleOf (g);
    if (fits (w, h, s))
    {
        draw (g);
        return;
    }

    // The live paint comes first so this frame shows at once; the cache is built afterwards, so
    // the first paint at a new size or scale draws the picture twice.
    painter (g);
    render (w, h, s, painter);
}

bool OpaqueLayer::fits (int w, int h, float s) const noexcept
{
    // The scale is compared exactly, so any change in the context's reported factor forces a new
    // render.
    return image.isValid() && width == w && height == h && scale == s;
}

void OpaqueLayer::render (int w, int h, float s, const std::function<void (juce::Graphics&)>& paint)
{
    image = renderImage (w, h, s, paint);
    width = w;
    height = h;
    scale = s;
}
