/*
 * Tests a multiband correlation bar display. The fixture publishes per-band correlations into a
 * processor, ticks the display's timer by hand, and checks the smoothed values, the repaint
 * requests and the rendered pixels. The tests expect one-pole smoothing per 50 ms tick with
 * coefficient 1 - exp(-0.05 / release), where any release under 0.02 s is stored as 0.02 s. A
 * second fixture puts the correlator in an editor and drives audio through the processor. It keeps
 * a "shown" picture that is re-rendered only when a repaint is requested, to check that a
 * band-count change reaches the window at the next tick.
 */
#include "displays/MultibandCorrDisplay.h"
#include "editor/Palette.h"
#include "editor/VornEditor.h"
#include "processor/ModuleType.h"
#include "support/BandDisplayHarness.h"
#include "support/EditorTestAccess.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorDriver.h"
#include "support/RepaintCounter.h"
#include "support/ScopeTestHelpers.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace BandDisplayHarness;

namespace
{
    // 400 x 300: plot from x 18 to 396, y 18 to 292, centre line at 155, half height 137.
    constexpr float centreY = 155.0f;
    // 155 - 18 and 292 - 155 both give 137, so a correlation of +1 reaches the top line and -1
    // reaches the bottom line.
    constexpr float halfHeight = 137.0f;

    // The harness supplies the `processor` and `display` members used below; the display reads
    // what is published to that processor.
    struct CorrelatorFixture : ::testing::Test, DisplayOnProcessor<MultibandCorrDisplay>
    {
        void publishCorrelations (const BandValues& correlations)
        {
            // Levels are held at -20 and balances at 0, so only the correlations differ between
            // publishes.
            publish (processor, filled (-20.0f), correlations, filled (0.0f));
        }

        void settle (int ticks = 200)
        {
            // At 0.02 s each tick closes 91.8 % of the gap, so after 200 ticks the residue of
            // 0.082^200 leaves the bars at their targets.
            display.setRelease (0.02f);
            for (int i = 0; i < ticks; ++i)
                display.timerCallback();
        }

        // x in the middle of a band's bar.
        int barCentreX (int band) const { return (int) std::lround (bandCentreX (processor, band, 18.0, 378.0)); }

        // The rows of a column lit by a bar (any channel above 120), as a [first, last] span.
        static std::pair<int, int> litSpan (const juce::Image& image, int x)
        {
            // A span of -1 means no row in the column is lit. The scan covers rows 16 to 295, two
            // rows beyond the plot at each end.
            int first = -1, last = -1;
            for (int y = 16; y < 296; ++y)
                if (brightness (image.getPixelAt (x, y)) > 120)
                {
                    if (first < 0)
                        first = y;
                    last = y;
                }
            return { first, last };
        }
    };
}

// Each case pairs a requested release with the value the display is expected to store: requests
// under 0.02 s are raised to 0.02 s.
TEST_F (CorrelatorFixture, ReleaseSetsTheApproachPerTick)
{
    struct Case { float release; float stored; };
    for (const auto c : { Case { 0.0f, 0.02f }, Case { 0.01f, 0.02f }, Case { 0.02f, 0.02f }, Case { 0.4f, 0.4f },
                          Case { 1.0f, 1.0f }, Case { 5.0f, 5.0f } })
    {
        // A new display per case starts every smoothed value at zero, so the approach curve can be
        // predicted from tick 1.
        MultibandCorrDisplay fresh (processor);
        fresh.setRelease (c.release);
        EXPECT_FLOAT_EQ (fresh.getReleaseSeconds(), c.stored);

        auto target = filled (0.0f);
        target[12] = 1.0f;
        target[20] = -0.5f;
        publishCorrelations (target);

        // One tick is 50 ms. At a release of 0.4 s this gives 1 - exp(-0.125) = 0.1175 per tick.
        const double coefficient = 1.0 - std::exp (-0.05 / c.stored);
        for (int tick = 1; tick <= 10; ++tick)
        {
            fresh.timerCallback();
            // Starting from 0, n ticks leave 1 - (1 - k)^n of the target. At 0.02 s, tick 1 gives
            // 0.918 and tick 2 gives 0.9933.
            const double approach = 1.0 - std::pow (1.0 - coefficient, tick);
            EXPECT_NEAR (fresh.getDisplayedCorrelation (12), approach, 1.0e-5) << c.release << " s, tick " << tick;
            EXPECT_NEAR (fresh.getDisplayedCorrelation (20), -0.5 * approach, 1.0e-5);
            // A band whose target is 0 has to stay exactly 0, with no drift.
            EXPECT_EQ (fresh.getDisplayedCorrelation (0), 0.0f);
        }
    }
    // The documented figures: 0.1175 per tick at 0.4 s, 0.918 at the 0.02 s floor.
    EXPECT_NEAR (1.0 - std::exp (-0.05 / 0.4), 0.1175, 1.0e-4);
    // These two lines check only the arithmetic of the quoted figures against the formula, not the
    // display.
    EXPECT_NEAR (1.0 - std::exp (-0.05 / 0.02), 0.918, 1.0e-3);
}

TEST_F (CorrelatorFixture, RepaintsOnlyWhenABarMovesMoreThanTheThreshold)
{
    auto& counter = RepaintCounter::attachTo (display);
    auto target = filled (0.0f);
    // This relies on the default release of 0.4 s: 0.03 × 0.1175 is about 0.0035.
    target[4] = 0.03f; // 0.4 s: a step of 0.0035, under the threshold
    publishCorrelations (target);
    display.timerCallback();
    EXPECT_EQ (counter.count, 0);

    // From 0.0035 the next step is (0.05 - 0.0035) × 0.1175 ≈ 0.0055. The repaint threshold
    // therefore lies between these two steps.
    target[4] = 0.05f; // a step of about 0.0055
    publishCorrelations (target);
    display.timerCallback();
    EXPECT_EQ (counter.count, 1);
}

// Steady values never move past the threshold, so a new band count or mode must repaint by
// itself: the bars, the hover and the audition follow the new layout at once.
TEST_F (CorrelatorFixture, NewBandCountOrModeRepaintsAtTheNextTickWhateverTheValuesDo)
{
    // The bars are settled at 62 bands first, so any later repaint can only come from a layout
    // change.
    processor.setNumBands (62);
    publishCorrelations (filled (0.8f));
    settle();
    auto& counter = RepaintCounter::attachTo (display);
    display.timerCallback();
    ASSERT_EQ (counter.count, 0);

    // Each change differs from the layout before it, so all four are real changes.
    const std::function<void()> changes[] = { [this] { processor.setNumBands (15); },
                                              [this] { processor.setNumBands (62); },
                                              [this] { processor.setAnalysisMode (3); },
                                              [this] { processor.setAnalysisMode (7); } };
    for (const auto& change : changes)
    {
        change();
        // The same values are published again, so only the layout differs from the previous tick.
        publishCorrelations (filled (0.8f));
        counter.count = 0;
        display.timerCallback();
        EXPECT_EQ (counter.count, 1);
        display.timerCallback();
        EXPECT_EQ (counter.count, 1); // and only once
    }

    // The same layout set again is no change.
    processor.setNumBands (62);
    counter.count = 0;
    display.timerCallback();
    EXPECT_EQ (counter.count, 0);
}

// With the default release a single tick is enough to move band 14 visibly. Bands from 15 up,
// beyond the count, have to stay exactly 0.
TEST_F (CorrelatorFixture, OnlyBandsBelowTheCountAreSmoothed)
{
    processor.setNumBands (15);
    publishCorrelations (filled (1.0f));
    display.timerCallback();
    EXPECT_GT (display.getDisplayedCorrelation (14), 0.1f);
    EXPECT_EQ (display.getDisplayedCorrelation (15), 0.0f);
    EXPECT_EQ (display.getDisplayedCorrelation (61), 0.0f);
}

TEST_F (CorrelatorFixture, FullCorrelationFillsUpToTheTopLineInLightenedAccent)
{
    auto target = filled (0.0f);
    target[17] = 1.0f;
    publishCorrelations (target);
    // The bar settles at +1, so its top should sit on the top line at y 18.
    settle();

    const auto image = OffscreenRender::render (display);
    const int x = barCentreX (17);
    const auto span = litSpan (image, x);
    EXPECT_NEAR (span.first, centreY - halfHeight, 1.5);
    EXPECT_NEAR (span.second, centreY, 1.5);

    // Accent moved 35 % towards white, at alpha 199 over the background.
    const auto expected = displayBackground.overlaidWith (withAlphaByte (Palette::accent.interpolatedWith (Palette::white, 0.35f), 199));
    // The pixel is sampled 40 px above centre (y 115), inside the bar.
    const auto pixel = image.getPixelAt (x, (int) (centreY - 40.0f));
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 3);

    // Neighbouring bands at 0 draw no bar.
    EXPECT_EQ (litSpan (image, barCentreX (15)).first, -1);
}

TEST_F (CorrelatorFixture, OppositePhaseFillsDownToTheBottomLineInOrange)
{
    auto target = filled (0.0f);
    target[8] = -1.0f;
    publishCorrelations (target);
    // The bar settles at -1, so it should run from the centre line down to y 292.
    settle();

    const auto image = OffscreenRender::render (display);
    const int x = barCentreX (8);
    const auto span = litSpan (image, x);
    EXPECT_NEAR (span.first, centreY, 1.5);
    EXPECT_NEAR (span.second, centreY + halfHeight, 1.5);

    // The expected fill is halfway between the two given colours, at alpha 199 over the
    // background.
    const auto expected = displayBackground.overlaidWith (
        withAlphaByte (juce::Colour (0xFFFF2200).interpolatedWith (juce::Colour (0xFFFF7700), 0.5f), 199));
    const auto pixel = image.getPixelAt (x, (int) (centreY + 40.0f));
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 3);
}

TEST_F (CorrelatorFixture, BarLengthFollowsTheSmoothedValueAndTinyValuesDrawNothing)
{
    auto target = filled (0.0f);
    target[10] = 0.5f;
    // This value maps to 0.3 px of bar height, so no pixel is lit above the threshold.
    target[22] = 0.3f / halfHeight; // under half a pixel
    publishCorrelations (target);
    settle();

    const auto image = OffscreenRender::render (display);
    const auto span = litSpan (image, barCentreX (10));
    // At 0.5 the bar's top is 155 - 68.5 = 86.5.
    EXPECT_NEAR (span.first, centreY - 0.5f * halfHeight, 1.5);
    EXPECT_EQ (litSpan (image, barCentreX (22)).first, -1);
}

TEST_F (CorrelatorFixture, AuditionMarksThePressedBand)
{
    const int x = barCentreX (12);
    // All bands are at 0, so row 60 of this column holds only the background.
    const auto before = OffscreenRender::render (display).getPixelAt (x, 60);
    display.mouseDown (SyntheticMouse::eventAt (display, (float) x, 100.0f, SyntheticMouse::leftButton()));
    const auto during = OffscreenRender::render (display).getPixelAt (x, 60);
    EXPECT_GT (during.getGreen(), before.getGreen()); // the accent column
    display.mouseUp (SyntheticMouse::eventAt (display, (float) x, 100.0f, SyntheticMouse::leftButton()));
    // After release the pixel must match the one before the press exactly.
    EXPECT_EQ (OffscreenRender::render (display).getPixelAt (x, 60).getARGB(), before.getARGB());
}

namespace
{
    // The correlator in the first slot of an editor, its timer ticked by hand, and what a window
    // shows of it: a picture painted anew only when the correlator asks for a repaint.
    struct CorrelatorInEditor
    {
        // 2400 samples at 48 kHz is one 50 ms tick.
        static constexpr double sampleRate = 48000.0;
        static constexpr int samplesPerTick = 2400; // 50 ms

        VornAudioProcessor processor;
        ProcessorDriver driver { processor, 480 };
        std::unique_ptr<VornEditor> editor;
        MultibandCorrDisplay* correlator = nullptr;
        RepaintCounter* counter = nullptr;
        juce::Image shown;
        // The fixed seed makes the noise, and so every picture, repeat from run to run.
        juce::Random random { 12 };

        CorrelatorInEditor()
        {
            processor.prepareToPlay (sampleRate, 480);
            // The slot is set before the editor is built, so the editor places the correlator in
            // its first slot.
            processor.slots[0] = ModuleType::multibandCorrelator;
            processor.setNumBands (62);
            editor = std::make_unique<VornEditor> (processor);
            EditorTestAccess::tick (*editor); // the controls bar takes the band count
            correlator = &EditorTestAccess::correlator (*editor);
            // Once the timer is stopped, only tick() advances the correlator, so every repaint can
            // be traced to a specific tick.
            correlator->stopTimer();
            counter = &RepaintCounter::attachTo (*correlator);
            shown = OffscreenRender::renderOwnPaint (*correlator);
        }

        // This mirrors a window that updates only on a repaint request: without a request, `shown`
        // keeps the old picture.
        void tick()
        {
            const int before = counter->count;
            correlator->timerCallback();
            if (counter->count != before)
                shown = OffscreenRender::renderOwnPaint (*correlator);
        }

        // The same noise on both channels, a tick every 50 ms.
        void playMono (double seconds)
        {
            // 3.0 s gives 60 ticks and 0.05 s gives one tick.
            for (int t = 0; t < (int) std::lround (seconds / 0.05); ++t)
            {
                // Identical samples on both channels give full correlation in every band.
                driver.run (samplesPerTick, [this] (long long, float& l, float& r) { l = r = random.nextFloat() - 0.5f; });
                tick();
            }
        }

        void idle (double seconds)
        {
            for (int t = 0; t < (int) std::lround (seconds / 0.05); ++t)
                tick();
        }

        // Finds a controls-bar button by its text; throws if there is no such button.
        juce::Button& bandButton (const juce::String& text)
        {
            for (auto* child : EditorTestAccess::controlsBar (*editor).getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                    return *button;
            throw std::runtime_error ("no band button " + text.toStdString());
        }
    };

    // The state comes from a separate processor, so loading it changes the band count the way a
    // host restore would.
    juce::MemoryBlock stateWithBands (int bands)
    {
        VornAudioProcessor source;
        source.setNumBands (bands);
        juce::MemoryBlock state;
        source.getStateInformation (state);
        return state;
    }
}

// After 62-band playback: 15 bands chosen by the button or loaded by the host with no audio
// running, and 31 chosen while a steady mono source plays. What the window shows after the next
// tick is the picture of the new layout, and it differs from the 62-band one.
TEST (MultibandCorrInEditor, NextPictureAfterABandCountChangeHasTheNewCount)
{
    struct Case
    {
        const char* name;
        int bands;
        bool playing;
        std::function<void (CorrelatorInEditor&)> change;
    };
    const Case cases[] = {
        { "15 by the button, no audio", 15, false, [] (CorrelatorInEditor& f) { ScopeTestHelpers::click (f.bandButton ("15")); } },
        { "15 from a state the host loads, no audio", 15, false,
          [] (CorrelatorInEditor& f)
          {
              const auto state = stateWithBands (15);
              f.processor.setStateInformation (state.getData(), (int) state.getSize());
          } },
        { "31 by the button, mono source playing", 31, true, [] (CorrelatorInEditor& f) { ScopeTestHelpers::click (f.bandButton ("31")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CorrelatorInEditor f;
        // 60 ticks of mono noise settle every bar near +1.
        f.playMono (3.0);
        const auto picture62 = f.shown;
        f.counter->count = 0;
        f.tick();
        // A quiet tick here shows that the repaint after the change comes from the layout alone.
        ASSERT_EQ (f.counter->count, 0) << "bars still moving before the change";

        c.change (f);
        ASSERT_EQ (f.processor.getNumBands(), c.bands);

        // Exactly one tick passes before the two pictures are compared.
        if (c.playing)
            f.playMono (0.05);
        else
            f.idle (0.05);

        const auto newLayout = OffscreenRender::renderOwnPaint (*f.correlator);
        EXPECT_FALSE (OffscreenRender::samePixels (newLayout, picture62)) << "the new layout draws like the old one";
        EXPECT_TRUE (OffscreenRender::samePixels (f.shown, newLayout)) << "the window still shows the 62-band picture";

        // After 60 more ticks the window still has to differ from the 62-band picture.
        if (c.playing)
            f.playMono (3.0);
        else
            f.idle (3.0);
        EXPECT_FALSE (OffscreenRender::samePixels (f.shown, picture62));
    }
}
