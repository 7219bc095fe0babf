#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

extern "C"
{
    void __rtsan_realtime_enter();
    void __rtsan_realtime_exit();
    void __rtsan_init();
}

// Long enough for every loudness path to run in the real-time context: full windows,
// momentary and short-term histogram entries, the integrated loudness and the range.
TEST (RealtimeSafety, LoudnessHistogramsAndReset)
{
    __rtsan_init();
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 560; ++block)
    {
        const float amplitude = block < 300 ? 0.5f : 0.05f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, amplitude * std::sin (0.03f * (float) (block * 512 + i) + (float) ch));

        if (block == 520)
            processor.resetLoudness();

        __rtsan_realtime_enter();
        processor.processBlock (buffer, midi);
        __rtsan_realtime_exit();
    }

    LoudnessReadings readings;
    ASSERT_TRUE (processor.getLoudnessReadings (readings));
    EXPECT_GT (readings.momentary, -120.0f);
}

// At the highest rate a host offers, the 3 s short-term window holds 9000 blocks; filling it,
// entering the histograms and restarting it all stay free of allocation.
TEST (RealtimeSafety, LoudnessWindowsAtTheHighestRate)
{
    __rtsan_init();
    constexpr double rate = 384000.0;
    constexpr int blockSize = 1024;
    VornAudioProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const int blocks = (int) (3.5 * rate) / blockSize;
    for (int block = 0; block < blocks; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (0.0163625f * (float) ((block * blockSize + i) % 384000)));

        if (block == 10)
            processor.resetLoudness();

        __rtsan_realtime_enter();
        processor.processBlock (buffer, midi);
        __rtsan_realtime_exit();
    }

    // A steady tone fills both windows alike.
    LoudnessReadings readings;
    ASSERT_TRUE (processor.getLoudnessReadings (readings));
    EXPECT_GT (readings.momentary, -20.0f);
    EXPECT_NEAR (readings.shortTerm, readings.momentary, 0.1f);
}
