/*
 * Exercises the processor as a black box: first its fixed host-facing answers and starting
 * settings, then audio fed through ProcessorDriver and read back through the public getters.
 * Snapshot collects every analysis output in one call, so two runs can be compared field by field.
 * tone gives a deterministic stereo signal computed from the sample number it is handed, so runs
 * that split the audio differently still see identical samples. The tests cover independence from
 * block size, running before prepareToPlay, mono and three-channel buffers, refused bus layouts,
 * non-finite input, and what a second prepareToPlay clears or keeps.
 */
#include "processor/BandLayout.h"
#include "processor/VornAudioProcessor.h"
#include "support/BusLayouts.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Every analysis read-out taken at one moment, sized for the largest requests made here: 2048
    // scope samples per side, 256 history entries and 62 bands.
    struct Snapshot
    {
        std::vector<float> scopeL = std::vector<float> (2048), scopeR = std::vector<float> (2048);
        std::vector<float> history = std::vector<float> (256);
        LevelReadings levels;
        LoudnessReadings loudness;
        // Pre-filled with 99 so that any entry getBandLevels leaves unwritten holds the same known
        // value in every run, which keeps comparisons between runs exact.
        std::vector<float> bands = std::vector<float> (62, 99.0f);
    };

    // Reads each getter into a fresh Snapshot; the bool that getLevelReadings returns (asserted
    // elsewhere) is not checked here.
    Snapshot snapshot (VornAudioProcessor& p)
    {
        Snapshot s;
        p.getScopeSamples (s.scopeL.data(), s.scopeR.data(), 2048);
        p.getPeakHistory (s.history.data());
        p.getLevelReadings (s.levels);
        p.getLoudnessReadings (s.loudness);
        p.getBandLevels (s.bands.data(), 62);
        return s;
    }

    // Left peaks at 0.7 and right at 0.3, with different rates and a phase offset, so a swap or
    // mix of the channels would show; at i = 0 left is 0 and right is 0.3·sin(1) ≈ 0.252.
    void tone (long long i, float& l, float& r)
    {
        l = 0.7f * std::sin (0.031f * (float) i);
        r = 0.3f * std::sin (0.017f * (float) i + 1.0f);
    }
}

TEST (ProcessorShell, FixedAnswersAndInitialSettings)
{
    VornAudioProcessor p;
    // Expects 1 input and 1 output bus.
    EXPECT_EQ (p.getName(), "Tavrik VQS");
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getParameters().size(), 0);
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    // The slot defaults of a fresh processor; the saved-state tests expect the same numbers in the
    // text a new processor writes.
    const int expectedSlots[] = { 1, 2, 8, 4, 6, 5 };
    for (int i = 0; i < VornAudioProcessor::numSlots; ++i)
        EXPECT_EQ (p.slots[(size_t) i].load(), expectedSlots[i]);
    EXPECT_EQ (p.editorW.load(), 1100);
    EXPECT_EQ (p.editorH.load(), 620);
    EXPECT_EQ (p.getNumBands(), 31);
    EXPECT_EQ (p.getAnalysisMode(), 0);
    EXPECT_EQ (p.transientThr.load(), -18.0f);
    // The rate reads 44100 before any prepareToPlay, which WorksBeforePrepareToPlay depends on.
    EXPECT_EQ (p.currentSampleRate.load(), 44100.0);
    EXPECT_EQ (p.auditionBand.load(), -1);
    EXPECT_FALSE (p.transientListen.load());
}

// The counters (loudness blocks, band publications, peak history) run across host blocks,
// so the block size must not change any reading.
TEST (ProcessorShell, HostBlockSizeDoesNotChangeTheResults)
{
    std::vector<Snapshot> results;
    // 1, an odd 127, a power of two and a large size; 48000 + 77 samples leaves a partial final
    // block for every size except 1 (48077 / 128 ≈ 375.6 blocks).
    for (int blockSize : { 1, 127, 128, 4096 })
    {
        // A fresh processor for each size, so nothing carries over between runs.
        VornAudioProcessor p;
        p.prepareToPlay (48000.0, blockSize);
        ProcessorDriver driver { p, blockSize };
        driver.run (48000 + 77, tone);
        results.push_back (snapshot (p));
    }

    for (size_t k = 1; k < results.size(); ++k)
    {
        EXPECT_EQ (results[k].scopeL, results[0].scopeL);
        EXPECT_EQ (results[k].scopeR, results[0].scopeR);
        EXPECT_EQ (results[k].history, results[0].history);
        EXPECT_EQ (results[k].bands, results[0].bands);
        // The reading structs are compared as raw bytes, so any difference in any field, including
        // NaN or signed zero, fails.
        EXPECT_EQ (0, std::memcmp (&results[k].levels, &results[0].levels, sizeof (LevelReadings)));
        EXPECT_EQ (0, std::memcmp (&results[k].loudness, &results[0].loudness, sizeof (LoudnessReadings)));
    }
}

TEST (ProcessorShell, WorksBeforePrepareToPlay)
{
    VornAudioProcessor p;
    ProcessorDriver driver { p, 512 };
    // 882 samples is 20 ms at the unprepared 44.1 kHz, so 2646 samples fill exactly three history
    // entries.
    driver.run (882 * 3, [] (long long, float& l, float& r) { l = 0.5f; r = -0.25f; });

    std::vector<float> history (256);
    p.getPeakHistory (history.data());
    // A constant 0.5 peaks at 20·log10(0.5) ≈ -6.02 dB; the newest entry is the last one, index
    // 255.
    EXPECT_NEAR (history[253], 20.0f * std::log10 (0.5f), 1.0e-4f); // 20 ms entries at 44.1 kHz
    EXPECT_NEAR (history[255], 20.0f * std::log10 (0.5f), 1.0e-4f);
    // The entry before the three filled ones predates the signal and still holds the -120 floor.
    EXPECT_EQ (history[252], -120.0f);
}

TEST (ProcessorShell, MonoBufferFeedsBothSides)
{
    VornAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    // The third argument of 1 gives a single-channel buffer; identical left and right read-outs
    // and zero side then show that channel reaching both sides.
    ProcessorDriver driver { p, 256, 1 };
    driver.run (4096, tone);

    std::vector<float> left (2048), right (2048);
    p.getScopeSamples (left.data(), right.data(), 2048);
    EXPECT_EQ (left, right);

    LevelReadings levels;
    ASSERT_TRUE (p.getLevelReadings (levels));
    EXPECT_EQ (levels.peakL, levels.peakR);
    EXPECT_EQ (levels.rmsL, levels.rmsR);

    // 512 points is the array size given to getMidSidePoints; count comes back with how many were
    // written.
    MidSidePoint points[512];
    int count = 0;
    p.getMidSidePoints (points, count);
    ASSERT_GT (count, 0);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (points[i].side, 0.0f);
}

TEST (ProcessorShell, ChannelsBeyondTheSecondPassUntouched)
{
    VornAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.transientListen = true;
    // A third channel on top of the stereo pair; transientListen is on too, and the third channel
    // must still come back byte for byte.
    juce::AudioBuffer<float> buffer (3, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);
    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        // Copies channel 2 before processing so it can be compared afterwards.
        juce::AudioBuffer<float> third (1, 512);
        third.copyFrom (0, 0, buffer, 2, 0, 512);
        p.processBlock (buffer, midi);
        // The comparison is bytewise, so the channel must be exactly unchanged, not just close.
        ASSERT_EQ (0, std::memcmp (third.getReadPointer (0), buffer.getReadPointer (2), 512 * sizeof (float)));
    }
}

// One stereo bus each way is the only layout: a mono input would leave the right output
// silent, and further channels would pass unmeasured.
TEST (ProcessorShell, RefusesEveryLayoutButStereoAndIgnoresEmptyBuffers)
{
    VornAudioProcessor p;
    EXPECT_TRUE (p.checkBusesLayoutSupported (BusLayouts::stereo()));

    // Every non-stereo layout from the support helpers, plus stereo output with a disabled input.
    auto refused = BusLayouts::otherThanStereo();
    refused.push_back ({ "no input", BusLayouts::oneBusEachWay (juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo()) });
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.name);
        EXPECT_FALSE (p.setBusesLayout (r.layout));
        // After each refused layout the counts are still 2 and 2, so the stereo layout stayed in
        // place.
        EXPECT_EQ (p.getTotalNumInputChannels(), 2);
        EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    }

    p.prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;
    // No expectations follow: the test passes as long as processBlock returns on a zero-channel
    // buffer and on a zero-sample one.
    juce::AudioBuffer<float> empty (0, 0);
    p.processBlock (empty, midi);
    juce::AudioBuffer<float> noSamples (2, 0);
    p.processBlock (noSamples, midi);
}

// NaN and infinity count as silence in every measurement, and absurdly large samples are
// limited, so no reading stays stuck once the bad samples have passed; the audio itself is
// passed on as it came.
TEST (ProcessorShell, NonFiniteInputDoesNotPoisonTheAnalysis)
{
    VornAudioProcessor p;
    p.prepareToPlay (48000.0, 480);
    ProcessorDriver driver { p, 480 };

    // NaN, both infinities and two huge finite values, which the analysis must limit.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 3.0e38f, -1.0e30f };
    // Right is offset by one from left, so each channel meets every bad value at a different
    // sample; 4800 samples is 100 ms, ten 480-sample blocks.
    driver.run (4800, [&] (long long i, float& l, float& r) { l = bad[i % 5]; r = bad[(i + 1) % 5]; });
    // Four seconds of tone after the bad samples, so every reading has had time to recover.
    driver.run (48000 * 4, tone);

    const auto s = snapshot (p);
    for (float v : s.scopeL) EXPECT_TRUE (std::isfinite (v));
    for (float v : s.history) EXPECT_TRUE (std::isfinite (v));
    for (float v : s.bands) EXPECT_TRUE (std::isfinite (v));
    for (float v : { s.levels.peakL, s.levels.rmsL, s.levels.holdL, s.loudness.momentary, s.loudness.shortTerm,
                     s.loudness.integrated, s.loudness.truePeakL, s.loudness.loudnessRange })
        EXPECT_TRUE (std::isfinite (v));
    // The left tone peaks at 0.7, so peakL should be 20·log10(0.7) ≈ -3.1 dB.
    EXPECT_NEAR (s.levels.peakL, 20.0f * std::log10 (0.7f), 0.1f);
    EXPECT_GT (s.loudness.momentary, -30.0f);
    EXPECT_GT (s.loudness.shortTerm, -30.0f);

    // A short buffer to check passthrough: the bad samples must come out of processBlock
    // unchanged.
    juce::AudioBuffer<float> buffer (2, 8);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 3, bad[0]);
    buffer.setSample (1, 5, bad[1]);
    p.processBlock (buffer, midi);
    EXPECT_TRUE (std::isnan (buffer.getSample (0, 3)));
    EXPECT_TRUE (std::isinf (buffer.getSample (1, 5)));
}

TEST (ProcessorShell, SecondPrepareClearsAnalysisAndKeepsSettings)
{
    VornAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    p.setNumBands (62);
    p.setAnalysisMode (3);
    // Slot 2 starts at 8, so 7 is a visible change.
    p.slots[2] = 7;
    p.editorW = 1300;
    p.auditionBand = 4;
    p.transientListen = true;
    ProcessorDriver driver { p, 512 };
    driver.run (44100, tone);

    // Only the rate and the analysis state should change; every setting made above must survive.
    p.prepareToPlay (96000.0, 512);
    EXPECT_EQ (p.currentSampleRate.load(), 96000.0);

    const auto s = snapshot (p);
    for (float v : s.scopeL) EXPECT_EQ (v, 0.0f);
    for (float v : s.history) EXPECT_EQ (v, -120.0f);
    // Every one of the 62 bands is back at the floor, not only the first 31.
    for (float v : s.bands) EXPECT_EQ (v, -120.0f);
    EXPECT_EQ (s.levels.peakL, -120.0f);
    EXPECT_EQ (s.levels.holdR, -120.0f);
    EXPECT_EQ (s.loudness.integrated, -120.0f);
    EXPECT_EQ (s.loudness.truePeakL, -120.0f);
    // The loudness range resets to 0, not to -120 like the levels.
    EXPECT_EQ (s.loudness.loudnessRange, 0.0f);
    MidSidePoint points[512];
    // Starts at -1, so reading 0 shows that the getter actually wrote the count.
    int count = -1;
    p.getMidSidePoints (points, count);
    EXPECT_EQ (count, 0);

    EXPECT_EQ (p.getNumBands(), 62);
    EXPECT_EQ (p.getAnalysisMode(), 3);
    EXPECT_EQ (p.slots[2].load(), 7);
    EXPECT_EQ (p.editorW.load(), 1300);
    EXPECT_EQ (p.auditionBand.load(), 4);
    EXPECT_TRUE (p.transientListen.load());
}

// A second prepareToPlay at another rate: the meters, loudness and bands measure at the new
// rate: two seconds of a 1 kHz tone at -20 dBFS read -20 LUFS and light the 1 kHz band.
TEST (ProcessorShell, ReadingsAtTheNewRateAfterASecondPrepare)
{
    // Each case changes the rate up or down by a large ratio, with band counts of 15, 31 and 62.
    const struct { double first, second; int bands; } cases[] = {
        { 44100.0, 96000.0, 31 }, { 96000.0, 44100.0, 62 }, { 48000.0, 192000.0, 15 }, { 192000.0, 48000.0, 31 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.first) + " Hz, then " + std::to_string (c.second) + " Hz, "
                      + std::to_string (c.bands) + " bands");
        VornAudioProcessor p;
        p.setNumBands (c.bands);
        p.prepareToPlay (c.first, 512);
        ProcessorDriver driver { p, 512 };
        // Half a second at the first rate fills the analysis before the rate changes.
        driver.run ((long long) c.first / 2, tone);

        p.prepareToPlay (c.second, 512);
        // Restarts the sample index so the sine below begins at phase 0.
        driver.position = 0;
        const double frequency = 1000.0, amplitude = 0.1, sampleRate = c.second;
        driver.run (2 * (long long) c.second, [=] (long long i, float& l, float& r)
        {
            // Amplitude 0.1 gives a -20 dBFS peak and an RMS of 0.1/√2, which is -23.01 dB, as
            // checked below.
            l = r = (float) (amplitude * std::sin (2.0 * 3.141592653589793 * frequency * (double) i / sampleRate));
        });

        LevelReadings levels;
        LoudnessReadings loudness;
        ASSERT_TRUE (p.getLevelReadings (levels));
        ASSERT_TRUE (p.getLoudnessReadings (loudness));
        EXPECT_NEAR (loudness.momentary, -20.0f, 0.15f);
        EXPECT_NEAR (levels.peakL, -20.0f, 0.05f);
        EXPECT_NEAR (levels.rmsR, -23.01f, 0.1f);

        std::vector<float> bands ((size_t) c.bands);
        p.getBandLevels (bands.data(), c.bands);
        // The loudest band must be the one whose centre in BandLayout::centresFor for this band
        // count is 1000 Hz.
        const auto loudest = std::max_element (bands.begin(), bands.end()) - bands.begin();
        EXPECT_EQ (BandLayout::centresFor (c.bands)[loudest], 1000.0f);
        EXPECT_NEAR (bands[(size_t) loudest], -20.0f, 1.5f);
    }
}
