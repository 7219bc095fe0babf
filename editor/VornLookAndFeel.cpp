/*
 * Paints JUCE's standard widgets in the panel style. The constructor sets colour ids once, and
 * each draw override then works only from the component's size, its toggle or pressed state and
 * Palette colours, so nothing is shared between calls. buttonTextHeight and isKnobDotLit are the
 * static rules that drawButtonText and drawRotarySlider apply, kept apart so they can be checked
 * on their own.
 */
#include "VornLookAndFeel.h"

#include "Palette.h"
#include "processor/DspMath.h"

#include <cmath>

namespace
{
    constexpr float buttonCorner = 4.0f;
    constexpr float comboCorner = 3.0f;

    // The angle runs clockwise from straight up, because screen y grows downward: angle 0 gives a
    // point above the centre and pi / 2 one to its right, which is how JUCE measures rotary
    // angles.
    juce::Point<float> pointAlong (float cx, float cy, float angle, float distance)
    {
        return { cx + distance * std::sin (angle), cy - distance * std::cos (angle) };
    }

    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }
}

// The draw overrides below take their colours straight from Palette, so these ids matter where
// LookAndFeel_V4 still draws, such as popup menu items, labels and the combo box's text.
VornLookAndFeel::VornLookAndFeel()
{
    setColour (juce::Label::textColourId, Palette::textBright);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::textColourId, Palette::caption);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::arrowColourId, Palette::caption);
    setColour (juce::PopupMenu::backgroundColourId, barBackground);
    setColour (juce::PopupMenu::textColourId, Palette::caption);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::accent);
    setColour (juce::TextButton::buttonColourId, Palette::panel);
    setColour (juce::TextButton::textColourOffId, Palette::caption);
    setColour (juce::TextButton::textColourOnId, Palette::accent);
}

// The fill comes from Palette::panel whatever backgroundColour the button passes in.
void VornLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool isHighlighted, bool isDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto base = isHighlighted ? Palette::panel.brighter (0.12f) : Palette::panel;
    // Inset by 1 px on each side and clamped to zero, so a button narrower than 2 px draws nothing
    // rather than a negative rectangle.
    const juce::Rectangle<float> body (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

    g.setColour (withAlphaByte (Palette::black, 128));
    // The shadow is the body shifted down by 1.5 px, or 0.5 px while pressed, so a pressed button
    // looks sunk into the panel.
    g.fillRoundedRectangle (1.0f, 1.0f + (isDown ? 0.5f : 1.5f), body.getWidth(), body.getHeight(), buttonCorner);

    // Pressing turns the shading around, putting the dark end at the top.
    const auto top = isDown ? base.darker (0.55f) : base.brighter (0.22f);
    const auto bottom = isDown ? base.darker (0.2f) : base.darker (0.28f);
    g.setGradientFill (juce::ColourGradient (top, 1.0f, 1.0f, bottom, 1.0f, body.getHeight() + 1.0f, false));
    g.fillRoundedRectangle (body, buttonCorner);

    if (! isDown)
    {
        g.setColour (withAlphaByte (Palette::white, 23));
        g.fillRoundedRectangle (1.0f, 1.0f, body.getWidth(), juce::jmax (0.42f * body.getHeight(), 0.0f), buttonCorner);
    }

    const bool on = button.getToggleState();
    g.setColour (on ? withAlphaByte (Palette::accent, 217) : Palette::outline);
    // Drawn 0.5 px inside the body and 1 px smaller, so the stroke stays within it. The stroke is
    // thicker and in the accent colour while the button is toggled on.
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (body.getWidth() - 1.0f, 0.0f), juce::jmax (body.getHeight() - 1.0f, 0.0f),
                            buttonCorner, on ? 1.2f : 0.8f);
}

float VornLookAndFeel::buttonTextHeight (int numChars, float width, float height)
{
    // Example: "OFF" on a 40 x 24 button gives 40 / (3 * 0.62) = 21.5 by width against 0.42 * 24 =
    // 10.08 by height, so the height is 10.08. Ten characters on the same button give 6.45.
    const auto perCharacter = width / ((float) juce::jmax (numChars, 1) * 0.62f);
    return DspMath::clampTo (juce::jmin (perCharacter, 0.42f * height), 6.0f, 13.0f);
}

void VornLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto text = button.getButtonText();

    g.setColour (button.getToggleState() ? Palette::accent : Palette::caption);
    g.setFont (uiTypeface (buttonTextHeight (text.length(), w, h)));
    // The text drops 1 px while pressed, which follows the shadow. The final true lets drawText
    // shorten text that does not fit with an ellipsis.
    g.drawText (text, juce::Rectangle<float> (0.0f, isDown ? 1.0f : 0.0f, w, h), juce::Justification::centred, true);
}

void VornLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;
    g.setColour (barBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, comboCorner);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, comboCorner, 1.0f);
}

void VornLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, comboCorner);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), comboCorner, 1.0f);

    juce::Path arrow;
    // A downward triangle 6 px wide and 6 px tall, centred vertically, between 14 and 8 px from
    // the right edge.
    arrow.addTriangle (w - 14.0f, 0.5f * h - 3.0f, w - 8.0f, 0.5f * h - 3.0f, w - 11.0f, 0.5f * h + 3.0f);
    g.setColour (Palette::caption);
    g.fillPath (arrow);
}

bool VornLookAndFeel::isKnobDotLit (int dotIndex, float sliderPos)
{
    // Example with 15 dots: dot 7 lights from position 0.5. Dot 0 is lit at position 0, so the
    // first dot always shows.
    return sliderPos + 0.0001f >= (float) dotIndex / (float) (knobDotCount - 1);
}

void VornLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // Leaves a 3 px margin on every side. The knob body takes 0.74 of the radius so that the dot
    // ring at 0.96 fits outside it. Example: a 60 x 60 area gives radius 27, body 19.98, ring
    // 25.92 and dot radius 2.3.
    const auto bw = (float) juce::jmax (width - 6, 0);
    const auto bh = (float) juce::jmax (height - 6, 0);
    const auto radius = juce::jmin (bw, bh) * 0.5f;
    const auto cx = (float) x + 3.0f + 0.5f * bw;
    const auto cy = (float) y + 3.0f + 0.5f * bh;
    const auto sweep = rotaryEndAngle - rotaryStartAngle;
    const auto angle = rotaryStartAngle + sliderPos * sweep;
    const auto k = 0.74f * radius;

    g.setColour (withAlphaByte (Palette::black, 140));
    g.fillEllipse (cx - k, cy - k + 2.0f, 2.0f * k, 2.0f * k);

    g.setGradientFill (juce::ColourGradient (Palette::panel.brighter (0.42f), cx, cy - k,
                                             Palette::panel.darker (0.45f), cx, cy + k, false));
    g.fillEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k);

    g.setColour (withAlphaByte (Palette::white, 26));
    g.fillEllipse (cx - 0.72f * k, cy - 0.86f * k, 1.44f * k, 0.82f * k);

    g.setColour (Palette::outline);
    g.drawEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k, 1.0f);

    g.setColour (withAlphaByte (Palette::textBright, 217));
    g.drawLine (juce::Line<float> (pointAlong (cx, cy, angle, 0.22f * k), pointAlong (cx, cy, angle, 0.62f * k)), 1.8f);

    const auto ringRadius = 0.96f * radius;
    const auto dotRadius = juce::jmax (0.085f * radius, 1.0f);

    for (int i = 0; i < knobDotCount; ++i)
    {
        // Dot i sits at i / 14 of the sweep, so the first and last dots fall exactly on the start
        // and end angles.
        const auto dotAngle = rotaryStartAngle + ((float) i / (float) (knobDotCount - 1)) * sweep;
        const auto centre = pointAlong (cx, cy, dotAngle, ringRadius);

        if (isKnobDotLit (i, sliderPos))
        {
            g.setColour (withAlphaByte (Palette::accent, 76));
            // A lit dot has a faint halo of twice its radius drawn under it.
            fillCircle (g, centre, 2.0f * dotRadius);
            g.setColour (Palette::accent);
            fillCircle (g, centre, dotRadius);
        }
        else
        {
            g.setColour (Palette::panel.darker (0.65f));
            fillCircle (g, centre, dotRadius);
            g.setColour (withAlphaByte (Palette::outline, 140));
            g.drawEllipse (centre.x - dotRadius, centre.y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius, 0.6f);
        }
    }
}

void VornLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The arrow starts 14 px from the right edge; the text area ends 2 px before it.
    label.setBounds (1, 1, juce::jmax (0, box.getWidth() - 17), juce::jmax (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
}
