#include "displays/LoudnessPanel.h"
#include "displays/MultipanoramaDisplay.h"
#include "displays/TransientDisplay.h"
#include "displays/VectorscopeDisplay.h"
#include "displays/VuMeterVorn.h"
#include "editor/VornLookAndFeel.h"
#include "support/ProcessorDriver.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

// Every text of the VU meter, loudness panel, transient display, vectorscope and panorama, each
// painted alone at every slot size the editor gives (600 x 400, 1100 x 620 and 2400 x 1400)
// with audio running: each reading is drawn whole, inside the frame, and clear of every other.
namespace
{
    struct SlotSize
    {
        const char* where;
        int width, height;
    };

    const SlotSize slotSizes[] = {
        { "600x400 slot 1", 114, 140 },   { "600x400 slot 2", 133, 140 },    { "600x400 slot 3", 201, 140 },
        { "600x400 slot 4", 88, 140 },    { "600x400 slot 5", 482, 122 },    { "600x400 slot 6", 78, 122 },
        { "1100x620 slot 1", 210, 210 },  { "1100x620 slot 2", 286, 210 },   { "1100x620 slot 3", 430, 210 },
        { "1100x620 slot 4", 110, 210 },  { "1100x620 slot 5", 961, 243 },   { "1100x620 slot 6", 99, 243 },
        { "2400x1400 slot 1", 300, 300 }, { "2400x1400 slot 2", 762, 300 },  { "2400x1400 slot 3", 1144, 300 },
        { "2400x1400 slot 4", 130, 300 }, { "2400x1400 slot 5", 2240, 928 }, { "2400x1400 slot 6", 120, 928 },
    };

    // The five displays on one processor that runs a stereo programme: a loud left channel
    // (peaks near -4 dBFS, RMS near -10), a quieter right one, tones panned apart and a little
    // uncorrelated noise, so that every read-out shows a value of its usual length.
    struct Modules
    {
        VornAudioProcessor processor;
        ProcessorDriver driver { processor, 441 };
        VornLookAndFeel lookAndFeel;
        VuMeterVorn vu { processor };
        LoudnessPanel loudness { processor };
        TransientDisplay transient { processor };
        VectorscopeDisplay vectorscope { processor };
        MultipanoramaDisplay panorama { processor };
        std::minstd_rand random { 7 };
        int block = 0;

        Modules()
        {
            processor.prepareToPlay (44100.0, 441);
            for (auto* c : all())
                c->setLookAndFeel (&lookAndFeel);
        }

        ~Modules()
        {
            for (auto* c : all())
                c->setLookAndFeel (nullptr);
        }

        std::vector<juce::Component*> all() { return { &vu, &loudness, &transient, &vectorscope, &panorama }; }

        // Plays 10 ms blocks, ticking each display as its timer would (16, 33 and 50 ms).
        void play (int blocks)
        {
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            const double twoPi = juce::MathConstants<double>::twoPi;

            for (int i = 0; i < blocks; ++i, ++block)
            {
                driver.run (441, [&] (long long n, float& l, float& r)
                {
                    const double t = (double) n / 44100.0;
                    const float low = 0.25f * (float) std::sin (twoPi * 60.0 * t);
                    l = low + 0.35f * (float) std::sin (twoPi * 1000.0 * t) + 0.02f * noise (random);
                    r = 0.3f * low + 0.02f * (float) std::sin (twoPi * 6000.0 * t) + 0.02f * noise (random);
                });

                if (block % 2 == 0) { vu.update(); loudness.update(); }
                if (block % 3 == 0) { transient.refresh(); vectorscope.refresh(); }
                if (block % 5 == 0) panorama.timerCallback();
            }
        }
    };

    struct Module
    {
        const char* name;
        std::function<juce::Component& (Modules&)> component;
        // The readings that must appear whole, as the display formats them.
        std::function<juce::StringArray (Modules&)> readings;
    };

    const Module allModules[] = {
        { "VU meter", [] (Modules& m) -> juce::Component& { return m.vu; },
          [] (Modules& m) { return juce::StringArray { "L", "R", "RMS", VuMeterVorn::formatPeak (m.vu.slowPeakL, m.vu.clipL > 0),
                                                       VuMeterVorn::formatPeak (m.vu.slowPeakR, m.vu.clipR > 0),
                                                       VuMeterVorn::formatLevel (m.vu.slowRmsL), VuMeterVorn::formatLevel (m.vu.slowRmsR) }; } },
        { "loudness panel", [] (Modules& m) -> juce::Component& { return m.loudness; },
          [] (Modules& m) { return juce::StringArray { "LOUDNESS", "INTEGRATED", LoudnessPanel::formatLufs (m.loudness.integratedDisplay), "LUFS",
                                                       "M", LoudnessPanel::formatLufs (m.loudness.momentarySmoothed) + " LUFS",
                                                       "S", LoudnessPanel::formatLufs (m.loudness.shortTermSmoothed) + " LUFS",
                                                       "LRA", "TP L", LoudnessPanel::formatLufs (m.loudness.truePeakL) + " dB",
                                                       "TP R", LoudnessPanel::formatLufs (m.loudness.truePeakR) + " dB" }; } },
        { "transient display", [] (Modules& m) -> juce::Component& { return m.transient; },
          [] (Modules&) { return juce::StringArray { "TRANSIENT", "click = listen", "0", "-12", "-24", "-36", "-48" }; } },
        { "vectorscope", [] (Modules& m) -> juce::Component& { return m.vectorscope; },
          [] (Modules& m) { return juce::StringArray { "VECTOR", "LINE", "M", "+S", "L", "R", juce::String (juce::CharPointer_UTF8 ("\xcf\x81")),
                                                       VectorscopeDisplay::correlationText (m.vectorscope.getCorrelation()),
                                                       juce::String ((double) m.vectorscope.getPersistence(), 2) }; } },
        { "panorama", [] (Modules& m) -> juce::Component& { return m.panorama; },
          [] (Modules&) { return juce::StringArray { "PANORAMA", "L", "C", "R", "100", "50", "0" }; } },
    };

    // Two texts on one line keep at least half the smaller text's height of space between
    // them; texts one above the other keep a pixel.
    bool standApart (const TextRecorder::DrawnText& a, const TextRecorder::DrawnText& b)
    {
        const float dx = std::max (a.ink.getX() - b.ink.getRight(), b.ink.getX() - a.ink.getRight());
        const float dy = std::max (a.ink.getY() - b.ink.getBottom(), b.ink.getY() - a.ink.getBottom());
        return dy >= 1.0f || dx >= 0.5f * std::min (a.height, b.height);
    }

    int countOf (const TextRecorder::Recording& r, const juce::String& text)
    {
        int n = 0;
        for (auto& t : r.texts)
            n += t.text == text ? 1 : 0;
        return n;
    }
}

TEST (ModuleTextLayout, EveryTextWholeInsideTheFrameAndApartAtEverySlotSize)
{
    Modules m;
    m.play (300);

    for (const auto& module : allModules)
    {
        auto& component = module.component (m);

        for (const auto& slot : slotSizes)
        {
            component.setSize (slot.width, slot.height);
            m.play (30); // the phosphor and heat images start again after a resize

            const auto recording = TextRecorder::record (component);
            const auto where = juce::String (module.name) + " at " + slot.where + " (" + juce::String (slot.width) + " x "
                               + juce::String (slot.height) + ")\n" + recording.describe();
            SCOPED_TRACE (where.toStdString());

            // Inside the 1 px frame, give or take a quarter pixel of anti-aliasing.
            const auto insideFrame = component.getLocalBounds().toFloat().reduced (0.75f);
            for (auto& t : recording.texts)
            {
                EXPECT_TRUE (insideFrame.contains (t.ink)) << "\"" << t.text << "\" reaches the frame or beyond";
                EXPECT_FALSE (t.text.contains ("...") || t.text.contains (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))))
                    << "\"" << t.text << "\" is shortened";
            }

            for (size_t i = 0; i < recording.texts.size(); ++i)
                for (size_t j = i + 1; j < recording.texts.size(); ++j)
                    EXPECT_TRUE (standApart (recording.texts[i], recording.texts[j]))
                        << "\"" << recording.texts[i].text << "\" and \"" << recording.texts[j].text << "\" crowd each other";

            for (auto& reading : module.readings (m))
                EXPECT_GE (countOf (recording, reading), 1) << "\"" << reading << "\" not drawn whole";
        }
    }
}
