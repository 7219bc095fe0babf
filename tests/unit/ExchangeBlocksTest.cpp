/*
 * Tests how the processor hands its snapshots from the audio path to readers: the scope ring, the
 * mid-side point ring, the peak history, the level and loudness readings and the band values.
 * ProcessorDriver feeds the processor generated stereo samples in blocks of a fixed size, and each
 * getter then copies out what processing left behind. Taking a flag through ProcessorTestAccess
 * makes that exchange look busy, so the tests can see which side skips and what the other side
 * reads meanwhile. The last tests drive BandExchange directly, to show that a publication tagged
 * with an old restart count never reaches the front.
 */
#include "processor/VornAudioProcessor.h"
#include "support/ProcessorDriver.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    // Left carries the sample index, right its negative: every ring position is recognisable.
    void ramp (long long i, float& l, float& r)
    {
        // Sample index 0 gives 1 rather than 0, so a written sample is never mistaken for the zero
        // an empty ring reads as; index 4999, for example, reads back as 5000 on the left and
        // -5000 on the right.
        l = (float) (i + 1);
        r = -(float) (i + 1);
    }
}

TEST (ExchangeBlocks, EmptyBeforeAnyAudio)
{
    VornAudioProcessor p;

    std::vector<float> left (2048, 1.0f), right (2048, 1.0f);
    // The buffers start at 1.0, so all zeros prove the getter wrote silence over the whole
    // request.
    p.getScopeSamples (left.data(), right.data(), 2048);
    EXPECT_EQ (left, std::vector<float> (2048, 0.0f));
    EXPECT_EQ (right, std::vector<float> (2048, 0.0f));

    MidSidePoint points[512];
    int count = -1;
    // count starts at -1, so a result of 0 proves the getter set it.
    p.getMidSidePoints (points, count);
    EXPECT_EQ (count, 0);

    std::vector<float> history (256, 0.0f);
    // Before any audio, every history entry reads -120.
    p.getPeakHistory (history.data());
    EXPECT_EQ (history, std::vector<float> (256, -120.0f));

    LevelReadings levels;
    levels.peakL = 5.0f;
    // peakL is preset to 5, so the -120 checks prove the readings were overwritten; the getter
    // reports success even with nothing processed.
    ASSERT_TRUE (p.getLevelReadings (levels));
    for (float v : { levels.peakL, levels.peakR, levels.rmsL, levels.rmsR, levels.holdL, levels.holdR })
        EXPECT_EQ (v, -120.0f);

    LoudnessReadings loudness;
    ASSERT_TRUE (p.getLoudnessReadings (loudness));
    for (float v : { loudness.momentary, loudness.shortTerm, loudness.integrated, loudness.truePeakL, loudness.truePeakR })
        EXPECT_EQ (v, -120.0f);
    EXPECT_EQ (loudness.loudnessRange, 0.0f);

    // 62 entries are asked for, but the default band count copies only 31, as the loop and the
    // untouched bands[31] show; levels read -120, and correlations and balances read 0.
    std::vector<float> bands (62, 1.0f), correlations (62, 1.0f), balances (62, 1.0f), side (62, 1.0f);
    EXPECT_TRUE (p.getBandLevels (bands.data(), 62));
    EXPECT_TRUE (p.getSideBandLevels (side.data(), 62));
    EXPECT_TRUE (p.getBandCorrelations (correlations.data(), 62));
    EXPECT_TRUE (p.getBandBalances (balances.data(), 62));
    for (int i = 0; i < 31; ++i)
    {
        EXPECT_EQ (bands[(size_t) i], -120.0f);
        EXPECT_EQ (side[(size_t) i], -120.0f);
        EXPECT_EQ (correlations[(size_t) i], 0.0f);
        EXPECT_EQ (balances[(size_t) i], 0.0f);
    }
    EXPECT_EQ (bands[31], 1.0f) << "only numBands entries are copied";
}

TEST (ExchangeBlocks, ScopeReadsTheNewestSamplesOldestFirst)
{
    VornAudioProcessor p;
    ProcessorDriver driver { p, 300 };
    // 5000 samples in blocks of 300 leave a partial last block; the newest sample written has
    // index 4999 and value 5000.
    driver.run (5000, ramp);

    struct Case { int requested; int copied; };
    // Requests are clamped to 0..2048: 0 and -5 copy nothing, and 100000 copies the whole
    // 2048-sample ring.
    for (auto c : { Case { 2048, 2048 }, Case { 1, 1 }, Case { 10, 10 }, Case { 0, 0 }, Case { -5, 0 }, Case { 100000, 2048 } })
    {
        SCOPED_TRACE (c.requested);
        std::vector<float> left (2049, 7.0f), right (2049, 7.0f);
        p.getScopeSamples (left.data(), right.data(), c.requested);
        for (int i = 0; i < c.copied; ++i)
        {
            // The copy runs oldest first and ends at the newest sample: for 10 requested, left[0]
            // is 5000 - 10 + 0 + 1 = 4991 and left[9] is 5000.
            EXPECT_EQ (left[(size_t) i], (float) (5000 - c.copied + i + 1));
            EXPECT_EQ (right[(size_t) i], -left[(size_t) i]);
        }
        EXPECT_EQ (left[(size_t) c.copied], 7.0f) << "nothing written past the count";
    }
}

TEST (ExchangeBlocks, MidSideRingCountsAndWraps)
{
    VornAudioProcessor p;
    ProcessorDriver driver { p, 400 };
    MidSidePoint points[512];
    int count = 0;

    // One point is kept per four samples; with ramp, side equals the sample index plus one, so
    // index 396 gives 397.
    driver.run (400, ramp); // indices 0, 4, ... 396 of one block: 100 points
    p.getMidSidePoints (points, count);
    EXPECT_EQ (count, 100);
    EXPECT_EQ (points[0].mid, 0.0f);
    EXPECT_EQ (points[0].side, 1.0f);
    EXPECT_EQ (points[99].side, 397.0f);

    // 10,000 points overflow the 512-point ring, so count stops at 512; the oldest point kept has
    // index 40000 - 4 * 512 = 37952, and its side is 37953.
    driver.run (40000 - 400, ramp); // 10,000 points in all
    p.getMidSidePoints (points, count);
    EXPECT_EQ (count, 512);
    EXPECT_EQ (points[511].side, (float) (40000 - 4 + 1));
    EXPECT_EQ (points[0].side, (float) (40000 - 4 * 512 + 1));
}

TEST (ExchangeBlocks, PeakHistoryOneEntryPerTwentyMilliseconds)
{
    VornAudioProcessor p;
    // 960 samples at 48 kHz are 20 ms, so each driver block adds one history entry.
    p.prepareToPlay (48000.0, 960);
    ProcessorDriver driver { p, 960 };
    // 300 periods of 960 samples; period k peaks at k / 1000.
    driver.run (960 * 300, [] (long long i, float& l, float& r) { l = (float) (i / 960) / 1000.0f; r = 0.0f; });

    std::vector<float> history (256);
    p.getPeakHistory (history.data());
    // Only the newest 256 of the 300 periods stay; entry i holds period 44 + i, so entry 0 is the
    // decibels of 0.044 and entry 255 those of 0.299.
    for (int i = 0; i < 256; ++i)
        EXPECT_FLOAT_EQ (history[(size_t) i], VornAudioProcessor::gainToDecibels ((float) (300 - 256 + i) / 1000.0f));
}

// A reader holding a flag makes the writer skip, never wait; the block is simply left out.
TEST (ExchangeBlocks, HeldFlagsSkipTheWriterAndTheReader)
{
    VornAudioProcessor p;
    ProcessorDriver driver { p, 100 };
    // Samples 1..100 reach the ring before any flag is held.
    driver.run (100, ramp);

    auto& scopeLock = ProcessorTestAccess::scopeLock (p);
    // While the test holds the scope flag, the writer drops its next whole block instead of
    // waiting, and a reader gets zeros instead of the ring.
    ASSERT_TRUE (scopeLock.tryTake());
    driver.run (100, ramp); // samples 101..200 are lost
    std::vector<float> left (4, 9.0f), right (4, 9.0f);
    p.getScopeSamples (left.data(), right.data(), 4);
    EXPECT_EQ (left, std::vector<float> (4, 0.0f)) << "a busy ring reads as silence";
    scopeLock.release();

    driver.run (100, ramp);
    std::vector<float> ring (200);
    std::vector<float> ringR (200);
    // The 200 newest samples written are 1..100 and then 201..300, so the dropped block shows as a
    // jump from 100 to 201 between ring[99] and ring[100].
    p.getScopeSamples (ring.data(), ringR.data(), 200);
    EXPECT_EQ (ring[99], 100.0f);
    EXPECT_EQ (ring[100], 201.0f);

    auto& midSideLock = ProcessorTestAccess::midSideLock (p);
    MidSidePoint points[512];
    int count = -1;
    ASSERT_TRUE (midSideLock.tryTake());
    // With the mid-side flag held, the reader sets count to 0 instead of waiting.
    p.getMidSidePoints (points, count);
    EXPECT_EQ (count, 0);
    driver.run (100, ramp);
    midSideLock.release();
    p.getMidSidePoints (points, count);
    EXPECT_EQ (count, 75); // three blocks of 25 points; the one processed while held is missing

    auto& historyLock = ProcessorTestAccess::peakHistoryLock (p);
    ASSERT_TRUE (historyLock.tryTake());
    std::vector<float> history (256, 0.0f);
    // With the history flag held, the reader fills every entry with -120, overwriting the zeros.
    p.getPeakHistory (history.data());
    EXPECT_EQ (history, std::vector<float> (256, -120.0f));
    historyLock.release();

    auto& meterLock = ProcessorTestAccess::meterLock (p);
    ASSERT_TRUE (meterLock.tryTake());
    LevelReadings levels;
    levels.peakL = 3.0f;
    // With the meter flag held, both reading getters return false and leave their output as it
    // was; releasing the flag restores success.
    EXPECT_FALSE (p.getLevelReadings (levels));
    EXPECT_EQ (levels.peakL, 3.0f) << "output left as it was";
    LoudnessReadings loudness;
    EXPECT_FALSE (p.getLoudnessReadings (loudness));
    meterLock.release();
    EXPECT_TRUE (p.getLevelReadings (levels));
}

TEST (ExchangeBlocks, BandAccessorsClampTheirCounts)
{
    VornAudioProcessor p;
    // With 15 bands, a request for 62 copies 15 entries and leaves out[15] at 5.
    p.setNumBands (15);
    std::vector<float> out (70, 5.0f);

    EXPECT_TRUE (p.getBandLevels (out.data(), 62));
    EXPECT_EQ (out[14], -120.0f);
    EXPECT_EQ (out[15], 5.0f);

    p.setNumBands (62);
    std::fill (out.begin(), out.end(), 5.0f);
    EXPECT_TRUE (p.getBandLevels (out.data(), 70));
    EXPECT_EQ (out[61], -120.0f);
    EXPECT_EQ (out[62], 5.0f) << "never more than 62 entries";
    // The level getters return true even for a negative count, while the correlation and balance
    // getters return false for a count of 0 or a null output.
    EXPECT_TRUE (p.getSideBandLevels (out.data(), -3));

    EXPECT_FALSE (p.getBandCorrelations (out.data(), 0));
    EXPECT_FALSE (p.getBandBalances (out.data(), 0));
    EXPECT_FALSE (p.getBandCorrelations (nullptr, 10));
    EXPECT_FALSE (p.getBandBalances (nullptr, 10));
}

// A count of 0 or less copies nothing, whether or not the scope ring is busy.
TEST (ExchangeBlocks, CountsBelowOneCopyNothing)
{
    VornAudioProcessor p;
    ProcessorDriver driver { p, 256 };
    driver.run (4096, ramp);

    using Read = void (*) (VornAudioProcessor&, float*, int);
    // Each entry wraps one getter in a common signature. The scope getter writes left to out and
    // right to out + 100, so one 200-float buffer catches writes to either channel.
    const struct { const char* name; Read read; } accessors[] = {
        { "scope", [] (VornAudioProcessor& q, float* out, int n) { q.getScopeSamples (out, out + 100, n); } },
        { "band levels", [] (VornAudioProcessor& q, float* out, int n) { q.getBandLevels (out, n); } },
        { "side band levels", [] (VornAudioProcessor& q, float* out, int n) { q.getSideBandLevels (out, n); } },
        { "correlations", [] (VornAudioProcessor& q, float* out, int n) { q.getBandCorrelations (out, n); } },
        { "balances", [] (VornAudioProcessor& q, float* out, int n) { q.getBandBalances (out, n); } },
    };

    for (bool scopeBusy : { false, true })
    {
        // The second pass holds the scope flag, to show that the count check does not depend on
        // it; the flag is released once, after both passes.
        if (scopeBusy)
            ASSERT_TRUE (ProcessorTestAccess::scopeLock (p).tryTake());

        for (const auto& accessor : accessors)
        {
            for (int n : { 0, -5 })
            {
                std::vector<float> out (200, 7.0f);
                accessor.read (p, out.data(), n);
                EXPECT_EQ (out, std::vector<float> (200, 7.0f)) << accessor.name << ", n = " << n << (scopeBusy ? ", scope busy" : "");
            }
        }
    }
    ProcessorTestAccess::scopeLock (p).release();
}

// A publication computed before a band count or mode change is dropped when it would reach
// the front after the change: the levels stay at -120 and the correlations and balances at
// what the last publication before the change showed.
TEST (ExchangeBlocks, BandPublicationFromBeforeARestartNeverReachesTheFront)
{
    BandExchange exchange;
    // Builds a publication with every band at the given value; correlations and balances get a
    // hundredth of it, so -10 becomes -0.1 there.
    const auto publicationOf = [] (float value)
    {
        BandPublication p;
        p.count = BandLayout::maxBands;
        std::fill (std::begin (p.levels), std::end (p.levels), value);
        std::fill (std::begin (p.sideLevels), std::end (p.sideLevels), value);
        std::fill (std::begin (p.correlations), std::end (p.correlations), value / 100.0f);
        std::fill (std::begin (p.balances), std::end (p.balances), value / 100.0f);
        return p;
    };
    const auto front = [&exchange]
    {
        std::vector<float> values (4 * BandLayout::maxBands);
        // The front is read as four runs of 62: levels at 0, side levels at 62, correlations at
        // 124 and balances at 186.
        exchange.readLevels (values.data(), 62, 62);
        exchange.readSideLevels (values.data() + 62, 62, 62);
        exchange.readCorrelations (values.data() + 124, 62, 62);
        exchange.readBalances (values.data() + 186, 62, 62);
        return values;
    };

    // publish accepts a publication tagged with the current restart count and returns true.
    ASSERT_TRUE (exchange.publish (publicationOf (-10.0f), exchange.getRestartCount()));
    const auto beforeRestart = front();
    EXPECT_EQ (beforeRestart[0], -10.0f);

    for (int publicationsUnderWay : { 1, 2 })
    {
        // The count is taken before restart, so every publish below carries a stale tag and is
        // refused; the second pass restarts again from the count the first pass left.
        const auto restartCount = exchange.getRestartCount();
        exchange.restart();
        for (int i = 0; i < publicationsUnderWay; ++i)
            EXPECT_FALSE (exchange.publish (publicationOf (-30.0f), restartCount));

        auto expected = beforeRestart;
        // After a restart, the first 124 entries (levels and side levels) read -120, while
        // correlations and balances keep the -0.1 of the last accepted publication.
        std::fill (expected.begin(), expected.begin() + 124, -120.0f);
        EXPECT_EQ (front(), expected);
    }

    EXPECT_TRUE (exchange.publish (publicationOf (-20.0f), exchange.getRestartCount()));
    const auto after = front();
    EXPECT_EQ (after[0], -20.0f);
    // A publication with the current count is accepted again: -20 appears in the levels, and -20 /
    // 100 = -0.2 in the correlations.
    EXPECT_EQ (after[124], -0.2f);
}

TEST (ExchangeBlocks, GainToDecibels)
{
    struct Case { float gain; float db; };
    // Within 1e-3, 0.1 gives -20 and 2 gives 6.0206; 0 and 1e-11 read -120, while 1e-10 still
    // gives the computed -200.
    for (auto c : { Case { 1.0f, 0.0f }, Case { 0.0f, -120.0f }, Case { 1.0e-11f, -120.0f }, Case { 0.1f, -20.0f },
                    Case { 1.0e-10f, -200.0f }, Case { 2.0f, 6.0206f } })
        EXPECT_NEAR (VornAudioProcessor::gainToDecibels (c.gain), c.db, 1.0e-3f) << c.gain;
}
