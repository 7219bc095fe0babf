#include "processor/BandLayout.h"
#include "processor/OutputStage.h"
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    constexpr double pi = 3.141592653589793;

    std::vector<float> sine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f)
    {
        std::vector<float> v ((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
            v[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * frequency * i / sampleRate);
        return v;
    }

    std::vector<float> noise (int numSamples, juce::int64 seed, float amplitude = 1.0f)
    {
        juce::Random random (seed);
        std::vector<float> v ((size_t) numSamples);
        for (auto& x : v)
            x = amplitude * (2.0f * random.nextFloat() - 1.0f);
        return v;
    }

    double rms (const float* x, int n)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / n);
    }

    double levelDb (const std::vector<float>& out, const std::vector<float>& in, int from)
    {
        const int n = (int) out.size() - from;
        return 20.0 * std::log10 (rms (out.data() + from, n) / rms (in.data() + from, n));
    }

    // Mono run through a stage in one block.
    std::vector<float> run (OutputStage& stage, std::vector<float> x, int band, bool listen, int numBands = 31)
    {
        stage.process (x.data(), nullptr, (int) x.size(), band, listen, numBands);
        return x;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    // Response of the analogue band-pass s/Q / (s^2 + s/Q + 1), evaluated at the frequency the
    // trapezoidal design maps f to when its centre is f0.
    double bandPassReferenceDb (double f, double f0, double q, double sampleRate)
    {
        const double r = std::tan (pi * f / sampleRate) / std::tan (pi * f0 / sampleRate);
        const double detune = q * (r - 1.0 / r);
        return -10.0 * std::log10 (1.0 + detune * detune);
    }
}

//==============================================================================
// Without a request the stage never touches the buffer; the processor therefore hands back
// exactly what it got, odd values included.
TEST (OutputStage, IdleProcessorOutputEqualsInputBitForBit)
{
    struct Request { int band; bool listen; };
    const Request requests[] = { { -1, false }, { 31, false }, { -7, false }, { 1000, false } };

    for (int channels : { 1, 2, 3 })
        for (const auto& request : requests)
        {
            VornAudioProcessor p;
            p.prepareToPlay (48000.0, 512);
            p.auditionBand = request.band;
            p.transientListen = request.listen;

            juce::AudioBuffer<float> buffer (channels, 700);
            juce::Random random (42);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
            buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (0, 4, std::numeric_limits<float>::infinity());
            buffer.setSample (0, 5, -0.0f);
            buffer.setSample (0, 6, std::numeric_limits<float>::denorm_min());
            juce::AudioBuffer<float> original (buffer);

            juce::MidiBuffer midi;
            for (int pass = 0; pass < 3; ++pass)
            {
                p.processBlock (buffer, midi);
                for (int ch = 0; ch < channels; ++ch)
                    EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch),
                                            sizeof (float) * (size_t) buffer.getNumSamples()), 0)
                        << "channels " << channels << ", band " << request.band << ", pass " << pass;
            }
        }
}

TEST (OutputStage, AuditionGainFollowsTheBandPassResponse)
{
    struct Case { int numBands; int band; double frequency; double q; double sampleRate; };
    const Case cases[] = {
        { 31, 17, 1000.0, 3.0, 48000.0 },  // at the centre
        { 31, 17, 2000.0, 3.0, 48000.0 },  // an octave above
        { 31, 17, 500.0, 3.0, 48000.0 },   // an octave below
        { 15, 8, 1000.0, 2.0, 44100.0 },
        { 15, 8, 2000.0, 2.0, 44100.0 },
        { 62, 34, 1000.0, 6.0, 96000.0 },
        { 62, 34, 1122.0, 6.0, 96000.0 },
        { 31, 4, 50.0, 3.0, 44100.0 },
    };

    for (const auto& c : cases)
    {
        OutputStage stage;
        stage.prepare (c.sampleRate);
        const auto in = sine (c.frequency, c.sampleRate, (int) (c.sampleRate * 0.5));
        const auto out = run (stage, in, c.band, false, c.numBands);

        const double centre = BandLayout::centresFor (c.numBands)[c.band];
        const double expected = bandPassReferenceDb (c.frequency, centre, c.q, c.sampleRate);
        EXPECT_NEAR (levelDb (out, in, (int) out.size() / 2), expected, 0.2)
            << c.numBands << " bands, band " << c.band << ", " << c.frequency << " Hz";
    }

    // The figures themselves: unity at the centre, about 13 dB down an octave away at Q 3.
    EXPECT_NEAR (bandPassReferenceDb (1000.0, 1000.0, 3.0, 48000.0), 0.0, 1.0e-9);
    EXPECT_NEAR (bandPassReferenceDb (2000.0, 1000.0, 3.0, 48000.0), -13.3, 0.3);
}

// 22.4 kHz (the top band of 62) lies above half of 44.1 kHz: the audition is tuned to
// 0.45 * fs instead, where it plays at unity gain, and never blows up.
TEST (OutputStage, CentreAboveNyquistIsPlayedAtTheClampedFrequency)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        OutputStage stage;
        stage.prepare (fs);
        const auto in = sine (0.45 * fs, fs, 24000);
        const auto out = run (stage, in, 61, false, 62);
        EXPECT_NEAR (levelDb (out, in, 12000), 0.0, 0.5) << fs;
    }
}

TEST (OutputStage, EveryBandOfEveryLayoutStaysBounded)
{
    const auto in = noise (4096, 7);

    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int numBands : { 15, 31, 62 })
            for (int band = 0; band < numBands; ++band)
            {
                OutputStage stage;
                stage.prepare (fs);
                std::vector<float> left = in, right = sine (BandLayout::centresFor (numBands)[band], fs, 4096, 1.0f);
                stage.process (left.data(), right.data(), 4096, band, false, numBands);

                float peak = 0.0f;
                bool finite = true;
                for (size_t i = 0; i < left.size(); ++i)
                {
                    finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
                    peak = std::max ({ peak, std::fabs (left[i]), std::fabs (right[i]) });
                }
                EXPECT_TRUE (finite && peak < 4.0f) << fs << " Hz, " << numBands << " bands, band " << band << ", peak " << peak;
            }
}

// Release and press again starts from cleared integrators, exactly like a fresh stage; a
// change of band count alone does not retune a running audition.
TEST (OutputStage, AuditionRestartsOnEveryPressAndRetunesOnlyOnANewBand)
{
    const auto first = noise (1000, 1), second = noise (1000, 2);

    OutputStage fresh;
    fresh.prepare (48000.0);
    const auto expected = run (fresh, second, 17, false);

    OutputStage pressedTwice;
    pressedTwice.prepare (48000.0);
    run (pressedTwice, first, 17, false);
    run (pressedTwice, first, -1, false);
    EXPECT_TRUE (sameBits (run (pressedTwice, second, 17, false), expected));

    // Band 17 is 1 kHz with 31 bands and 125 Hz with 62: the filter stays on 1 kHz.
    OutputStage steady, countChanged;
    steady.prepare (48000.0);
    countChanged.prepare (48000.0);
    run (steady, first, 17, false, 31);
    run (countChanged, first, 17, false, 31);
    EXPECT_TRUE (sameBits (run (countChanged, second, 17, false, 62), run (steady, second, 17, false, 31)));

    // Another band retunes (and clears).
    OutputStage switched, freshOther;
    switched.prepare (48000.0);
    freshOther.prepare (48000.0);
    run (switched, first, 17, false);
    EXPECT_TRUE (sameBits (run (switched, second, 12, false), run (freshOther, second, 12, false)));
}

// With both requested the band plays and the listen envelopes keep their values: a later
// listen continues exactly as if the audition had run alone.
TEST (OutputStage, AuditionWinsOverListenAndLeavesTheEnvelopesStill)
{
    const auto tone = sine (440.0, 48000.0, 4800, 0.3f);
    const auto burst = noise (4800, 3);

    OutputStage both, auditionOnly;
    for (auto* stage : { &both, &auditionOnly })
    {
        stage->prepare (48000.0);
        run (*stage, tone, -1, true);
    }

    const auto outBoth = run (both, burst, 10, true);
    EXPECT_TRUE (sameBits (outBoth, run (auditionOnly, burst, 10, false)));
    EXPECT_TRUE (sameBits (run (both, tone, -1, true), run (auditionOnly, tone, -1, true)));
}

TEST (OutputStage, ListenFadesSteadySoundAndPassesAttacks)
{
    constexpr double fs = 44100.0;

    // A steady sine: near unity at its onset, far down after a second.
    {
        OutputStage stage;
        stage.prepare (fs);
        const auto in = sine (1000.0, fs, (int) fs, 0.25f);
        const auto out = run (stage, in, -1, true);
        EXPECT_GT (20.0 * std::log10 (rms (out.data(), 441) / rms (in.data(), 441)), -1.0);
        EXPECT_LT (levelDb (out, in, (int) fs - 4410), -20.0);
    }

    // Constant magnitude (a square wave): both envelopes meet and the output goes silent.
    {
        OutputStage stage;
        stage.prepare (fs);
        std::vector<float> in ((size_t) fs);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (i / 22) % 2 == 0 ? 0.5f : -0.5f;
        const auto out = run (stage, in, -1, true);
        EXPECT_LT (levelDb (out, in, (int) fs - 4410), -60.0);
    }

    // A step after silence is through within a few samples.
    {
        OutputStage stage;
        stage.prepare (fs);
        std::vector<float> in (1100, 0.0f);
        std::fill (in.begin() + 1000, in.end(), 0.5f);
        const auto out = run (stage, in, -1, true);
        EXPECT_GT (out[1000], 0.0f);
        EXPECT_GT (out[1007], 0.45f);
        EXPECT_GT (out[1010], 0.49f);
    }
}

// One bad sample enters the state as silence; the path goes on as if it had been 0.
TEST (OutputStage, NonFiniteInputDoesNotPoisonTheState)
{
    for (bool listen : { false, true })
    {
        const int band = listen ? -1 : 17;
        auto clean = noise (2000, 5);
        clean[100] = 0.0f;
        auto dirty = clean;
        dirty[100] = std::numeric_limits<float>::quiet_NaN();
        dirty[300] = -std::numeric_limits<float>::infinity();
        clean[300] = 0.0f;

        OutputStage a, b;
        a.prepare (48000.0);
        b.prepare (48000.0);
        EXPECT_TRUE (sameBits (run (a, dirty, band, listen), run (b, clean, band, listen))) << "listen " << listen;
    }
}

// The processor filters channels 0 and 1 (channel 0 alone for a mono buffer) and leaves
// further channels as they are.
TEST (OutputStage, ProcessorAuditionsTheFirstTwoChannelsOnly)
{
    for (int channels : { 1, 3 })
    {
        VornAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.auditionBand = 17;

        juce::AudioBuffer<float> buffer (channels, 4800);
        const auto in = noise (4800, 9);
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, in.data(), 4800);

        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        OutputStage reference;
        reference.prepare (48000.0);
        const auto expected = run (reference, in, 17, false);

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            const bool filtered = std::memcmp (data, expected.data(), sizeof (float) * 4800) == 0;
            const bool untouched = std::memcmp (data, in.data(), sizeof (float) * 4800) == 0;
            EXPECT_TRUE (ch < 2 ? filtered : untouched) << channels << " channels, channel " << ch;
        }
    }
}
