#include "displays/TransientDisplay.h"
#include "editor/Palette.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorDriver.h"
#include "support/ProcessorTestAccess.h"
#include "support/ScopeTestHelpers.h"
#include "support/SyntheticMouse.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    constexpr int entryLength = 882; // one peak-history entry at 44.1 kHz (20 ms)
    constexpr int height = 200;      // plot from y 18 to 186
    constexpr int midPlotRow = 100;

    bool isColumnRed (juce::Colour c) { return c.getRed() > 60 && c.getGreen() < 50 && c.getBlue() < 50; }

    bool isAmber (juce::Colour c) { return c.getRed() > 100 && c.getGreen() > 80 && c.getBlue() < 40; }

    std::vector<int> redColumns (const juce::Image& image, int y)
    {
        std::vector<int> xs;
        for (int x = 0; x < image.getWidth(); ++x)
            if (isColumnRed (image.getPixelAt (x, y)))
                xs.push_back (x);
        return xs;
    }

    struct TransientFixture : ::testing::Test
    {
        TransientFixture()
        {
            processor.prepareToPlay (44100.0, 512);
            display.setSize (400, height);
        }

        // Feeds whole history entries; the listed ones (0 = first fed) hold a full-scale click.
        void feedEntries (int count, const std::set<int>& clicks)
        {
            ProcessorDriver { processor }.run ((long long) count * entryLength, [&] (long long i, float& l, float& r)
            {
                l = r = (i % entryLength == 0 && clicks.count ((int) (i / entryLength)) > 0) ? 1.0f : 0.0f;
            });
        }

        VornAudioProcessor processor;
        TransientDisplay display { processor };
    };
}

// At 400 px an entry i is drawn from x = 1.5625 i, 1.0625 px wide.
TEST_F (TransientFixture, ClickAfterSilenceAppearsAtTheRightEdgeAndScrollsEveryTick)
{
    feedEntries (300, {});
    display.refresh();
    EXPECT_FALSE (display.refresh());

    feedEntries (1, { 0 });

    for (int age = 0; age < 40; ++age)
    {
        ASSERT_TRUE (display.refresh()) << "tick " << age;

        const auto reds = redColumns (OffscreenRender::render (display), midPlotRow);
        const float left = 1.5625f * (float) (255 - age);
        ASSERT_FALSE (reds.empty()) << age;
        EXPECT_GE (reds.front(), (int) left) << age;
        EXPECT_LE (reds.back(), (int) (left + 1.0625f)) << age;

        feedEntries (1, {});
    }
}

TEST_F (TransientFixture, EveryWidthShowsTheWholeHistory)
{
    // Clicks in the two oldest, the middle and the two newest entries.
    feedEntries (256, { 0, 1, 128, 254, 255 });

    for (const int width : { 99, 110, 210, 256, 400, 512 })
    {
        display.setSize (width, height);
        display.refresh();
        const auto reds = redColumns (OffscreenRender::render (display), midPlotRow);

        ASSERT_FALSE (reds.empty()) << width;
        EXPECT_LE (reds.front(), 2) << width;
        EXPECT_GE (reds.back(), width - 3) << width;

        // The lone middle click, and nothing else, in the middle half.
        int middle = 0;
        for (const int x : reds)
        {
            if (x > width / 4 && x < 3 * width / 4)
            {
                EXPECT_NEAR (x, width / 2, 2) << width;
                ++middle;
            }
        }
        EXPECT_GE (middle, 1) << width;
    }
}

TEST_F (TransientFixture, ColumnsUseTheLevelScale)
{
    // Peaks of -1 dB, -4.5 dB and -10 dB as three adjacent groups of entries.
    const float gains[] = { juce::Decibels::decibelsToGain (-1.0f), juce::Decibels::decibelsToGain (-4.5f),
                            juce::Decibels::decibelsToGain (-10.0f) };
    ProcessorDriver { processor }.run (256LL * entryLength, [&] (long long i, float& l, float& r)
    {
        const int entry = (int) (i / entryLength);
        l = r = (i % entryLength == 0 && entry >= 100 && entry < 160) ? gains[(entry - 100) / 20] : 0.0f;
    });
    display.setSize (512, height);
    display.refresh();
    const auto image = OffscreenRender::render (display);

    // 512 px: entry i covers x 2i .. 2i + 1.5. Bodies at alpha 191 over the background.
    const auto at = [&] (int entry, int y) { return image.getPixelAt (2 * entry, y); };
    EXPECT_TRUE (isColumnRed (at (110, 150)));                                   // FF1500
    EXPECT_TRUE (at (130, 150).getGreen() > 60 && at (130, 150).getGreen() < 100); // FF6600
    EXPECT_TRUE (isAmber (at (150, 150)));                                       // FFD200

    // Tops at decibelsToY: -1 dB reaches y 20.8, -10 dB only y 46.
    EXPECT_TRUE (isColumnRed (at (110, 22)));
    EXPECT_FALSE (isColumnRed (at (110, 19)));
    EXPECT_TRUE (isAmber (at (150, 48)));
    EXPECT_FALSE (isAmber (at (150, 44)));
}

// The threshold line is a fixed mark at -18 dB (y 68.4 at this height); the processor's
// saved threshold is only stored, whatever it holds.
TEST_F (TransientFixture, ThresholdLineStaysAtMinus18ForAnyTransientThr)
{
    for (const float thr : { -18.0f, -6.0f, -40.0f, 0.0f, -120.0f })
    {
        processor.transientThr = thr;
        display.refresh();
        const auto image = OffscreenRender::render (display);
        EXPECT_TRUE (isAmber (image.getPixelAt (200, 68))) << thr;
        for (const int y : { 18, 34, 130, 185 }) // where 0, -6, -40 and -120 dB would lie
            EXPECT_FALSE (isAmber (image.getPixelAt (200, y))) << thr << " at y " << y;
    }

    // Changing it asks for no repaint either.
    display.refresh();
    processor.transientThr = -3.0f;
    EXPECT_FALSE (display.refresh());
}

TEST_F (TransientFixture, PressReleaseAndExitDriveTransientListen)
{
    using Mods = juce::ModifierKeys;
    const auto left = SyntheticMouse::eventAt (display, 10.0f, 10.0f, Mods (Mods::leftButtonModifier));
    const auto right = SyntheticMouse::eventAt (display, 10.0f, 10.0f, Mods (Mods::rightButtonModifier));

    display.mouseDown (right);
    EXPECT_FALSE (display.isListening());
    EXPECT_FALSE (processor.transientListen.load());

    display.mouseDown (left);
    EXPECT_TRUE (display.isListening());
    EXPECT_TRUE (processor.transientListen.load());
    const auto listening = OffscreenRender::render (display);
    EXPECT_EQ (listening.getPixelAt (1, 100), Palette::accent); // the 2 px accent frame

    display.mouseUp (right);
    EXPECT_TRUE (processor.transientListen.load());
    display.mouseUp (left);
    EXPECT_FALSE (display.isListening());
    EXPECT_FALSE (processor.transientListen.load());
    EXPECT_NE (OffscreenRender::render (display).getPixelAt (1, 100), Palette::accent);

    display.mouseDown (left);
    display.mouseExit (left);
    EXPECT_FALSE (display.isListening());
    EXPECT_FALSE (processor.transientListen.load());
}

TEST_F (TransientFixture, BusyHistoryEmptiesTheStripForOneTick)
{
    feedEntries (256, { 200 });
    display.refresh();
    EXPECT_FALSE (redColumns (OffscreenRender::render (display), midPlotRow).empty());

    ASSERT_TRUE (ProcessorTestAccess::peakHistoryLock (processor).tryTake());
    EXPECT_TRUE (display.refresh());
    ProcessorTestAccess::peakHistoryLock (processor).release();
    EXPECT_TRUE (redColumns (OffscreenRender::render (display), midPlotRow).empty());

    EXPECT_TRUE (display.refresh());
    EXPECT_FALSE (redColumns (OffscreenRender::render (display), midPlotRow).empty());
}

// A steady loud signal fills every column; the scale labels are painted over the columns, so
// each stands out from the plain column beside it.
TEST_F (TransientFixture, ScaleLabelsShowOverASteadySignal)
{
    display.setSize (210, 210);
    ProcessorDriver { processor }.run (256LL * entryLength, [] (long long i, float& l, float& r)
    {
        l = r = 0.9f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * (double) i / 44100.0);
    });
    display.refresh();

    const auto recording = TextRecorder::record (display);
    for (const auto* label : { "-12", "-24", "-36", "-48" })
    {
        const auto* text = recording.find (label);
        ASSERT_NE (text, nullptr) << label;

        // The same rows well right of the label hold nothing but the column.
        int strongest = 0;
        const auto ink = text->ink.getSmallestIntegerContainer();
        for (int y = ink.getY(); y < ink.getBottom(); ++y)
            for (int x = ink.getX(); x < ink.getRight(); ++x)
                strongest = std::max (strongest, std::abs ((int) recording.image.getPixelAt (x, y).getGreen()
                                                           - (int) recording.image.getPixelAt (x + 60, y).getGreen()));
        EXPECT_GE (strongest, 40) << label;
    }
}
