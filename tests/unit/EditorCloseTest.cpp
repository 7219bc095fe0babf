#include "editor/VornEditor.h"
#include "processor/ModuleType.h"
#include "processor/VornAudioProcessor.h"
#include "support/EditorOnScreen.h"

#include <gtest/gtest.h>

// The host may close the editor while a mouse button is still held on a display (a shortcut,
// a track switch, a project load): the release then never arrives.
namespace
{
    // Plays blocks of white noise through the processor; true when every output sample equals
    // its input.
    bool passesNoiseThrough (VornAudioProcessor& processor)
    {
        juce::Random random (24);
        juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
            buffer.makeCopyOf (input);
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    if (buffer.getSample (ch, i) != input.getSample (ch, i))
                        return false;
        }
        return true;
    }
}

// A press held on a display that auditions a band (or listens to the transients) ends when the
// editor goes, as a release would: the output is the input again from the next block on, and a
// reopened editor starts with no audition.
TEST (EditorClose, AHeldAuditionEndsWithTheEditor)
{
    struct Case { const char* name; int module; };
    const Case cases[] = { { "spectrum", ModuleType::spectrum }, { "correlator", ModuleType::multibandCorrelator },
                           { "panorama", ModuleType::panorama }, { "transient", ModuleType::transient } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorOnScreen screen;
        auto& processor = screen.processor;
        processor.prepareToPlay (48000.0, 512);
        screen.editor->onSlotMenuResult (4, c.module + 1); // the wide lower slot
        const auto point = screen.editor->componentForModule (c.module)->getBounds().getCentre();

        screen.leftPress (point);
        EditorOnScreen::runMessageLoop();
        ASSERT_TRUE (processor.auditionBand.load() >= 0 || processor.transientListen.load()) << "the press took";
        ASSERT_FALSE (passesNoiseThrough (processor)) << "the output is the audition while the press is held";

        screen.editor.reset(); // closed with the button still down
        EditorOnScreen::runMessageLoop();

        EXPECT_EQ (processor.auditionBand.load(), -1);
        EXPECT_FALSE (processor.transientListen.load());
        EXPECT_TRUE (passesNoiseThrough (processor));

        VornEditor reopened (processor);
        EditorOnScreen::runMessageLoop();
        EXPECT_EQ (processor.auditionBand.load(), -1);
        EXPECT_FALSE (processor.transientListen.load());
    }
}
