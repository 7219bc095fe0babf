#include "displays/LoudnessPanel.h"
#include "displays/VuMeterVorn.h"
#include "editor/VornEditor.h"
#include "processor/VornAudioProcessor.h"
#include "support/EditorTestAccess.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// The VU meter, the loudness panel and the top bar's clip warning as the editor's 16 ms timer
// drives them while audio plays at its real pace: one tick for every 768 samples at 48 kHz,
// between host blocks.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int samplesPerTick = 768;
    constexpr long long second = (long long) rate;

    // A 997 Hz sine on both channels at the given peak level; at -14 dBFS it reads about
    // -14 LUFS.
    ProcessorDriver::Generator tone (float peakDb)
    {
        const float amplitude = std::pow (10.0f, peakDb / 20.0f);
        return [amplitude] (long long i, float& l, float& r)
        {
            l = r = amplitude * (float) std::sin (6.283185307179586 * 997.0 * (double) i / rate);
        };
    }

    const ProcessorDriver::Generator silence = [] (long long, float& l, float& r) { l = r = 0.0f; };

    float rmsOfTone (float peakDb) { return peakDb - 10.0f * std::log10 (2.0f); }

    struct TimedEditor
    {
        explicit TimedEditor (int blockSize)
        {
            processor.prepareToPlay (rate, blockSize);
            driver.blockSize = blockSize;
            editor = std::make_unique<VornEditor> (processor);
        }

        // Plays whole host blocks for at least `samples`; after each block the editor ticks
        // once for every 16 ms boundary the audio has passed, and `afterTick` looks.
        void play (long long samples, const ProcessorDriver::Generator& signal,
                   const std::function<void()>& afterTick = {})
        {
            const long long end = driver.position + samples;
            while (driver.position < end)
            {
                driver.run (driver.blockSize, signal);
                while (driver.position >= nextTick)
                {
                    EditorTestAccess::tick (*editor);
                    nextTick += samplesPerTick;
                    if (afterTick)
                        afterTick();
                }
            }
        }

        // What a click on RESET does, at once (a triggered click would wait for the message loop).
        void pressReset()
        {
            for (auto* child : EditorTestAccess::controlsBar (*editor).getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "RESET")
                    return button->onClick();
            FAIL() << "no RESET button";
        }

        LoudnessReadings processorLoudness()
        {
            LoudnessReadings readings;
            EXPECT_TRUE (processor.getLoudnessReadings (readings));
            return readings;
        }

        VuMeterVorn& vu() { return EditorTestAccess::vuMeter (*editor); }
        LoudnessPanel& panel() { return EditorTestAccess::loudnessPanel (*editor); }
        bool clipWarning() { return EditorTestAccess::topBar (*editor).clipWarning; }

        VornAudioProcessor processor;
        ProcessorDriver driver { processor };
        std::unique_ptr<VornEditor> editor;
        long long nextTick = samplesPerTick;
    };
}

// A full-scale burst in a -30 dBFS tone, at 21 places across one tick: the first tick after
// the burst lights both clip LEDs and the top bar's warning, and the peak bars stand at 0 dB.
TEST (MeterTicks, EveryShortOverReachesTheNextTick)
{
    struct Case { int burstLength, blockSize; };
    const Case cases[] = { { 1, 512 }, { 32, 512 }, { 128, 512 }, { 480, 1024 }, { 1, 100 } };

    for (const auto& c : cases)
    {
        for (int placement = 0; placement <= 20; ++placement)
        {
            SCOPED_TRACE (::testing::Message() << c.burstLength << "-sample burst in " << c.blockSize
                                               << "-sample blocks, placement " << placement);
            TimedEditor rig (c.blockSize);
            const auto quiet = tone (-30.0f);
            const long long burstStart = 40 * samplesPerTick + placement * samplesPerTick / 20;
            const auto signal = [&] (long long i, float& l, float& r)
            {
                quiet (i, l, r);
                if (i >= burstStart && i < burstStart + c.burstLength)
                    l = r = 1.0f;
            };

            rig.play (burstStart - c.blockSize, signal);
            ASSERT_EQ (rig.vu().clipL, 0.0f);
            ASSERT_FALSE (rig.clipWarning());

            bool seen = false;
            rig.play (samplesPerTick + 2 * c.blockSize + c.burstLength, signal, [&]
            {
                if (seen || rig.driver.position <= burstStart)
                    return;
                seen = true;
                EXPECT_GT (rig.vu().clipL, 0.0f);
                EXPECT_GT (rig.vu().clipR, 0.0f);
                EXPECT_TRUE (rig.clipWarning());
                EXPECT_NEAR (rig.vu().peakL, 0.0f, 1.0e-4f);
                EXPECT_NEAR (rig.vu().peakR, 0.0f, 1.0e-4f);
            });
            ASSERT_TRUE (seen);
        }
    }
}

// A steady -14 LUFS tone starting from rest: the momentary read-out is within 0.5 LU of the
// processor's reading from 1 s after the start, the short-term from 3.5 s, and the VU's slow
// RMS read-out within 0.5 dB of the tone's RMS from 3 s.
TEST (MeterTicks, ReadoutsLeaveRestWithTheirMeasurement)
{
    struct Case
    {
        const char* name;
        std::function<void (TimedEditor&)> before; // what happens before the tone (re)starts
    };
    const Case cases[] = {
        { "editor opened on silence", [] (TimedEditor& rig) { rig.play (second, silence); } },
        { "RESET while the tone plays", [] (TimedEditor& rig) { rig.play (6 * second, tone (-14.0f)); rig.pressReset(); } },
        { "5 s of silence in the programme", [] (TimedEditor& rig) { rig.play (6 * second, tone (-14.0f)); rig.play (5 * second, silence); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TimedEditor rig (512);
        c.before (rig);

        const long long start = rig.driver.position;
        int checkedM = 0, checkedS = 0, checkedRms = 0;
        rig.play (7 * second, tone (-14.0f), [&]
        {
            const double t = (double) (rig.driver.position - start) / rate;
            const auto measured = rig.processorLoudness();
            if (t >= 1.0)
            {
                ++checkedM;
                ASSERT_NEAR (rig.panel().momentarySmoothed, measured.momentary, 0.5f) << t << " s";
            }
            if (t >= 3.5)
            {
                ++checkedS;
                ASSERT_NEAR (rig.panel().shortTermSmoothed, measured.shortTerm, 0.5f) << t << " s";
            }
            if (t >= 3.0)
            {
                ++checkedRms;
                ASSERT_NEAR (rig.vu().slowRmsL, rmsOfTone (-14.0f), 0.5f) << t << " s";
                ASSERT_NEAR (rig.vu().slowRmsR, rmsOfTone (-14.0f), 0.5f) << t << " s";
            }
        });
        EXPECT_GT (checkedM, 350);
        EXPECT_GT (checkedS, 200);
        EXPECT_GT (checkedRms, 230);
        EXPECT_NEAR (rig.processorLoudness().shortTerm, -14.0f, 0.2f);
    }
}

// Within a running programme the read-outs keep their glide: a 10 LU step down moves M by
// 0.015, S by 0.006 and the slow RMS by 0.009 of the distance per tick.
TEST (MeterTicks, StepDownInAProgrammeGlides)
{
    TimedEditor rig (512);
    rig.play (8 * second, tone (-14.0f));

    auto& panel = rig.panel();
    auto& vu = rig.vu();
    float momentary = panel.momentarySmoothed, shortTerm = panel.shortTermSmoothed, slowRms = vu.slowRmsL;
    int ticks = 0;

    rig.play (3 * second, tone (-24.0f), [&]
    {
        const auto measured = rig.processorLoudness();
        momentary += (measured.momentary - momentary) * 0.015f;
        shortTerm += (measured.shortTerm - shortTerm) * 0.006f;
        slowRms += (vu.rmsL - slowRms) * 0.009f;
        ASSERT_NEAR (panel.momentarySmoothed, momentary, 1.0e-3f) << "tick " << ticks;
        ASSERT_NEAR (panel.shortTermSmoothed, shortTerm, 1.0e-3f) << "tick " << ticks;
        ASSERT_NEAR (vu.slowRmsL, slowRms, 1.0e-3f) << "tick " << ticks;
        ++ticks;
    });

    EXPECT_GT (ticks, 180);
    EXPECT_GT (panel.momentarySmoothed, rig.processorLoudness().momentary + 0.5f); // still gliding
}

// When the loudness measurement restarts (RESET, or the host preparing again) and a
// -23 LUFS programme follows, INTEGRATED reads rest until the processor has an integrated
// value and that value from then on, not one left from before.
TEST (MeterTicks, IntegratedStartsAfreshWithTheMeasurement)
{
    struct Case
    {
        const char* name;
        std::function<void (TimedEditor&)> restart;
    };
    const Case cases[] = {
        { "RESET", [] (TimedEditor& rig) { rig.pressReset(); } },
        { "prepareToPlay", [] (TimedEditor& rig) { rig.processor.prepareToPlay (rate, 512); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TimedEditor rig (512);
        rig.play (6 * second, tone (-14.0f));
        ASSERT_NEAR (rig.panel().integratedDisplay, -14.0f, 0.2f);

        c.restart (rig);
        int atRest = 0, measured = 0;
        rig.play (5 * second, tone (-23.0f), [&]
        {
            const float integrated = rig.processorLoudness().integrated;
            const float shown = rig.panel().integratedDisplay;
            if (integrated <= -119.0f)
            {
                ++atRest;
                ASSERT_EQ (LoudnessPanel::formatLufs (shown), "---") << "tick " << atRest;
            }
            else
            {
                ++measured;
                ASSERT_NEAR (shown, integrated, 0.1f) << "tick " << atRest + measured;
            }
        });
        EXPECT_GT (atRest, 20);
        EXPECT_GT (measured, 200);
        EXPECT_NEAR (rig.panel().integratedDisplay, -23.0f, 0.2f);
    }
}
