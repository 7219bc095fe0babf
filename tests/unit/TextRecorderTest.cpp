/*
 * Checks the recorder that the layout tests read drawn texts through, using a one-text component
 * and a two-text component. Each test paints a component with TextRecorder::record and then
 * inspects the returned texts: their characters, ink and box rectangles, whether they are cut, and
 * the recorded image. The first test reuses one TextBox and changes its box, justification and
 * bounds between recordings, so the order of those steps decides each result.
 */
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

namespace
{
    // Draws one text into a box of its own, as the displays do.
    struct TextBox : juce::Component
    {
        // Text, box, justification and font height go straight to drawText, so each test sets the
        // layout by changing these fields before recording.
        juce::String text;
        juce::Rectangle<int> box;
        juce::Justification justification = juce::Justification::centred;
        float fontHeight = 12.0f;

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white);
            g.setFont (fontHeight);
            // The last argument lets drawText shorten the text with an ellipsis when it does not
            // fit the box, which the narrow case depends on.
            g.drawText (text, box, justification, true);
        }
    };
}

// The recorder is what the layout tests read texts through: it must give back the characters,
// see ellipses and cuts, and place the ink where the pixels are.
TEST (TextRecorder, ReadsBackTextInkAndCuts)
{
    TextBox c;
    c.setBounds (0, 0, 80, 30);
    c.text = "-10.1 dB";
    c.box = { 0, 0, 80, 30 };

    auto whole = TextRecorder::record (c);
    ASSERT_EQ (whole.texts.size(), 1u) << whole.describe();
    EXPECT_EQ (whole.texts[0].text, "-10.1 dB");
    EXPECT_FALSE (whole.texts[0].isCut());
    // The ink box holds every lit pixel.
    const auto ink = whole.texts[0].ink.getSmallestIntegerContainer().expanded (1);
    for (int y = 0; y < whole.image.getHeight(); ++y)
        for (int x = 0; x < whole.image.getWidth(); ++x)
            if (whole.image.getPixelAt (x, y).getAlpha() > 0)
                ASSERT_TRUE (ink.contains (x, y)) << x << "," << y;

    // A 22 px box is too narrow for the eight characters, so the recorded text must differ from
    // the input and hold two dots or the escaped UTF-8 sequence.
    c.box = { 0, 0, 22, 30 };
    auto narrow = TextRecorder::record (c);
    ASSERT_EQ (narrow.texts.size(), 1u) << narrow.describe();
    EXPECT_NE (narrow.texts[0].text, "-10.1 dB");
    EXPECT_TRUE (narrow.texts[0].text.contains ("..") || narrow.texts[0].text.contains (juce::CharPointer_UTF8 ("\xe2\x80\xa6")))
        << narrow.describe();

    // The box starts at x 40 and is 80 wide, but the component is only 70 wide, so the
    // left-justified text runs past the component's right edge and must be reported as cut, with a
    // box that does not fit.
    c.box = { 40, 0, 80, 30 };
    c.justification = juce::Justification::centredLeft;
    c.setBounds (0, 0, 70, 30);
    auto cut = TextRecorder::record (c);
    ASSERT_EQ (cut.texts.size(), 1u) << cut.describe();
    EXPECT_TRUE (cut.texts[0].isCut());
    EXPECT_FALSE (cut.texts[0].boxFits());
    EXPECT_TRUE (whole.texts[0].boxFits());
    // The recorded box is the rectangle passed to drawText, here the full 80 x 30.
    EXPECT_EQ (whole.texts[0].box, juce::Rectangle<int> (0, 0, 80, 30));
}

TEST (TextRecorder, SeparateTextsAndTheirOverlap)
{
    struct TwoTexts : juce::Component
    {
        int gap = 0;
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white);
            g.setFont (14.0f);
            // The first box spans x 0 to 40 and the second starts at x 20 plus gap, so with no gap
            // the two boxes share x 20 to 40.
            g.drawText ("LUFS", 0, 0, 40, 20, juce::Justification::centredLeft);
            g.drawText ("-23.0", 20 + gap, 0, 50, 20, juce::Justification::centredLeft);
        }
    } c;
    c.setBounds (0, 0, 120, 20);

    auto close = TextRecorder::record (c);
    ASSERT_NE (close.find ("LUFS"), nullptr) << close.describe();
    ASSERT_NE (close.find ("-23.0"), nullptr) << close.describe();
    // Exactly one pair is expected, since only two texts are drawn.
    EXPECT_EQ (close.overlappingPairs().size(), 1u);

    // With a gap of 40 the second box starts at x 60, past the first box's end at 40, so no pair
    // may overlap.
    c.gap = 40;
    auto apart = TextRecorder::record (c);
    EXPECT_TRUE (apart.overlappingPairs().empty()) << apart.describe();
}
