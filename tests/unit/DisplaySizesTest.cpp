/*
 * Checks how three scope displays cope with sizes down to zero, and that each one's timer starts
 * with it. The first test drives a fifth of a second of stereo sine through one processor, then
 * gives each display every pair of eight widths and heights. After each resize it refreshes all
 * three displays and renders the resized one, both whole and by its own paint alone. Under 10 px
 * on either side its own paint must leave every pixel transparent; at 10 px and up it must draw
 * something. The second test only builds the displays and reads their timer state and intervals.
 */
#include "displays/OscilloscopeDisplay.h"
#include "displays/TransientDisplay.h"
#include "displays/VectorscopeDisplay.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorDriver.h"
#include "support/ScopeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

// Every size a slot can be squeezed to, with audio in the rings: ticks and paints neither
// crash nor draw anything of their own below 10 x 10.
TEST (DisplaySizes, TinyComponentsTickAndPaintSafely)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // 44100 / 5 is 8820 samples, a fifth of a second at the prepared rate. The right channel is
    // the left at half level, so the two channels differ.
    ProcessorDriver { processor }.run (44100 / 5, [] (long long i, float& l, float& r)
    {
        l = (float) std::sin (0.05 * (double) i);
        r = 0.5f * l;
    });

    TransientDisplay transient (processor);
    OscilloscopeDisplay oscilloscope (processor);
    VectorscopeDisplay vectorscope (processor);
    juce::Component* displays[] = { &transient, &oscilloscope, &vectorscope };

    // 0, 5 and 9 fall under the 10 px threshold and 10 sits on it, so both sides of the threshold
    // are tested, including zero.
    const int sizes[] = { 0, 5, 9, 10, 23, 31, 32, 40 };
    for (auto* display : displays)
    {
        for (const int w : sizes)
        {
            for (const int h : sizes)
            {
                display->setSize (w, h);
                // All three displays are refreshed after each resize, not only the resized one, so
                // a tick must also cope with a display whose size has just changed.
                transient.refresh();
                oscilloscope.refresh();
                vectorscope.refresh();

                OffscreenRender::render (*display);
                const auto own = OffscreenRender::renderOwnPaint (*display);
                if (w < 10 || h < 10)
                    EXPECT_TRUE (ScopeTestHelpers::isFullyTransparent (own)) << w << " x " << h;
                else
                    EXPECT_FALSE (ScopeTestHelpers::isFullyTransparent (own)) << w << " x " << h;
            }
        }
    }
}

TEST (DisplaySizes, TimersRunFromConstruction)
{
    VornAudioProcessor processor;
    TransientDisplay transient (processor);
    OscilloscopeDisplay oscilloscope (processor);
    VectorscopeDisplay vectorscope (processor);

    EXPECT_TRUE (transient.isTimerRunning());
    EXPECT_EQ (transient.getTimerInterval(), 33);
    EXPECT_TRUE (oscilloscope.isTimerRunning());
    EXPECT_EQ (oscilloscope.getTimerInterval(), 16);
    EXPECT_TRUE (vectorscope.isTimerRunning());
    EXPECT_EQ (vectorscope.getTimerInterval(), 33);
}
