#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

extern "C"
{
    void __rtsan_realtime_enter();
    void __rtsan_realtime_exit();
    void __rtsan_init();
}

namespace
{
    // Plays `blocks` host blocks of a signal (sample index, channel -> sample) through processBlock
    // with the real-time check on; RESET is pressed before block `resetBlock`.
    void playRealtime (VornAudioProcessor& processor, int blockSize, int blocks, int resetBlock,
                       const std::function<float (long long, int)>& signal)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < blocks; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, signal ((long long) block * blockSize + i, ch));

            if (block == resetBlock)
                processor.resetLoudness();

            __rtsan_realtime_enter();
            processor.processBlock (buffer, midi);
            __rtsan_realtime_exit();
        }
    }
}

// Long enough for every loudness path to run in the real-time context: full windows,
// momentary and short-term histogram entries, the integrated loudness and the range.
TEST (RealtimeSafety, LoudnessHistogramsAndReset)
{
    __rtsan_init();
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    playRealtime (processor, 512, 560, 520, [] (long long n, int ch)
    {
        const float amplitude = n < 300 * 512 ? 0.5f : 0.05f;
        return amplitude * std::sin (0.03f * (float) n + (float) ch);
    });

    LoudnessReadings readings;
    ASSERT_TRUE (processor.getLoudnessReadings (readings));
    EXPECT_GT (readings.momentary, -120.0f);
}

// At the highest rate a host offers, the 3 s short-term window holds 18000 blocks; filling it,
// entering the histograms and restarting it all stay free of allocation, and the windows
// span 400 ms and 3 s there too.
TEST (RealtimeSafety, LoudnessWindowsAtTheHighestRate)
{
    __rtsan_init();
    constexpr double rate = 768000.0;
    constexpr int blockSize = 1024;
    VornAudioProcessor processor;
    processor.prepareToPlay (rate, blockSize);

    // A 1 kHz tone for 3.5 s, RESET pressed early on.
    playRealtime (processor, blockSize, (int) (3.5 * rate) / blockSize, 10, [] (long long n, int)
    {
        return 0.25f * (float) std::sin (6.283185307179586 * 1000.0 * (double) n / rate);
    });

    // A steady tone fills both windows alike.
    LoudnessReadings steady;
    ASSERT_TRUE (processor.getLoudnessReadings (steady));
    EXPECT_GT (steady.momentary, -20.0f);
    EXPECT_NEAR (steady.shortTerm, steady.momentary, 0.1f);

    // 300 ms of silence (225 blocks) leave 100 ms of the tone in the momentary window and
    // 2.7 s in the short-term one.
    playRealtime (processor, blockSize, 225, -1, [] (long long, int) { return 0.0f; });
    LoudnessReadings fading;
    ASSERT_TRUE (processor.getLoudnessReadings (fading));
    EXPECT_NEAR (fading.momentary, steady.momentary + 10.0f * std::log10 (0.1f / 0.4f), 0.1f);
    EXPECT_NEAR (fading.shortTerm, steady.shortTerm + 10.0f * std::log10 (2.7f / 3.0f), 0.05f);
}
