#include "editor/VornEditor.h"
#include "processor/ModuleType.h"
#include "processor/VornAudioProcessor.h"
#include "support/EditorTestAccess.h"
#include "support/ProcessorDriver.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

// Every text of the editor readable at the sizes the window allows: rendered whole with audio
// playing, and with the about overlay shown, no text reaches past its component, is shortened
// or cut, or runs into another text.
namespace
{
    using Slots = std::array<int, 6>;

    // A new processor's assignment, and one that shows the two modules it leaves out.
    const Slots defaultSlots { ModuleType::vectorscope, ModuleType::oscilloscope, ModuleType::panorama,
                               ModuleType::loudness, ModuleType::spectrum, ModuleType::vuMeter };
    const Slots otherSlots { ModuleType::multibandCorrelator, ModuleType::oscilloscope, ModuleType::transient,
                             ModuleType::loudness, ModuleType::spectrum, ModuleType::vuMeter };

    const juce::Point<int> editorSizes[] = { { 600, 400 }, { 1100, 620 }, { 2400, 1400 } };

    // Two tones a decade apart with noise bursts every half second, the right channel a
    // quieter mix: every display has something to show.
    void music (long long n, float& left, float& right)
    {
        const double t = (double) n / 48000.0;
        const double twoPi = juce::MathConstants<double>::twoPi;
        const float tone = (float) (0.3 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * 3300.0 * t));
        const bool burst = std::fmod (t, 0.5) < 0.05;
        const float noise = burst ? 0.4f * (float) std::sin (twoPi * 7919.0 * t * t) : 0.0f;
        left = tone + noise;
        right = 0.8f * tone - noise;
    }

    // The editor at a size, after some seconds of audio with every timer ticked once per 16 ms
    // as the message loop would.
    struct PlayingEditor
    {
        VornAudioProcessor processor;
        std::unique_ptr<VornEditor> editor;

        PlayingEditor (juce::Point<int> size, const Slots& slots, double seconds = 4.0)
        {
            processor.prepareToPlay (48000.0, 480);
            processor.editorW = size.x;
            processor.editorH = size.y;
            for (size_t i = 0; i < slots.size(); ++i)
                processor.slots[i] = slots[i];
            editor = std::make_unique<VornEditor> (processor);

            ProcessorDriver driver { processor, 480 };
            for (int tick = 0; tick < (int) (seconds * 60.0); ++tick)
            {
                driver.run (800, music);
                EditorTestAccess::tick (*editor);
                for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
                    if (auto* timer = dynamic_cast<juce::Timer*> (editor->componentForModule (module)))
                        timer->timerCallback();
            }
        }
    };

    // The name of the child that drew a text: the visible one whose bounds hold the text's clip.
    juce::String ownerOf (VornEditor& editor, const TextRecorder::DrawnText& text)
    {
        const char* moduleNames[] = { "", "vectorscope", "oscilloscope", "transient", "loudness panel", "VU meter",
                                      "spectrum", "multiband correlator", "panorama" };
        for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
            if (auto* c = editor.componentForModule (module); c->isVisible() && c->getBounds().contains (text.clip))
                return moduleNames[module];
        if (EditorTestAccess::topBar (editor).getBounds().contains (text.clip))
            return "top bar";
        if (EditorTestAccess::controlsBar (editor).getBounds().contains (text.clip))
            return "controls bar";
        return "editor";
    }

    // What is wrong with the texts of a recording, one line per fault, each naming the child
    // that drew the text. A text's box is its ink, as drawn: it must lie inside the component
    // (whatever the layout box around it), be whole (no ellipsis) and meet no other text's.
    juce::StringArray textFaults (const TextRecorder::Recording& recording,
                                  const std::function<juce::String (const TextRecorder::DrawnText&)>& owner)
    {
        using TextRecorder::Recording;
        juce::StringArray faults;
        for (const auto& t : recording.texts)
        {
            if (t.isCut())
                faults.add (owner (t) + ": ink reaches past its component's edge: " + Recording::describe (t));
            if (t.text.contains ("..."))
                faults.add (owner (t) + ": shortened: " + Recording::describe (t));
        }
        for (const auto& [a, b] : recording.overlappingPairs())
            faults.add (owner (*a) + " / " + owner (*b) + ": texts overlap: " + Recording::describe (*a) + " and "
                        + Recording::describe (*b));
        return faults;
    }

    juce::String sizeName (juce::Point<int> size) { return juce::String (size.x) + " x " + juce::String (size.y); }

    // A pixel of the accent colour's drawing on the overlay's dark plate: green, almost no red
    // (bright text carries red as well).
    bool isAccentInk (juce::Colour c) { return c.getGreen() > 70 && c.getRed() * 4 < c.getGreen(); }

    // The calibration stamp's outline as the pixels show it: from "CALIBRATED" outwards along
    // its middle row to the first accent pixel on either side, then up and down a column just
    // inside the left edge (clear of the stamp's texts and rings).
    juce::Rectangle<int> stampOutlineIn (const TextRecorder::Recording& recording)
    {
        const auto* calibrated = recording.find ("CALIBRATED");
        if (calibrated == nullptr)
            return {};
        const auto& image = recording.image;
        const int row = juce::roundToInt (calibrated->ink.getCentreY());
        auto scan = [&image] (int x, int y, int dx, int dy)
        {
            while (x > 0 && y > 0 && x < image.getWidth() - 1 && y < image.getHeight() - 1 && ! isAccentInk (image.getPixelAt (x, y)))
                x += dx, y += dy;
            return juce::Point<int> (x, y);
        };
        const int left = scan ((int) calibrated->ink.getX() - 2, row, -1, 0).x;
        const int right = scan ((int) calibrated->ink.getRight() + 2, row, 1, 0).x;
        const int top = scan (left + 3, row, 0, -1).y;
        const int bottom = scan (left + 3, row, 0, 1).y;
        return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }
}

TEST (EditorTextLayout, EveryTextOfThePlayingEditorIsWholeAndApart)
{
    for (const auto& slots : { defaultSlots, otherSlots })
        for (const auto size : editorSizes)
        {
            PlayingEditor playing (size, slots);
            auto& editor = *playing.editor;
            const auto recording = TextRecorder::record (editor);
            SCOPED_TRACE (sizeName (size) + (slots == defaultSlots ? ", default slots" : ", transient and correlator shown"));

            const auto faults = textFaults (recording, [&editor] (const auto& t) { return ownerOf (editor, t); });
            EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
            EXPECT_GT (recording.texts.size(), 40u) << recording.describe();
        }
}

TEST (EditorTextLayout, EveryTextOfTheAboutOverlayIsWholeAndApart)
{
    for (const auto size : editorSizes)
    {
        PlayingEditor playing (size, defaultSlots, 0.5);
        auto& about = EditorTestAccess::about (*playing.editor);
        playing.editor->toggleAbout(); // shown, its title still (the flicker starts at the third tick)
        ASSERT_TRUE (about.isVisible());
        ASSERT_EQ (about.getBounds(), playing.editor->getLocalBounds());

        const auto recording = TextRecorder::record (about);
        SCOPED_TRACE (sizeName (size));
        const auto faults = textFaults (recording, [] (const auto&) { return juce::String ("about overlay"); });
        EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");

        // The stamp is drawn after the tagline, and the corner screws before it: neither may
        // meet it.
        const auto stamp = stampOutlineIn (recording);
        const auto* tagline = recording.findContaining ("Engineered for critical listening");
        ASSERT_NE (tagline, nullptr);
        EXPECT_GT (stamp.getWidth(), 140) << stamp.toString();
        EXPECT_FALSE (tagline->ink.intersects (stamp.toFloat().expanded (1.0f)))
            << "tagline " << tagline->ink.toString() << " stamp " << stamp.toString();
        const auto screwRadius = juce::jlimit (3.5f, 6.0f, 0.009f * (float) size.x);
        const auto screw = juce::Rectangle<float> (2.0f * screwRadius, 2.0f * screwRadius)
                               .withCentre ({ (float) size.x - 11.0f, (float) size.y - 11.0f });
        EXPECT_FALSE (screw.intersects (stamp.toFloat().expanded (1.0f))) << "screw " << screw.toString() << " stamp " << stamp.toString();

        for (auto* text : { "TAVRIK VQS", "OPERATING NOTES", "MODULE SPECIFICATION", "CALIBRATED",
                            "Designed by Pellacor. Engineered for critical listening.", "Every frequency is a decision.",
                            "Click a VU Meter clip LED to clear it", "pellacor.example" })
            EXPECT_NE (recording.find (text), nullptr) << text << "\n" << recording.describe();
    }
}

// A text that strikes through a heading need not reach past the heading's ink box on either
// side; the pixels show it: on the rows of "OPERATING NOTES", nothing but the heading is lit.
TEST (EditorTextLayout, NothingRunsThroughTheOperatingNotesHeading)
{
    for (const auto size : editorSizes)
    {
        AboutOverlay about;
        about.setBounds (0, 0, size.x, size.y);
        about.setVisible (true);
        const auto recording = TextRecorder::record (about);
        const auto* heading = recording.find ("OPERATING NOTES");
        ASSERT_NE (heading, nullptr) << recording.describe();

        const auto rows = heading->ink.getSmallestIntegerContainer();
        int litOutside = 0;
        for (int y = rows.getY(); y < rows.getBottom(); ++y)
            for (int x = 0; x < size.x; ++x)
                if ((x < rows.getX() - 1 || x > rows.getRight()) && recording.image.getPixelAt (x, y).getBrightness() > 0.3f)
                    ++litOutside;
        EXPECT_EQ (litOutside, 0) << sizeName (size) << ": heading rows " << rows.toString();
    }
}

// Between the three sizes too: the overlay's texts stay whole and apart over the window range.
TEST (EditorTextLayout, AboutOverlayTextsAcrossTheWindowRange)
{
    for (int w : { 600, 750, 900, 1100, 1600, 2400 })
        for (int h : { 400, 430, 460, 500, 560, 620, 800, 1000, 1400 })
        {
            AboutOverlay about;
            about.setBounds (0, 0, w, h);
            about.setVisible (true);
            const auto faults = textFaults (TextRecorder::record (about), [] (const auto&) { return juce::String ("about overlay"); });
            EXPECT_TRUE (faults.isEmpty()) << w << " x " << h << "\n" << faults.joinIntoString ("\n");
        }
}
