/*
 * Tests the per-channel meter's peak hold and decaying peak, then the processor's published level
 * and loudness readings as the editor receives them. readResults flattens both reading structs
 * into twelve values in a fixed order, which the tests index by position. Prepared readies the
 * processor at 48 kHz before a driver feeds it blocks from generators that depend only on the
 * sample index. Several tests take the processor's meter lock through test access to check three
 * things: a publication skipped while a reader holds the lock leaves the previous values in place,
 * the next publication covers the peak of both periods, and a loudness reset reaches readers at
 * once.
 */
#include "processor/ChannelMeter.h"
#include "processor/VornAudioProcessor.h"
#include "support/ProcessorDriver.h"

#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// The level meters and the twelve meter results as the editor reads them.
namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double rate = 48000.0;

    using Results = std::array<float, 12>;

    // Index map: 0/1 sample peak, 2/3 RMS, 4/5 held peak, 6 momentary, 7 short-term, 8 integrated,
    // 9/10 true peak, 11 loudness range. EXPECT is used rather than ASSERT because googletest's
    // fatal assertions need a void function.
    Results readResults (VornAudioProcessor& p)
    {
        LevelReadings level;
        LoudnessReadings loud;
        EXPECT_TRUE (p.getLevelReadings (level));
        EXPECT_TRUE (p.getLoudnessReadings (loud));
        return { level.peakL, level.peakR, level.rmsL, level.rmsR, level.holdL, level.holdR,
                 loud.momentary, loud.shortTerm, loud.integrated, loud.truePeakL, loud.truePeakR, loud.loudnessRange };
    }

    ProcessorDriver::Generator sine (double frequency, float amplitude, bool bothChannels)
    {
        // The phase comes from the absolute sample index, so the tone runs on unbroken across host
        // blocks. The right channel either copies the left or stays silent.
        return [=] (long long i, float& l, float& r)
        {
            l = amplitude * (float) std::sin (twoPi * frequency * (double) i / rate);
            r = bothChannels ? l : 0.0f;
        };
    }

    // Noise from the sample index alone, so every run sees the same signal.
    float hashNoise (long long i)
    {
        auto x = (std::uint32_t) (i * 2654435761LL);
        x ^= x >> 15;
        x *= 2246822519u;
        x ^= x >> 13;
        // The top 24 bits, 0 to 16777215, are scaled by 2 / 16777216 and shifted down by 1, giving
        // values in [-1, 1).
        return (float) (x >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

    float decibels (double gain) { return (float) (20.0 * std::log10 (gain)); }

    struct Prepared
    {
        // The driver member is built from processor, which is declared first; the processor is
        // prepared in the constructor body, before any test runs audio.
        Prepared() { processor.prepareToPlay (rate, 512); }
        VornAudioProcessor processor;
        ProcessorDriver driver { processor };
    };
}

//==============================================================================
TEST (ChannelMeter, HeldPeakHoldsFor24000SamplesThenReleases)
{
    // The per-sample coefficient for a 0.8 s time constant: exp (-1 / 38400).
    const float release = std::exp (-1.0f / (0.8f * (float) rate));
    ChannelMeter m;
    m.processSample (1.0f, 0.001f, release);

    for (int k = 1; k <= 24000; ++k)
    {
        m.processSample (0.0f, 0.001f, release);
        // The hold stays at 1 for exactly 24000 samples after the peak.
        ASSERT_EQ (m.peakHold, 1.0f) << "after " << k << " samples";
    }
    m.processSample (0.0f, 0.001f, release);
    // On the 24001st sample the hold starts falling, multiplied by the release coefficient once.
    EXPECT_EQ (m.peakHold, release);

    for (int k = 1; k < 48000; ++k)
        m.processSample (0.0f, 0.001f, release);
    // That makes 48000 multiplications in all: exp (-48000 / 38400) = exp (-1.25), which is -10.86
    // dB.
    EXPECT_NEAR (decibels (m.peakHold), -10.86f, 0.05f); // one second of release
}

TEST (ChannelMeter, DecayingPeakFallsFromTheFirstSample)
{
    ChannelMeter m;
    // The input is -1, so the peak is taken by magnitude.
    m.processSample (-1.0f, 0.001f, 0.9999f);
    EXPECT_EQ (m.decayPeak, 1.0f);

    m.processSample (0.0f, 0.001f, 0.9999f);
    // decayPeak falls by a factor of 0.99998 on each sample after the peak, starting with the very
    // next one.
    EXPECT_EQ (m.decayPeak, 0.99998f);
    m.processSample (0.0f, 0.001f, 0.9999f);
    EXPECT_EQ (m.decayPeak, 0.99998f * 0.99998f);

    // 47998 more samples bring the total to 48000 factors; 0.99998^48000 is about -8.3 dB.
    for (int k = 2; k < 48000; ++k)
        m.processSample (0.0f, 0.001f, 0.9999f);
    // About -8.3 dB; the repeated single-precision product drifts by about 0.01 dB.
    EXPECT_NEAR (decibels (m.decayPeak), decibels (std::pow (0.99998, 48000.0)), 0.02f);
}

TEST (ChannelMeter, EqualPeaksRenewTheHold)
{
    ChannelMeter m;
    for (int i = 0; i < 100000; ++i)
    {
        // Each sample's magnitude equals the held 0.5, so each one resets the count to
        // holdSamples. Over 100000 samples, well beyond 24000, the hold would otherwise have
        // released.
        m.processSample (i % 2 == 0 ? 0.5f : -0.5f, 0.001f, 0.9f);
        ASSERT_EQ (m.peakHoldCount, ChannelMeter::holdSamples);
    }
    EXPECT_EQ (m.peakHold, 0.5f);
}

//==============================================================================
TEST (MeterPublication, DigitalSilenceReadsMinus120Everywhere)
{
    Prepared t;
    const auto before = readResults (t.processor);
    t.driver.runSilence (5 * (long long) rate);
    const auto after = readResults (t.processor);

    for (const auto& r : { before, after })
    {
        // The first eleven values sit at the -120 floor both before any audio and after five
        // seconds of silence, and the range sits at 0.
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ (r[(size_t) i], -120.0f) << "value " << i;
        EXPECT_EQ (r[11], 0.0f);
    }
}

TEST (MeterPublication, FullScaleSineLevelsAndLoudness)
{
    struct Case { int channels; bool both; float loudness, rmsR; };
    // Stereo with both channels driven reads 0 LUFS. Left only reads 3.01 less, with a silent
    // right RMS. A single channel also reads 0, and the right RMS shows the same -3.01 as the
    // left.
    const Case cases[] = { { 2, true, 0.0f, -3.01f }, { 2, false, -3.01f, -120.0f }, { 1, false, 0.0f, -3.01f } };

    // 3 s plus 1024 samples.
    constexpr long long wholeSecondsAndABit = 3 * (long long) rate + 1024; // the short-term window is full

    for (const auto& c : cases)
    {
        // The trace reads 21, 20 or 10 for the three cases.
        SCOPED_TRACE (c.channels * 10 + (int) c.both);
        Prepared t;
        t.driver.numChannels = c.channels;
        t.driver.run (wholeSecondsAndABit, sine (997.0, 1.0f, c.both));
        LevelReadings level;
        LoudnessReadings loud;
        ASSERT_TRUE (t.processor.getLevelReadings (level));
        ASSERT_TRUE (t.processor.getLoudnessReadings (loud));

        EXPECT_NEAR (loud.momentary, c.loudness, 0.1f);
        EXPECT_NEAR (loud.shortTerm, c.loudness, 0.1f);
        EXPECT_NEAR (level.peakL, 0.0f, 0.05f);
        EXPECT_NEAR (level.holdL, 0.0f, 0.05f);
        EXPECT_NEAR (loud.truePeakL, 0.0f, 0.05f);
        EXPECT_NEAR (level.rmsL, -3.01f, 0.05f);
        EXPECT_NEAR (level.rmsR, c.rmsR, 0.05f);
    }
}

TEST (MeterPublication, SkippedPublicationKeepsValuesAndPeakCoversBothPeriods)
{
    Prepared t;
    const auto spikeAt = [] (float amplitude)
    {
        // One spike per 128 samples, at sample 10 of each run.
        return [amplitude] (long long i, float& l, float& r) { l = i % 128 == 10 ? amplitude : 0.0f; r = 0.0f; };
    };

    t.driver.run (128, spikeAt (0.5f));
    EXPECT_NEAR (readResults (t.processor)[0], decibels (0.5), 1.0e-4f);

    ASSERT_TRUE (ProcessorTestAccess::meterLock (t.processor).tryTake());
    t.driver.run (128, spikeAt (0.25f));
    ProcessorTestAccess::meterLock (t.processor).release();
    // The run made while the lock was held published nothing, so the reader still sees 0.5.
    EXPECT_NEAR (readResults (t.processor)[0], decibels (0.5), 1.0e-4f);

    t.driver.run (128, spikeAt (0.1f));
    // The first publication after release reports 0.25, the larger peak from the skipped run and
    // this run together.
    EXPECT_NEAR (readResults (t.processor)[0], decibels (0.25), 1.0e-4f);

    t.driver.run (128, spikeAt (0.1f));
    // Once the skipped run is covered, only the current run's 0.1 shows.
    EXPECT_NEAR (readResults (t.processor)[0], decibels (0.1), 1.0e-4f);
}

// One full-scale sample at the first, a middle or the last sample of a host block, read
// after every block as a low-latency host's editor reads: the over reaches the take right
// after its block and no other, whether the block ends before, on or after a 128-sample
// publication, and every take after it reads silence.
TEST (MeterPublication, EachSampleReachesOneTake)
{
    // 6 block sizes times 3 places times 4 starting blocks: 72 cases.
    for (int blockSize : { 32, 64, 100, 480, 512, 1024 })
        for (int place : { 0, blockSize / 2, blockSize - 1 })
            for (int blocksBefore : { 0, 1, 2, 3 })
            {
                SCOPED_TRACE (::testing::Message() << blockSize << "-sample blocks, sample " << place
                                                   << " of block " << blocksBefore);
                Prepared t;
                t.driver.blockSize = blockSize;
                const long long overAt = (long long) blocksBefore * blockSize + place;
                const ProcessorDriver::Generator signal = [overAt] (long long i, float& l, float& r)
                {
                    l = i == overAt ? 1.0f : 0.0f;
                    // The right channel gets the negated over, so it too must be read by
                    // magnitude.
                    r = -l;
                };

                // The takes that read anything but silence, by the block they follow.
                std::vector<int> loudTakesL, loudTakesR;
                float overL = -120.0f, overR = -120.0f;
                // After the over, at least 8 blocks or enough to pass 2048 samples: 64 blocks at
                // size 32, 8 at size 1024.
                const int blocks = blocksBefore + 1 + std::max (8, 2048 / blockSize);
                for (int block = 0; block < blocks; ++block)
                {
                    t.driver.run (blockSize, signal);
                    LevelReadings level;
                    ASSERT_TRUE (t.processor.takeLevelReadings (level));
                    if (level.peakL != -120.0f)
                        loudTakesL.push_back (block);
                    if (level.peakR != -120.0f)
                        loudTakesR.push_back (block);
                    if (block == blocksBefore)
                    {
                        overL = level.peakL;
                        overR = level.peakR;
                    }
                }
                EXPECT_EQ (loudTakesL, std::vector<int> { blocksBefore });
                EXPECT_EQ (loudTakesR, std::vector<int> { blocksBefore });
                // A full-scale sample reads exactly 0 dB.
                EXPECT_EQ (overL, 0.0f);
                EXPECT_EQ (overR, 0.0f);
            }
}

TEST (MeterPublication, ResetRestartsLoudnessOnlyAndAtOnce)
{
    Prepared t;
    t.driver.run (5 * (long long) rate, sine (1000.0, 0.5f, true));
    const auto before = readResults (t.processor);
    ASSERT_GT (before[8], -20.0f);

    // The reset takes effect before any further audio, so it is seen by the very next read.
    t.processor.resetLoudness();
    const auto after = readResults (t.processor);

    for (int i : { 0, 1, 2, 3, 4, 5, 9, 10 })
        EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << "value " << i;
    for (int i : { 6, 7, 8 })
        EXPECT_EQ (after[(size_t) i], -120.0f) << "value " << i;
    EXPECT_EQ (after[11], 0.0f);

    // The next block: the TP values fall on from where they were, the windows refill.
    t.driver.runSilence (128);
    const auto next = readResults (t.processor);
    // With one silent block, the true peak falls by less than 0.05 dB, the held peak is still
    // inside its hold, and the loudness windows stay empty.
    EXPECT_LT (next[9], before[9]);
    EXPECT_GT (next[9], before[9] - 0.05f);
    EXPECT_EQ (next[4], before[4]);
    EXPECT_EQ (next[6], -120.0f);
    EXPECT_EQ (next[8], -120.0f);

    t.driver.run (128, sine (1000.0, 0.5f, true));
    const auto refilling = readResults (t.processor);
    EXPECT_GT (refilling[6], -120.0f);
    // After one 128-sample block of tone, the momentary window is barely filled, so it reads more
    // than 15 dB under its earlier value.
    EXPECT_LT (refilling[6], before[6] - 15.0f);
}

TEST (MeterPublication, HostBlockSizeDoesNotChangeThePublishedValues)
{
    // Two-second steps of noise and tone over 4.2 s, so both histograms take entries as well.
    const ProcessorDriver::Generator signal = [] (long long i, float& l, float& r)
    {
        // Each step lasts 96000 samples (2 s at 48 kHz). The left channel is noise whose amplitude
        // cycles through 0.5, 0.05 and 0.2; the right is a sine on even steps and quiet noise on
        // odd ones.
        const long long step = i / 96000;
        const float amplitude = step % 3 == 0 ? 0.5f : (step % 3 == 1 ? 0.05f : 0.2f);
        l = amplitude * hashNoise (i);
        r = step % 2 == 0 ? amplitude * (float) std::sin (0.07 * (double) i) : hashNoise (i + 7) * 0.01f;
    };
    // 200704 samples, or 1568 publications of 128.
    constexpr long long total = 49 * 4096;

    // Observable publications: after each host block, the one from the last boundary passed.
    const auto record = [&] (int blockSize)
    {
        Prepared t;
        t.driver.blockSize = blockSize;
        std::vector<std::pair<long long, Results>> seen;
        long long lastBoundary = 0;
        while (t.driver.position < total)
        {
            t.driver.run (blockSize, signal);
            // A block of 1 or 37 crosses at most one boundary, so every publication is recorded. A
            // block of 4096 crosses 32, and only the last one is seen, giving 49 entries.
            const long long boundary = t.driver.position / 128;
            if (boundary != lastBoundary)
                seen.emplace_back (boundary, readResults (t.processor));
            lastBoundary = boundary;
        }
        return seen;
    };

    const auto reference = record (128);
    ASSERT_EQ (reference.size(), (size_t) (total / 128));
    // An integrated value above -40 and a positive range show that the gated measurements took
    // entries.
    EXPECT_GT (reference.back().second[8], -40.0f);
    EXPECT_GT (reference.back().second[11], 0.0f);

    for (int blockSize : { 1, 37, 4096 })
    {
        SCOPED_TRACE (blockSize);
        const auto seen = record (blockSize);
        ASSERT_EQ (seen.size(), blockSize == 4096 ? reference.size() / 32 : reference.size());
        for (const auto& [boundary, results] : seen)
            ASSERT_EQ (results, reference[(size_t) boundary - 1].second) << "boundary " << boundary;
    }
}

// RESET while a block is inside processBlock, once with the meter flag free and once while
// the reader holds it (the publications in between are skipped): from the press on, every
// reading shows the cleared loudness values or ones refilling from them, never older ones.
TEST (MeterPublication, ResetInsideABlockNeverShowsOlderLoudness)
{
    // Both 4000 and 4256 are multiples of the 32-sample steps, so the callback lands exactly on
    // them. Otherwise the reset would never be pressed and the lock never released.
    constexpr int resetAt = 4000, heldFor = 256;

    for (bool readerHoldsTheFlag : { false, true })
    {
        SCOPED_TRACE (readerHoldsTheFlag ? "reader holds the meter flag" : "meter flag free");
        Prepared t;
        const auto tone = sine (1000.0, 0.5f, true);
        t.driver.run (5 * (long long) rate, tone);
        const auto before = readResults (t.processor);
        ASSERT_GT (before[8], -10.0f);
        ASSERT_GT (before[11], -1.0f);

        juce::AudioBuffer<float> block (2, 8192);
        // The block continues from the driver's position, so the tone runs on without a break.
        ProcessorDriver::fill (block, t.driver.position, tone);

        auto& meterLock = ProcessorTestAccess::meterLock (t.processor);
        int readings = 0;
        ProcessorTestAccess::processBlockInSteps (t.processor, block, 32, [&] (int done)
        {
            if (done == resetAt)
            {
                if (readerHoldsTheFlag)
                    ASSERT_TRUE (meterLock.tryTake());
                t.processor.resetLoudness();
            }
            if (readerHoldsTheFlag && done == resetAt + heldFor)
                meterLock.release();

            // Readings are checked from the press on, or, when the reader holds the flag, from its
            // release on.
            if (done < resetAt || (readerHoldsTheFlag && done < resetAt + heldFor))
                return;

            const auto now = readResults (t.processor);
            ++readings;
            EXPECT_LT (now[6], before[6] - 3.0f) << "momentary after sample " << done;
            EXPECT_LT (now[7], before[7] - 10.0f) << "short-term after sample " << done;
            EXPECT_EQ (now[8], -120.0f) << "integrated after sample " << done;
            EXPECT_EQ (now[11], 0.0f) << "loudness range after sample " << done;
        });
        // This comes to 132 checked readings with the flag free and 124 when it is held.
        EXPECT_GT (readings, 100);
    }
}

// The reader holds the flag when RESET is pressed and no audio runs before its next tick.
TEST (MeterPublication, ResetWhileTheReaderHoldsTheFlagReadsClearedAtOnce)
{
    Prepared t;
    t.driver.run (5 * (long long) rate, sine (1000.0, 0.5f, true));
    const auto before = readResults (t.processor);

    auto& meterLock = ProcessorTestAccess::meterLock (t.processor);
    ASSERT_TRUE (meterLock.tryTake());
    t.processor.resetLoudness();
    // The lock is released with no audio run in between, so nothing but the reset itself can have
    // cleared the values read next.
    meterLock.release();

    const auto after = readResults (t.processor);
    for (int i : { 6, 7, 8 })
        EXPECT_EQ (after[(size_t) i], -120.0f) << "value " << i;
    EXPECT_EQ (after[11], 0.0f);
    for (int i : { 0, 1, 2, 3, 4, 5, 9, 10 })
        EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << "value " << i;
}
