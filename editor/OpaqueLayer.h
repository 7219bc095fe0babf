#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A picture that changes only with a component's size (a panel, a grid, a scale), painted
// once and then copied on every paint.
//
// It is rendered at the pixel density of the window that shows it: at a display scale of
// 200 % a component of 100 x 50 gets a picture of 200 x 100 pixels, each copied onto one
// pixel of the window, so that its text and lines are as sharp as what is drawn live. When the
// scale changes (the window moves to another display, the host sets another content scale),
// the picture no longer fits and is rendered again.
class OpaqueLayer
{
public:
    // The density that the context draws at: physical pixels per logical pixel.
    static float scaleOf (juce::Graphics& g);

    // Paints the picture of a width x height component at the scale, into an ARGB image of
    // the physical size, as a paint into the window draws it, and returns an RGB copy: the
    // picture covers its whole area, so the copy holds the same pixels and is copied without
    // blending.
    static juce::Image renderImage (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint);

    // Draws an image made by renderImage at the scale over the component's area, its pixels
    // onto the window's one for one.
    static void drawImage (juce::Graphics& g, const juce::Image& image, float scale);

    // The same, limited to a rectangle of the component.
    static void drawImage (juce::Graphics& g, const juce::Image& image, float scale, juce::Rectangle<int> area);

    // Draws the picture of a width x height component into the context: from the copy when
    // it was rendered for this size at the context's scale; otherwise the painter draws it
    // itself, and a copy is rendered for the next paint.
    void paint (juce::Graphics& g, int width, int height, const std::function<void (juce::Graphics&)>& painter);

    // Whether the picture was rendered for this size at this scale.
    bool fits (int width, int height, float scale) const noexcept;

    void render (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint);
    void draw (juce::Graphics& g) const { drawImage (g, image, scale); }
    void clear() { image = {}; }

    const juce::Image& getImage() const noexcept { return image; }

private:
    juce::Image image;
    int width = 0, height = 0;
    float scale = 1.0f;
};
