#include "processor/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <memory>
#include <string>
#include <vector>

// The loudness meter against libebur128, the reference implementation of BS.1770 / R128,
// fed the same signals.
namespace
{
    constexpr double twoPi = 6.283185307179586;

    using Signal = std::function<void (long long index, float& left, float& right)>;

    // A cheap deterministic white noise, uniform in [-1, 1).
    struct Noise
    {
        std::uint32_t state = 22222u;

        float next() noexcept
        {
            state = state * 1664525u + 1013904223u;
            return (float) (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
        }
    };

    Signal sine (double sampleRate, double frequency, double amplitude, bool bothChannels)
    {
        return [=] (long long i, float& l, float& r)
        {
            l = (float) (amplitude * std::sin (twoPi * frequency * (double) i / sampleRate));
            r = bothChannels ? l : 0.0f;
        };
    }

    struct Reference
    {
        explicit Reference (int sampleRate)
            : state (ebur128_init (2, (unsigned long) sampleRate,
                                   EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA))
        {
        }

        ~Reference() { ebur128_destroy (&state); }

        double momentary() { double v = 0; ebur128_loudness_momentary (state, &v); return v; }
        double shortTerm() { double v = 0; ebur128_loudness_shortterm (state, &v); return v; }
        double integrated() { double v = 0; ebur128_loudness_global (state, &v); return v; }
        double range() { double v = 0; ebur128_loudness_range (state, &v); return v; }

        ebur128_state* state;
    };

    // Runs a signal through a meter and, optionally, through libebur128 in step.
    struct Bench
    {
        explicit Bench (int rate) : sampleRate (rate) { meter.prepare (rate); }

        void run (double seconds, const Signal& signal, bool withReference = true)
        {
            const long long total = (long long) std::llround (seconds * sampleRate);
            std::vector<float> frames (2 * chunk);

            for (long long done = 0; done < total;)
            {
                const int n = (int) std::min<long long> (chunk, total - done);
                for (int i = 0; i < n; ++i)
                {
                    float l = 0.0f, r = 0.0f;
                    signal (position + i, l, r);
                    meter.processSample (l, r);
                    frames[(size_t) (2 * i)] = l;
                    frames[(size_t) (2 * i + 1)] = r;
                }
                if (withReference)
                    ebur128_add_frames_float (reference.state, frames.data(), (size_t) n);
                position += n;
                done += n;
            }
        }

        static constexpr int chunk = 4096;
        int sampleRate;
        LoudnessMeter meter;
        Reference reference { sampleRate };
        long long position = 0;
    };

    // Whole 128-sample blocks covering at least the given time, so readings are fresh.
    double wholeBlocks (double seconds, int rate)
    {
        return std::ceil (seconds * rate / 128.0) * 128.0 / rate;
    }

    // Every rate a host may run the plug-in at, from 8 kHz to 768 kHz.
    const int rates[] = { 8000, 22050, 32000, 44100, 48000, 96000, 192000, 352800, 384000, 705600, 768000 };
}

//==============================================================================
TEST (LoudnessMeter, MomentaryAndShortTermMatchReferenceForSines)
{
    struct Tone { double frequency, amplitude; };
    const Tone tones[] = { { 50.0, 0.5 }, { 100.0, 0.9 }, { 997.0, 0.05 }, { 3000.0, 0.3 }, { 8000.0, 0.01 }, { 15000.0, 0.7 } };

    for (int rate : rates)
        for (const auto& tone : tones)
            for (bool both : { true, false })
            {
                if (tone.frequency > 0.45 * rate)
                    continue;
                SCOPED_TRACE (std::to_string (rate) + " Hz rate, " + std::to_string (tone.frequency) + " Hz, amplitude "
                              + std::to_string (tone.amplitude) + (both ? ", both channels" : ", left only"));
                Bench bench (rate);
                bench.run (wholeBlocks (3.2, rate), sine (rate, tone.frequency, tone.amplitude, both));

                EXPECT_NEAR (bench.meter.getMomentary(), bench.reference.momentary(), 0.1);
                EXPECT_NEAR (bench.meter.getShortTerm(), bench.reference.shortTerm(), 0.1);
            }
}

// Up to 384 kHz the K-weighting runs in single precision and the readings are pinned to the
// bit, so that they stay what hosts' sessions and the editor's pixel references have always
// shown. Low tones are where single and double precision part most (0.2 dB at 384 kHz), so
// a change to the weighting's arithmetic at these rates shows here. The values were read
// from the meter; a change made on purpose comes with new ones (a failure prints them).
TEST (LoudnessMeter, ReadingsUpTo384kHzArePinnedToTheBit)
{
    struct Case { int rate; float momentary, shortTerm; };
    const Case cases[] = { { 8000, -5.3781743f, -5.38012218f },
                           { 22050, -5.54828644f, -5.5443964f },
                           { 32000, -5.57198381f, -5.57197571f },
                           { 44100, -5.58531713f, -5.58959389f },
                           { 48000, -5.59373856f, -5.59374189f },
                           { 96000, -5.61042356f, -5.61042976f },
                           { 192000, -5.62844658f, -5.62852001f },
                           { 352800, -5.69879055f, -5.69773817f },
                           { 384000, -5.58099508f, -5.58145285f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        Bench bench (c.rate);
        bench.run (wholeBlocks (3.2, c.rate), [rate = (double) c.rate] (long long i, float& l, float& r)
        {
            l = (float) (0.5 * std::sin (twoPi * 25.0 * (double) i / rate));
            r = (float) (0.9 * std::sin (twoPi * 100.0 * (double) i / rate));
        }, false);

        EXPECT_EQ (bench.meter.getMomentary(), c.momentary) << std::setprecision (9) << bench.meter.getMomentary();
        EXPECT_EQ (bench.meter.getShortTerm(), c.shortTerm) << std::setprecision (9) << bench.meter.getShortTerm();
    }
}

// Bursts after silence, read as they end: the momentary window then holds all of a 200 ms
// burst and the short-term window all of a 1.5 s one, so a window of the wrong length shows
// at once. The windows are 400 ms and 3 s at every rate. (The integrated loudness is held to
// the reference at the same rates by the tests of steady and gated programmes: on bursts this
// short it depends on where the 100 ms hops fall.)
TEST (LoudnessMeter, BurstsMatchReferenceAtEveryRate)
{
    for (int rate : rates)
    {
        SCOPED_TRACE (std::to_string (rate) + " Hz");
        Bench bench (rate);
        const Signal silence = [] (long long, float& l, float& r) { l = r = 0.0f; };
        const auto burst = sine (rate, 1000.0, std::pow (10.0, -23.0 / 20.0), true);

        bench.run (wholeBlocks (3.2, rate), silence);
        bench.run (wholeBlocks (0.2, rate), burst);
        ASSERT_NEAR (bench.reference.momentary(), -26.0, 0.2);
        EXPECT_NEAR (bench.meter.getMomentary(), bench.reference.momentary(), 0.3);

        bench.run (wholeBlocks (3.2, rate), silence);
        bench.run (wholeBlocks (1.5, rate), burst);
        ASSERT_NEAR (bench.reference.shortTerm(), -26.0, 0.2);
        EXPECT_NEAR (bench.meter.getShortTerm(), bench.reference.shortTerm(), 0.3);
    }
}

TEST (LoudnessMeter, FullScaleSineCalibration)
{
    for (int rate : rates)
    {
        SCOPED_TRACE (rate);
        LoudnessMeter both, one;
        both.prepare (rate);
        one.prepare (rate);
        const auto signal = sine (rate, 997.0, 1.0, true);
        const long long samples = (long long) (wholeBlocks (0.5, rate) * rate);
        for (long long i = 0; i < samples; ++i)
        {
            float l, r;
            signal (i, l, r);
            both.processSample (l, r);
            one.processSample (l, 0.0f);
        }
        EXPECT_NEAR (both.getMomentary(), 0.0f, 0.1f);
        EXPECT_NEAR (one.getMomentary(), -3.0f, 0.1f);
    }
}

TEST (LoudnessMeter, IntegratedMatchesReferenceForSteadySignals)
{
    // The 1 s tone exercises the windows filling after a reset: readings from a window
    // that is not yet full must not pull the integrated loudness down.
    for (int rate : rates)
        for (double seconds : { 1.0, 10.0 })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, " + std::to_string (seconds) + " s");
            Bench bench (rate);
            bench.run (seconds, sine (rate, 440.0, 0.25, true));
            EXPECT_NEAR (bench.meter.getIntegrated(), bench.reference.integrated(), 0.1);
        }
}

TEST (LoudnessMeter, IntegratedMatchesReferenceThroughBothGates)
{
    // Level steps, a stretch below the absolute gate and noise bursts between silences,
    // so both the absolute and the relative gate remove blocks.
    for (int rate : rates)
    {
        SCOPED_TRACE (rate);
        Bench bench (rate);
        Noise noise;
        const auto noiseAt = [&noise] (float amplitude)
        {
            return [&noise, amplitude] (long long, float& l, float& r)
            {
                l = amplitude * noise.next();
                r = amplitude * noise.next();
            };
        };

        bench.run (3.0, sine (rate, 1000.0, 0.3, true));
        bench.run (2.0, sine (rate, 200.0, 0.03, true));
        bench.run (3.0, sine (rate, 1000.0, std::pow (10.0, -75.0 / 20.0), true));
        for (int burst = 0; burst < 4; ++burst)
        {
            bench.run (0.7, noiseAt (0.5f));
            bench.run (0.8, [] (long long, float& l, float& r) { l = r = 0.0f; });
        }
        bench.run (2.0, sine (rate, 5000.0, 0.008, false));
        bench.run (2.0, noiseAt (0.1f));

        EXPECT_NEAR (bench.meter.getIntegrated(), bench.reference.integrated(), 0.2);
    }
}

TEST (LoudnessMeter, LoudnessRangeMatchesReferenceOnSteppedLevels)
{
    // Plateaus long enough that both percentiles fall on a plateau, where the two
    // percentile rules agree.
    const double stepsDb[][5] = { { -20, -30, -25, -15, -35 }, { -10, -12, -14, -16, -18 }, { -40, -20, -40, -20, -40 } };

    for (int rate : rates)
        for (const auto& steps : stepsDb)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, from " + std::to_string (steps[0]) + " dB");
            Bench bench (rate);
            for (double db : steps)
                bench.run (10.0, sine (rate, 1000.0, std::pow (10.0, db / 20.0), true));

            EXPECT_GT (bench.reference.range(), 1.0);
            EXPECT_NEAR (bench.meter.getLoudnessRange(), bench.reference.range(), 1.0);
        }
}

// A minute of noise whose level moves every 2.5 s through seven steps from -10 to -35 dB: the
// short-term values depend on how much of each step the 3 s window holds, so a window of
// the wrong length shows in the range and, less, in the integrated loudness.
TEST (LoudnessMeter, RangeAndIntegratedMatchReferenceOnAMovingProgramme)
{
    const double stepsDb[] = { -10, -30, -20, -35, -15, -25, -12 };

    for (int rate : rates)
    {
        SCOPED_TRACE (rate);
        Bench bench (rate);
        Noise noise;
        for (int section = 0; section < 24; ++section)
        {
            const auto amplitude = (float) std::pow (10.0, stepsDb[section % 7] / 20.0);
            bench.run (2.5, [&noise, amplitude] (long long, float& l, float& r)
            {
                l = amplitude * noise.next();
                r = amplitude * noise.next();
            });
        }

        EXPECT_GT (bench.reference.range(), 10.0);
        EXPECT_NEAR (bench.meter.getLoudnessRange(), bench.reference.range(), 1.0);
        EXPECT_NEAR (bench.meter.getIntegrated(), bench.reference.integrated(), 0.2);
    }
}

TEST (LoudnessMeter, SteadyToneOfAnyLengthHasNoRange)
{
    for (int rate : { 44100, 48000 })
        for (double seconds : { 2.0, 3.5, 10.0, 25.0 })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, " + std::to_string (seconds) + " s");
            Bench bench (rate);
            bench.run (seconds, sine (rate, 1000.0, 0.2, true), false);
            EXPECT_EQ (bench.meter.getLoudnessRange(), 0.0f);
        }
}

TEST (LoudnessMeter, DigitalSilenceReadsNothing)
{
    Bench bench (48000);
    bench.run (5.0, [] (long long, float& l, float& r) { l = r = 0.0f; }, false);
    EXPECT_EQ (bench.meter.getMomentary(), -120.0f);
    EXPECT_EQ (bench.meter.getShortTerm(), -120.0f);
    EXPECT_EQ (bench.meter.getIntegrated(), -120.0f);
    EXPECT_EQ (bench.meter.getLoudnessRange(), 0.0f);
}

TEST (LoudnessMeter, QuietToneAfterTenMinutesOfLoudNoiseReadsLikeAFreshMeter)
{
    constexpr int rate = 48000;
    LoudnessMeter worn, fresh;
    worn.prepare (rate);
    fresh.prepare (rate);

    Noise noise;
    for (long long i = 0; i < 600LL * rate; ++i)
        worn.processSample (noise.next(), noise.next());

    const auto tone = sine (rate, 1000.0, 0.001, true);
    for (long long i = 0; i < 4LL * rate; ++i)
    {
        float l, r;
        tone (i, l, r);
        worn.processSample (l, r);
        fresh.processSample (l, r);
    }

    ASSERT_NEAR (fresh.getMomentary(), -60.0f, 0.2f);
    EXPECT_NEAR (worn.getMomentary(), fresh.getMomentary(), 0.1f);
    EXPECT_NEAR (worn.getShortTerm(), fresh.getShortTerm(), 0.1f);

    for (long long i = 0; i < 4LL * rate; ++i)
        worn.processSample (0.0f, 0.0f);

    EXPECT_EQ (worn.getMomentary(), -120.0f);
    EXPECT_EQ (worn.getShortTerm(), -120.0f);
}

TEST (LoudnessMeter, WindowLengthsAndHopsFollowTheRate)
{
    struct Case { double rate; int momentary, shortTerm, momentaryHop, shortTermHop; };
    const Case cases[] = { { 44100.0, 138, 1034, 4410, 44100 },
                           { 48000.0, 150, 1125, 4800, 48000 },
                           { 96000.0, 300, 2250, 9600, 96000 },
                           { 192000.0, 600, 4500, 19200, 192000 },
                           { 384000.0, 1200, 9000, 38400, 384000 },
                           { 768000.0, 2400, 18000, 76800, 768000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        LoudnessMeter meter;
        meter.prepare (c.rate);
        EXPECT_EQ (meter.getMomentaryLength(), c.momentary);
        EXPECT_EQ (meter.getShortTermLength(), c.shortTerm);
        EXPECT_EQ (meter.getMomentaryHop(), c.momentaryHop);
        EXPECT_EQ (meter.getShortTermHop(), c.shortTermHop);
    }

    // A meter that was never prepared measures as at 44.1 kHz.
    const LoudnessMeter unprepared;
    EXPECT_EQ (unprepared.getMomentaryLength(), 138);
    EXPECT_EQ (unprepared.getShortTermLength(), 1034);
    EXPECT_EQ (unprepared.getMomentaryHop(), 4410);
}

TEST (LoudnessMeter, MomentaryRisesWhileTheWindowFillsAndIntegratedFollowsOnce)
{
    // At 48 kHz the momentary window is 150 blocks and an entry is due every 38 blocks;
    // the first entry falls at block 152, the first one with a full window.
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto tone = sine (48000.0, 1000.0, 0.5, true);
    float previous = -120.0f;
    long long i = 0;

    for (int block = 1; block <= 152; ++block)
    {
        for (int s = 0; s < 128; ++s, ++i)
        {
            float l, r;
            tone (i, l, r);
            meter.processSample (l, r);
        }

        if (block <= 150)
        {
            EXPECT_GT (meter.getMomentary(), previous) << "block " << block;
            previous = meter.getMomentary();
        }
        if (block < 152)
            EXPECT_EQ (meter.getIntegrated(), -120.0f) << "block " << block;
    }

    EXPECT_NEAR (meter.getIntegrated(), meter.getMomentary(), 0.05f);
}

TEST (LoudnessMeter, HistogramEdges)
{
    LoudnessMeter::Histogram h {};
    LoudnessMeter::addToHistogram (h, -70.0f);
    LoudnessMeter::addToHistogram (h, -70.01f);
    LoudnessMeter::addToHistogram (h, 7.0f);
    LoudnessMeter::addToHistogram (h, std::nanf (""));

    EXPECT_EQ (h[0], 1.0f);
    EXPECT_EQ (h[749], 1.0f);
    float total = 0.0f;
    for (float count : h)
        total += count;
    EXPECT_EQ (total, 2.0f);

    EXPECT_NEAR (LoudnessMeter::binCentre (0), -69.95f, 1.0e-5f);
    EXPECT_NEAR (LoudnessMeter::binCentre (749), 4.95f, 1.0e-5f);
}

TEST (LoudnessMeter, GatingAndPercentiles)
{
    LoudnessMeter::Histogram h {};
    EXPECT_EQ (LoudnessMeter::gatedLoudness (h, -70.0f), -120.0f);
    EXPECT_EQ (LoudnessMeter::histogramPercentile (h, -70.0f, 0.5f), -70.0f);

    // Ten values at -20.05 and ten at -40.05: the power mean lies 2.99 dB below the
    // louder ones; a gate above -40 leaves the louder ones alone.
    for (int i = 0; i < 10; ++i)
    {
        LoudnessMeter::addToHistogram (h, -20.05f);
        LoudnessMeter::addToHistogram (h, -40.05f);
    }
    const double mean = 10.0 * std::log10 ((std::pow (10.0, -2.005) + std::pow (10.0, -4.005)) / 2.0);
    EXPECT_NEAR (LoudnessMeter::gatedLoudness (h, -70.0f), mean, 1.0e-4);
    EXPECT_NEAR (LoudnessMeter::gatedLoudness (h, -30.0f), -20.05f, 1.0e-4);

    EXPECT_NEAR (LoudnessMeter::histogramPercentile (h, -70.0f, 0.10f), -40.05f, 1.0e-4);
    EXPECT_NEAR (LoudnessMeter::histogramPercentile (h, -70.0f, 0.50f), -40.05f, 1.0e-4);
    EXPECT_NEAR (LoudnessMeter::histogramPercentile (h, -70.0f, 0.51f), -20.05f, 1.0e-4);
    EXPECT_NEAR (LoudnessMeter::histogramPercentile (h, -30.0f, 0.10f), -20.05f, 1.0e-4);
}

TEST (LoudnessMeter, ResetRestartsTheWindowsAndKeepsTheBlockPosition)
{
    LoudnessMeter meter, fresh;
    meter.prepare (48000.0);
    fresh.prepare (48000.0);
    const auto tone = sine (48000.0, 1000.0, 0.5, true);

    float l, r;
    for (long long i = 0; i < 5 * 48000 + 50; ++i)
    {
        tone (i, l, r);
        meter.processSample (l, r);
    }
    ASSERT_GT (meter.getIntegrated(), -120.0f);

    meter.reset();
    EXPECT_EQ (meter.getMomentary(), -120.0f);
    EXPECT_EQ (meter.getShortTerm(), -120.0f);
    EXPECT_EQ (meter.getIntegrated(), -120.0f);
    EXPECT_EQ (meter.getLoudnessRange(), 0.0f);

    // The block under way goes on: 78 samples close it.
    int closedAt = -1;
    for (int i = 0; i < 128 && closedAt < 0; ++i)
        if (meter.processSample (0.0f, 0.0f))
            closedAt = i;
    EXPECT_EQ (closedAt, 77);

    // From there on it reads like a meter that heard one silent block and never the tone.
    for (int i = 0; i < 48000; ++i)
    {
        tone (i, l, r);
        meter.processSample (l, r);
    }
    for (int i = 0; i < 128; ++i)
        fresh.processSample (0.0f, 0.0f);
    for (int i = 0; i < 48000; ++i)
    {
        tone (i, l, r);
        fresh.processSample (l, r);
    }
    EXPECT_EQ (meter.getMomentary(), fresh.getMomentary());
    EXPECT_EQ (meter.getIntegrated(), fresh.getIntegrated());
}

// Exactly a tenth of the counts in the lowest bin: that bin is the 10th percentile.
TEST (LoudnessMeter, PercentileBinReachingTheFractionExactlyCounts)
{
    LoudnessMeter::Histogram h {};
    LoudnessMeter::addToHistogram (h, -30.0f);
    for (int i = 0; i < 9; ++i)
        LoudnessMeter::addToHistogram (h, -20.0f);

    EXPECT_NEAR (LoudnessMeter::histogramPercentile (h, -70.0f, 0.10), -29.95f, 1.0e-4f);
    EXPECT_NEAR (LoudnessMeter::loudnessRangeOf (h), 10.0f, 1.0e-4f);
}

// 4 s of a tone at -30 LUFS, then the tone at -20: from the first short-term entry of the
// louder level on, the range reads their distance for as long as the two quiet entries
// make up at least a tenth of all (with 20 entries, exactly a tenth).
TEST (LoudnessMeter, RangeOfTwoLevelsReadsTheirDistanceFromTheFirstHopHoldingBoth)
{
    for (int rate : { 44100, 48000 })
    {
        SCOPED_TRACE (rate);
        LoudnessMeter meter;
        meter.prepare (rate);
        const auto quiet = sine (rate, 1000.0, std::pow (10.0, -30.0 / 20.0), true);
        const auto loud = sine (rate, 1000.0, std::pow (10.0, -20.0 / 20.0), true);
        const long long switchAt = 4LL * rate;
        const int blocksPerHop = (meter.getShortTermHop() + 127) / 128;

        float quietLevel = -120.0f;
        int entries = 0, quietEntries = 0, checkedHops = 0;
        bool loudEntered = false;
        long long block = 0;
        for (long long i = 0; i < 26LL * rate; ++i)
        {
            float l, r;
            (i < switchAt ? quiet : loud) (i, l, r);
            if (! meter.processSample (l, r))
                continue;

            ++block;
            if (i < switchAt)
                quietLevel = meter.getShortTerm();

            // An entry goes in at every hop once the short-term window is full.
            if (block % blocksPerHop != 0 || block < meter.getShortTermLength())
                continue;

            ++entries;
            quietEntries += meter.getShortTerm() < quietLevel + 0.5f ? 1 : 0;
            loudEntered = loudEntered || meter.getShortTerm() > quietLevel + 9.99f;
            if (loudEntered && quietEntries * 10 >= entries)
            {
                EXPECT_NEAR (meter.getLoudnessRange(), 10.0f, 0.15f) << entries << " entries, at " << (double) i / rate << " s";
                ++checkedHops;
            }
        }
        EXPECT_EQ (quietEntries, 2);
        EXPECT_GE (checkedHops, 12);
    }
}
