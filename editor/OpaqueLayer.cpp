#include "OpaqueLayer.h"

juce::Image OpaqueLayer::render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    {
        juce::Graphics g (image);
        paint (g);
    }
    return image.convertedToFormat (juce::Image::RGB);
}
