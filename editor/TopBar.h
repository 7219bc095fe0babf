#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The strip across the top of the editor: the product title between two corner brackets,
// the emblem at the left end and the monogram at the right. While `clipWarning` is set the
// title is drawn as a jittering glitch, re-randomised on every paint; the owner writes the
// flag and repaints the bar itself.
class TopBar : public juce::Component
{
public:
    TopBar();
    ~TopBar() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The area an image of this size takes at one end of a bar of the given size: as high
    // as 0.84 of the bar (18 to 34 px), as wide as its aspect ratio says, 14 px in from
    // the end, centred vertically; truncated to whole pixels.
    static juce::Rectangle<int> imageArea (const juce::Image& image, int barWidth, int barHeight, bool atRightEnd);

    // Arm length of the corner brackets for a bar width.
    static int bracketArmLength (int barWidth);

    // Called on every mouse press on the bar, whatever the button or modifiers.
    std::function<void()> onClick;

    // Written by the owner: true draws the title as a glitch.
    bool clipWarning = false;

    // Source of the glitch offsets; advances only while the glitch is drawn (seven values
    // per paint).
    juce::Random rng;

    juce::Image rightImage;
    juce::Image leftImage;

private:
    void drawGlitchTitle (juce::Graphics& g, const juce::String& title, float w, float h);
    void drawImageAt (juce::Graphics& g, const juce::Image& image, bool atRightEnd);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
