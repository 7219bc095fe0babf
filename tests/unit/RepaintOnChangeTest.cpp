// The meters and the top bar ask for a repaint only when what they show changes: a steady
// picture costs no painting.

#include "displays/LoudnessPanel.h"
#include "displays/VuMeterVorn.h"
#include "editor/VornEditor.h"
#include "processor/VornAudioProcessor.h"
#include "support/EditorTestAccess.h"
#include "support/ProcessorTestAccess.h"
#include "support/RepaintCounter.h"

#include <gtest/gtest.h>

namespace
{
    LevelReadings levelsAt (float dB)
    {
        LevelReadings r;
        r.peakL = r.peakR = r.rmsL = r.rmsR = r.holdL = r.holdR = dB;
        return r;
    }

    LoudnessReadings loudnessAt (float lufs)
    {
        LoudnessReadings r;
        r.momentary = r.shortTerm = r.integrated = lufs;
        r.truePeakL = r.truePeakR = lufs > -119.0f ? lufs + 8.0f : -120.0f;
        r.loudnessRange = lufs > -119.0f ? 4.0f : 0.0f;
        return r;
    }

    struct Meters
    {
        Meters()
        {
            vu.setSize (99, 243);
            loudness.setSize (110, 210);
        }

        // Publishes the readings and runs n ticks of both meters; returns the repaints each asked for.
        std::pair<int, int> run (float dB, int n)
        {
            ProcessorTestAccess::publishReadings (processor, levelsAt (dB), loudnessAt (dB));
            const int vuBefore = vuRepaints.count, loudnessBefore = loudnessRepaints.count;
            for (int i = 0; i < n; ++i)
            {
                vu.update();
                loudness.update();
            }
            return { vuRepaints.count - vuBefore, loudnessRepaints.count - loudnessBefore };
        }

        VornAudioProcessor processor;
        VuMeterVorn vu { processor };
        LoudnessPanel loudness { processor };
        RepaintCounter& vuRepaints = RepaintCounter::attachTo (vu);
        RepaintCounter& loudnessRepaints = RepaintCounter::attachTo (loudness);
    };
}

TEST (RepaintOnChange, MetersAtRestRepaintNothing)
{
    Meters m;
    EXPECT_EQ (m.run (-120.0f, 200), std::make_pair (0, 0));
}

// A new level repaints at once; while the values glide towards it every visible step
// repaints; once they have settled (the slow read-outs take a few thousand ticks) and after
// the signal has gone and everything has fallen out of sight, nothing does. Leaving rest the
// loudness read-outs take their readings at once, so they have nothing left to glide.
TEST (RepaintOnChange, MetersSettleToNoRepaints)
{
    Meters m;
    const auto first = m.run (-20.0f, 1);
    EXPECT_EQ (first, std::make_pair (1, 1));

    const auto rising = m.run (-20.0f, 60);
    EXPECT_GE (rising.first, 30);
    EXPECT_EQ (rising.second, 0);

    const auto gliding = m.run (-30.0f, 60);
    EXPECT_GE (gliding.first, 30);
    EXPECT_GE (gliding.second, 5);

    m.run (-30.0f, 6000);
    EXPECT_EQ (m.run (-30.0f, 200), std::make_pair (0, 0));

    const auto falling = m.run (-120.0f, 60);
    EXPECT_GE (falling.first, 30);
    EXPECT_GE (falling.second, 5);

    m.run (-120.0f, 6000);
    EXPECT_EQ (m.run (-120.0f, 200), std::make_pair (0, 0));
}

// The glitch title is new on every paint, so the top bar repaints on every tick while the
// clip warning lasts, once more when it ends, and not at all on a quiet signal.
TEST (RepaintOnChange, TopBarRepaintsWhileItsWarningShows)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);
    auto* topBar = &EditorTestAccess::topBar (editor);
    auto& repaints = RepaintCounter::attachTo (*topBar);

    const auto ticks = [&] (float dB, int n)
    {
        ProcessorTestAccess::publishReadings (processor, levelsAt (dB), loudnessAt (-120.0f));
        const int before = repaints.count;
        for (int i = 0; i < n; ++i)
            EditorTestAccess::tick (editor);
        return repaints.count - before;
    };

    EXPECT_EQ (ticks (-30.0f, 50), 0);
    EXPECT_EQ (ticks (0.0f, 50), 50);        // clipping: the warning glitches
    EXPECT_TRUE (topBar->clipWarning);
    EXPECT_EQ (ticks (-30.0f, 120), 120);    // the clip indicators stay lit for 120 more ticks
    EXPECT_EQ (ticks (-30.0f, 1), 1);        // the warning ends: the plain title
    EXPECT_FALSE (topBar->clipWarning);
    EXPECT_EQ (ticks (-30.0f, 50), 0);
}
