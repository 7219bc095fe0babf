#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the standard widgets (text buttons, combo boxes, popup menus, rotary knobs) in the
// panel style. Everything else keeps LookAndFeel_V4's drawing and reads the colour ids set
// in the constructor.
class VornLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VornLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    // The base class's combo-box font, in a text area that reaches to just left of the arrow
    // (the base leaves 30 px for a button area this look never draws, which cut "-50 dB").
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    // Font height of a button's text: as wide as the button allows at 0.62 of the height per
    // character, at most 0.42 of the button's height, kept within 6 to 13 px. An empty text
    // counts as one character.
    static float buttonTextHeight (int numChars, float width, float height);

    // The knob's ring of dots; dot i is lit once the position reaches i / 14 (with a
    // 0.0001 margin, so a position a hair below still lights it).
    static constexpr int knobDotCount = 15;
    static bool isKnobDotLit (int dotIndex, float sliderPos);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornLookAndFeel)
};
