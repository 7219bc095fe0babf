#include "processor/BandAnalyser.h"
#include "processor/VornAudioProcessor.h"
#include "support/ProcessorDriver.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <algorithm>
#include <random>
#include <string>

namespace
{
    constexpr int maxBands = BandLayout::maxBands;
    constexpr double rate = 48000.0;
    constexpr double twoPi = 2.0 * 3.141592653589793;

    // All 62 entries of the four front buffers, including those above the band count.
    struct BandSnapshot
    {
        float levels[maxBands], sideLevels[maxBands], correlations[maxBands], balances[maxBands];

        explicit BandSnapshot (VornAudioProcessor& processor)
        {
            auto& exchange = processor.getBandExchange();
            exchange.readLevels (levels, maxBands, maxBands);
            exchange.readSideLevels (sideLevels, maxBands, maxBands);
            exchange.readCorrelations (correlations, maxBands, maxBands);
            exchange.readBalances (balances, maxBands, maxBands);
        }

        bool operator== (const BandSnapshot& other) const { return std::memcmp (this, &other, sizeof (*this)) == 0; }
    };

    // A sine at `frequency` with gain `leftGain` on the left and `rightGain` on the right.
    ProcessorDriver::Generator sine (double frequency, float leftGain, float rightGain)
    {
        return [=] (long long n, float& l, float& r)
        {
            const auto x = (float) std::sin (twoPi * frequency * (double) n / rate);
            l = leftGain * x;
            r = rightGain * x;
        };
    }

    // Independent uniform noise of amplitude 0.25 on each channel, or the same noise on both.
    ProcessorDriver::Generator noise (unsigned seed, bool independent = true)
    {
        auto engine = std::make_shared<std::mt19937> (seed);
        return [engine, independent] (long long, float& l, float& r)
        {
            std::uniform_real_distribution<float> uniform (-0.25f, 0.25f);
            l = uniform (*engine);
            r = independent ? uniform (*engine) : l;
        };
    }

    struct BandProcessor
    {
        VornAudioProcessor processor;
        ProcessorDriver driver { processor };

        BandProcessor (int bands, int mode, int blockSize = 480)
        {
            processor.setNumBands (bands);
            processor.setAnalysisMode (mode);
            processor.prepareToPlay (rate, blockSize);
            driver.blockSize = blockSize;
        }

        BandSnapshot run (double seconds, const ProcessorDriver::Generator& generator)
        {
            driver.run ((long long) (seconds * rate), generator);
            return BandSnapshot (processor);
        }
    };

    int bandIndexOf (int bands, float centre)
    {
        const float* centres = BandLayout::centresFor (bands);
        for (int i = 0; i < bands; ++i)
            if (centres[i] == centre)
                return i;
        return -1;
    }

    const float sineDb = 20.0f * std::log10 (0.5f);
}

//==============================================================================
TEST (BandAnalysis, PowerToDecibelsFloorsAndCaps)
{
    const struct { float power, decibels; } cases[] = {
        { 0.0f, -120.0f }, { 1.0e-21f, -120.0f }, { 1.0e-13f, -120.0f }, { 1.0e-12f, -120.0f },
        { 1.0e-6f, -60.0f }, { 0.01f, -20.0f }, { 1.0f, 0.0f }, { 3.9f, 10.0f * std::log10 (3.9f) },
        { 4.0f, 6.0f }, { 1.0e30f, 6.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (BandAnalyser::powerToDecibels (c.power), c.decibels, 1.0e-4f) << "power " << c.power;
}

TEST (BandAnalysis, SetNumBandsKeepsOnlyValidCounts)
{
    const struct { int requested, bands; const float* centres; } cases[] = {
        { 40, 31, BandLayout::bandCentres31 }, { 62, 62, BandLayout::bandCentres62 },
        { 15, 15, BandLayout::bandCentres15 }, { 31, 31, BandLayout::bandCentres31 },
        { 0, 31, BandLayout::bandCentres31 },  { -15, 31, BandLayout::bandCentres31 },
    };
    VornAudioProcessor processor;
    for (const auto& c : cases)
    {
        processor.setNumBands (c.requested);
        EXPECT_EQ (processor.getNumBands(), c.bands) << c.requested;
        EXPECT_EQ (processor.getBandCentres(), c.centres) << c.requested;
    }
    EXPECT_EQ (BandLayout::bandCentres15[14], 16000.0f);
    EXPECT_EQ (BandLayout::bandCentres31[2], 31.5f);
    EXPECT_EQ (BandLayout::bandCentres62[61], 22400.0f);
}

TEST (BandAnalysis, SilenceGivesFloorValues)
{
    BandProcessor band (62, 3);
    for (const auto& snapshot : { BandSnapshot (band.processor), band.run (0.2, sine (1000.0, 0.0f, 0.0f)) })
    {
        for (int i = 0; i < maxBands; ++i)
        {
            EXPECT_EQ (snapshot.levels[i], -120.0f);
            EXPECT_EQ (snapshot.sideLevels[i], -120.0f);
            EXPECT_EQ (snapshot.correlations[i], 0.0f);
            EXPECT_EQ (snapshot.balances[i], 0.0f);
        }
    }
}

//==============================================================================
// A 1 kHz sine in various stereo forms: correlation and balance in its band, and whether
// bank A and bank B see it.
TEST (BandAnalysis, CorrelationBalanceAndBanksFollowTheStereoForm)
{
    const struct
    {
        const char* name;
        int mode;
        float leftGain, rightGain;
        float correlation, balance; // NAN: not checked
        bool levelInBankA, levelInBankB;
    } cases[] = {
        { "same on both, mode 0", 0, 0.5f, 0.5f, 1.0f, 0.0f, true, false },
        { "left only", 0, 0.5f, 0.0f, NAN, -1.0f, true, false },
        { "right only", 0, 0.0f, 0.5f, NAN, 1.0f, true, false },
        { "left = -right, mode 0", 0, 0.5f, -0.5f, -1.0f, 0.0f, false, false },
        { "left = -right, mode 1", 1, 0.5f, -0.5f, -1.0f, 0.0f, false, false },
        { "left = -right, mode 2 analyses the side", 2, 0.5f, -0.5f, -1.0f, 0.0f, true, false },
        { "left = -right, mode 3 puts the side in bank B", 3, 0.5f, -0.5f, -1.0f, 0.0f, false, true },
        { "same on both, mode 3", 3, 0.5f, 0.5f, 1.0f, 0.0f, true, false },
        { "same on both, mode 7 analyses the mid", 7, 0.5f, 0.5f, 1.0f, 0.0f, true, false },
        { "left = -right, mode 7", 7, 0.5f, -0.5f, -1.0f, 0.0f, false, false },
    };

    const int k = bandIndexOf (31, 1000.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BandProcessor band (31, c.mode);
        const auto snapshot = band.run (1.0, sine (1000.0, c.leftGain, c.rightGain));

        if (! std::isnan (c.correlation))
            EXPECT_NEAR (snapshot.correlations[k], c.correlation, 0.01f);
        EXPECT_NEAR (snapshot.balances[k], c.balance, 0.01f);

        // The analysed signal is the mid or side, (l +- r) / 2: a sine of amplitude 0.5 when
        // both channels carry it, 0.25 when one does.
        const float expectedDb = c.leftGain != 0.0f && c.rightGain != 0.0f ? sineDb : sineDb - 6.02f;
        for (int i = 0; i < 31; ++i)
        {
            const bool lit = i == k;
            if (c.levelInBankA && lit)
                EXPECT_NEAR (snapshot.levels[i], expectedDb, 1.5f);
            else if (! c.levelInBankA)
                EXPECT_EQ (snapshot.levels[i], -120.0f) << "band " << i;

            if (c.levelInBankB && lit)
                EXPECT_NEAR (snapshot.sideLevels[i], expectedDb, 1.5f);
            else if (! c.levelInBankB)
                EXPECT_EQ (snapshot.sideLevels[i], -120.0f) << "band " << i;
        }
    }
}

TEST (BandAnalysis, IndependentNoiseIsUncorrelated)
{
    BandProcessor band (31, 0);
    band.run (0.5, noise (7));

    const float* centres = BandLayout::bandCentres31;
    double sum = 0.0;
    int count = 0;
    for (int snapshotIndex = 0; snapshotIndex < 25; ++snapshotIndex)
    {
        const auto snapshot = band.run (0.1, noise (100 + (unsigned) snapshotIndex));
        for (int i = 0; i < 31; ++i)
        {
            if (centres[i] > 200.0f)
            {
                sum += snapshot.correlations[i];
                ++count;
            }
        }
    }
    EXPECT_NEAR (sum / count, 0.0, 0.1);
}

//==============================================================================
TEST (BandAnalysis, ModeIsStoredWithoutRangeTest)
{
    VornAudioProcessor processor;
    for (int mode : { 7, -1, 3, 0 })
    {
        processor.setAnalysisMode (mode);
        EXPECT_EQ (processor.getAnalysisMode(), mode);
    }
}

// A change of band count or mode restarts the levels at -120 at once and clears the banks
// and smoothed powers, so one publication of silence afterwards shows nothing of the tone.
TEST (BandAnalysis, BandCountAndModeChangesClearTheAnalysis)
{
    const struct
    {
        const char* name;
        void (*change) (VornAudioProcessor&);
    } changes[] = {
        { "same band count", [] (VornAudioProcessor& p) { p.setNumBands (31); } },
        { "62 bands", [] (VornAudioProcessor& p) { p.setNumBands (62); } },
        { "same mode", [] (VornAudioProcessor& p) { p.setAnalysisMode (3); } },
        { "mode 0", [] (VornAudioProcessor& p) { p.setAnalysisMode (0); } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        BandProcessor band (31, 3);
        band.run (1.0, sine (1000.0, 0.5f, 0.2f));
        band.run (1.0, sine (1000.0, 0.5f, -0.2f)); // bank B gets the side too

        c.change (band.processor);
        const BandSnapshot atOnce (band.processor);
        for (int i = 0; i < maxBands; ++i)
        {
            EXPECT_EQ (atOnce.levels[i], -120.0f);
            EXPECT_EQ (atOnce.sideLevels[i], -120.0f);
        }

        const auto afterOnePublication = band.run (64.0 / rate, sine (1000.0, 0.0f, 0.0f));
        for (int i = 0; i < maxBands; ++i)
        {
            EXPECT_EQ (afterOnePublication.levels[i], -120.0f) << "band " << i;
            EXPECT_EQ (afterOnePublication.sideLevels[i], -120.0f) << "band " << i;
            EXPECT_EQ (afterOnePublication.correlations[i], 0.0f) << "band " << i;
            EXPECT_EQ (afterOnePublication.balances[i], 0.0f) << "band " << i;
        }
    }
}

// The band count or mode changes while a block is inside processBlock, at several points
// between two publications. The mid carries a 100 Hz tone and the side a 1 kHz tone, which
// bank A analyses after the change. In every publication after it the 1 kHz band is the
// loudest one of the new layout (before the first one every level reads -120) and the left
// and right banks find the side tone anticorrelated there. The banks restart from silence,
// so for the first 5 ms, while the narrow filters build up, the band next to it may lead.
TEST (BandAnalysis, NoPublicationAfterALayoutChangeCarriesTheOldLayout)
{
    const struct
    {
        const char* name;
        int bands, mode;
        void (*change) (VornAudioProcessor&);
    } cases[] = {
        { "31 to 15 bands", 31, 2, [] (VornAudioProcessor& p) { p.setNumBands (15); } },
        { "31 to 62 bands", 31, 2, [] (VornAudioProcessor& p) { p.setNumBands (62); } },
        { "62 to 31 bands", 62, 2, [] (VornAudioProcessor& p) { p.setNumBands (31); } },
        { "mid to side", 31, 0, [] (VornAudioProcessor& p) { p.setAnalysisMode (2); } },
    };
    const auto midAndSide = [] (long long n, float& l, float& r)
    {
        const auto mid = 0.3f * (float) std::sin (twoPi * 100.0 * (double) n / rate);
        const auto side = 0.3f * (float) std::sin (twoPi * 1000.0 * (double) n / rate);
        l = mid + side;
        r = mid - side;
    };
    const int buildUp = (int) (0.005 * rate);

    for (const auto& c : cases)
    {
        for (int changeAt : { 4800, 4816, 4848, 4864 })
        {
            SCOPED_TRACE (std::string (c.name) + ", change after sample " + std::to_string (changeAt));
            BandProcessor band (c.bands, c.mode);
            band.driver.run ((long long) (0.5 * rate), midAndSide);

            juce::AudioBuffer<float> block (2, 9600);
            ProcessorDriver::fill (block, band.driver.position, midAndSide);

            int publicationsSeen = 0;
            ProcessorTestAccess::processBlockInSteps (band.processor, block, 16, [&] (int done)
            {
                if (done == changeAt)
                    c.change (band.processor);
                if (done < changeAt)
                    return;

                const int bands = band.processor.getNumBands();
                float levels[maxBands], correlations[maxBands];
                band.processor.getBandLevels (levels, maxBands);
                band.processor.getBandCorrelations (correlations, maxBands);

                const int loudest = (int) (std::max_element (levels, levels + bands) - levels);
                if (levels[loudest] == -120.0f)
                    return;

                ++publicationsSeen;
                const int k = bandIndexOf (bands, 1000.0f);
                if (done - changeAt < buildUp)
                    ASSERT_LE (std::abs (loudest - k), 1) << "after sample " << done;
                else
                    ASSERT_EQ (loudest, k) << "after sample " << done;
                ASSERT_LT (correlations[k], 0.0f) << "after sample " << done;
            });

            EXPECT_GT (publicationsSeen, 250);
        }
    }
}

TEST (BandAnalysis, EntriesAboveTheBandCountStayEmpty)
{
    BandProcessor band (62, 3);
    band.run (0.3, noise (3));
    band.processor.setNumBands (15);
    const auto snapshot = band.run (0.3, noise (4));

    for (int i = 0; i < 15; ++i)
    {
        EXPECT_GT (snapshot.levels[i], -60.0f) << "band " << i;
        EXPECT_GT (snapshot.sideLevels[i], -60.0f) << "band " << i;
        EXPECT_NE (snapshot.correlations[i], 0.0f) << "band " << i;
    }
    for (int i = 15; i < maxBands; ++i)
    {
        EXPECT_EQ (snapshot.levels[i], -120.0f) << "band " << i;
        EXPECT_EQ (snapshot.sideLevels[i], -120.0f) << "band " << i;
        EXPECT_EQ (snapshot.correlations[i], 0.0f) << "band " << i;
        EXPECT_EQ (snapshot.balances[i], 0.0f) << "band " << i;
    }
}

// At low rates the top centres lie at or above half the rate, where no signal can be: those
// bands read rest whatever plays, while the bands below go on measuring. The left channel is
// louder, so a band that carried the tone would read correlation +1 and balance -0.6; mode 3
// runs the side bank too.
TEST (BandAnalysis, BandsAtOrAboveHalfTheRateReadRest)
{
    for (double sampleRate : { 8000.0, 22050.0, 32000.0, 44100.0 })
        for (int bands : { 31, 62 })
            for (double frequency : { 0.44 * sampleRate, 1000.0 })
            {
                SCOPED_TRACE (std::to_string (bands) + " bands at " + std::to_string (sampleRate) + " Hz, tone at "
                              + std::to_string (frequency) + " Hz");
                VornAudioProcessor processor;
                processor.setNumBands (bands);
                processor.setAnalysisMode (3);
                processor.prepareToPlay (sampleRate, 256);
                ProcessorDriver driver { processor, 256 };

                const double step = twoPi * frequency / sampleRate;
                const ProcessorDriver::Generator tone = [step] (long long n, float& l, float& r)
                {
                    l = (float) (0.5 * std::sin (step * (double) n));
                    r = 0.5f * l;
                };
                driver.run ((long long) (0.5 * sampleRate), tone);

                // The most any band shows over the next 40 publications.
                float highestLevel[maxBands], highestSideLevel[maxBands], largestCorrelation[maxBands], largestBalance[maxBands];
                std::fill (std::begin (highestLevel), std::end (highestLevel), -200.0f);
                std::fill (std::begin (highestSideLevel), std::end (highestSideLevel), -200.0f);
                std::fill (std::begin (largestCorrelation), std::end (largestCorrelation), 0.0f);
                std::fill (std::begin (largestBalance), std::end (largestBalance), 0.0f);
                for (int publication = 0; publication < 40; ++publication)
                {
                    driver.run (64, tone);
                    const BandSnapshot snapshot (processor);
                    for (int i = 0; i < maxBands; ++i)
                    {
                        highestLevel[i] = std::max (highestLevel[i], snapshot.levels[i]);
                        highestSideLevel[i] = std::max (highestSideLevel[i], snapshot.sideLevels[i]);
                        largestCorrelation[i] = std::max (largestCorrelation[i], std::abs (snapshot.correlations[i]));
                        largestBalance[i] = std::max (largestBalance[i], std::abs (snapshot.balances[i]));
                    }
                }

                const float* centres = BandLayout::centresFor (bands);
                float loudestBelowHalfTheRate = -120.0f;
                for (int i = 0; i < bands; ++i)
                {
                    if (centres[i] < 0.5 * sampleRate)
                    {
                        loudestBelowHalfTheRate = std::max (loudestBelowHalfTheRate, highestLevel[i]);
                        continue;
                    }
                    EXPECT_EQ (highestLevel[i], -120.0f) << centres[i] << " Hz";
                    EXPECT_EQ (highestSideLevel[i], -120.0f) << centres[i] << " Hz";
                    EXPECT_EQ (largestCorrelation[i], 0.0f) << centres[i] << " Hz";
                    EXPECT_EQ (largestBalance[i], 0.0f) << centres[i] << " Hz";
                }
                EXPECT_GT (loudestBelowHalfTheRate, -30.0f);
            }
}

TEST (BandAnalysis, HostBlockSizeDoesNotChangeThePublications)
{
    for (int mode : { 0, 3 })
    {
        BandProcessor reference (62, mode, 4096);
        const auto expected = reference.run (0.3, noise (11));

        for (int blockSize : { 1, 127, 128, 480 })
        {
            BandProcessor band (62, mode, blockSize);
            EXPECT_TRUE (band.run (0.3, noise (11)) == expected) << "mode " << mode << ", blocks of " << blockSize;
        }
    }
}

TEST (BandAnalysis, LevelsNeverExceedSixDecibels)
{
    BandProcessor band (62, 3);
    const auto snapshot = band.run (0.5, sine (1000.0, 8.0f, 0.0f)); // mid and side at +12 dB

    const int k = bandIndexOf (62, 1000.0f);
    EXPECT_EQ (snapshot.levels[k], 6.0f);
    EXPECT_EQ (snapshot.sideLevels[k], 6.0f);
    for (int i = 0; i < maxBands; ++i)
    {
        EXPECT_LE (snapshot.levels[i], 6.0f);
        EXPECT_LE (snapshot.sideLevels[i], 6.0f);
    }
}

//==============================================================================
// After a tone stops the band envelope falls by 0.999 per R samples (R = 1, 2, 4 for 15, 31,
// 62 bands) while the banks step at every sample.
TEST (BandAnalysis, EnvelopeFallsByTheFactorPerRSamples)
{
    const struct { int bands, samplesPerStep; } cases[] = { { 15, 1 }, { 31, 2 }, { 62, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bands);
        BandProcessor band (c.bands, 0);
        const int k = bandIndexOf (c.bands, 10000.0f);
        band.run (0.5, sine (10000.0, 0.5f, 0.5f));

        // The filter has rung out long before the first reading.
        const auto first = band.run (640.0 / rate, sine (0.0, 0.0f, 0.0f));
        const auto second = band.run (4800.0 / rate, sine (0.0, 0.0f, 0.0f));
        const float expectedDrop = 4800.0f / (float) c.samplesPerStep * 10.0f * std::log10 (0.999f);
        EXPECT_NEAR (second.levels[k] - first.levels[k], expectedDrop, 0.05f);
    }
}

// The smoothed powers follow a 150 ms one-pole: when a tone moves from the left channel to
// the right, the balance crosses 0 after 150 ms * ln 2 (plus a few ms while the narrow band
// filters ring out and build up).
TEST (BandAnalysis, PowersFollowA150MillisecondOnePole)
{
    for (int bands : { 15, 31, 62 })
    {
        SCOPED_TRACE (bands);
        BandProcessor band (bands, 0, 64);
        const int k = bandIndexOf (bands, 1000.0f);
        band.run (1.0, sine (1000.0, 0.5f, 0.0f));

        double crossing = -1.0;
        for (int publication = 1; publication <= 200 && crossing < 0.0; ++publication)
            if (band.run (64.0 / rate, sine (1000.0, 0.0f, 0.5f)).balances[k] > 0.0f)
                crossing = publication * 64.0 / rate;

        EXPECT_NEAR (crossing, 0.15 * std::log (2.0), 0.006);
    }
}

// An absurdly loud input overflows the squared band outputs; the infinities are cleared
// instead of turning every later correlation and balance into NaN for good.
TEST (BandAnalysis, OverflowingInputLeavesNoNonFiniteResults)
{
    BandProcessor band (31, 3);
    band.run (0.1, sine (1000.0, 1.0e25f, 0.5e25f));
    const auto snapshot = band.run (0.5, sine (1000.0, 0.5f, 0.5f));

    for (int i = 0; i < 31; ++i)
    {
        EXPECT_TRUE (snapshot.correlations[i] >= -1.0f && snapshot.correlations[i] <= 1.0f) << snapshot.correlations[i];
        EXPECT_TRUE (snapshot.balances[i] >= -1.0f && snapshot.balances[i] <= 1.0f) << snapshot.balances[i];
        EXPECT_TRUE (snapshot.levels[i] >= -120.0f && snapshot.levels[i] <= 6.0f) << snapshot.levels[i];
        EXPECT_TRUE (snapshot.sideLevels[i] >= -120.0f && snapshot.sideLevels[i] <= 6.0f) << snapshot.sideLevels[i];
    }
}
