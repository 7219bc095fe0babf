/*
 * Drives the processor's processBlock with samples from a generator, split into host blocks of at
 * most blockSize, reusing one buffer for every block. The position field carries the sample index
 * across calls, so each run or runSilence continues the signal where the previous call stopped.
 */
#pragma once

#include "processor/VornAudioProcessor.h"

#include <functional>

// Feeds a processor with generated audio in host blocks of a chosen size.
struct ProcessorDriver
{
    // Signal generator: sample index -> (left, right).
    using Generator = std::function<void (long long index, float& left, float& right)>;

    VornAudioProcessor& processor;
    int blockSize = 512;
    int numChannels = 2;
    long long position = 0;

    // Fills a stereo buffer with the generator's samples from `start` on.
    static void fill (juce::AudioBuffer<float>& buffer, long long start, const Generator& generator)
    {
        // Writes channel 1 whatever the buffer's channel count, so the buffer needs two channels;
        // position is neither read nor advanced here.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            float l = 0.0f, r = 0.0f;
            generator (start + i, l, r);
            buffer.setSample (0, i, l);
            buffer.setSample (1, i, r);
        }
    }

    void run (long long numSamples, const Generator& generator)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        while (numSamples > 0)
        {
            // The last block is shorter: run (1100) with blockSize 512 sends blocks of 512, 512
            // and 76.
            const int n = (int) std::min<long long> (blockSize, numSamples);
            // Shrinks the buffer without reallocating, since every block has at most blockSize
            // samples.
            buffer.setSize (numChannels, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                float l = 0.0f, r = 0.0f;
                generator (position + i, l, r);
                buffer.setSample (0, i, l);
                // With one channel the generator's right sample is dropped.
                if (numChannels > 1)
                    buffer.setSample (1, i, r);
            }
            processor.processBlock (buffer, midi);
            position += n;
            numSamples -= n;
        }
    }

    void runSilence (long long numSamples)
    {
        run (numSamples, [] (long long, float& l, float& r) { l = r = 0.0f; });
    }
};
