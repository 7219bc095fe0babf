/*
 * processBlock runs inside RealtimeSanitizer's real-time context across every band count and
 * analysis mode, with audition and transient listen on and off, and with one to three channels.
 * Any allocation, lock or blocking call inside aborts the process. A death test first shows that
 * the detector fires on a plain allocation, so a clean run of the main test means something.
 */
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// These are the sanitizer runtime's own entry points, declared here and resolved from that runtime
// when the test is linked.
extern "C"
{
    void __rtsan_realtime_enter();
    void __rtsan_realtime_exit();
    void __rtsan_init();
}

namespace
{
    // Runs processBlock with RealtimeSanitizer's real-time context entered: any allocation,
    // free, lock or blocking call inside aborts the process with a report.
    void processRealtime (VornAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
    {
        // The MIDI buffer is built outside the checked region, so only processBlock itself is
        // checked.
        juce::MidiBuffer midi;
        __rtsan_realtime_enter();
        processor.processBlock (buffer, midi);
        __rtsan_realtime_exit();
    }

    void fillTone (juce::AudioBuffer<float>& buffer, long long start)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (start + i) + (float) ch));
    }

    // About half a second of audio in 480-sample blocks, so every counter (loudness blocks,
    // band publications, peak history, loudness histogram hops) fires several times.
    void processHalfSecond (VornAudioProcessor& processor, int numChannels)
    {
        juce::AudioBuffer<float> buffer (numChannels, 480);
        for (int block = 0; block < 50; ++block)
        {
            // Starting each block at block * 480 keeps the tone continuous across block
            // boundaries.
            fillTone (buffer, block * 480);
            processRealtime (processor, buffer);
        }
    }

    // Storing the allocation through a volatile pointer keeps the compiler from removing the new.
    volatile void* escape = nullptr;
}

TEST (RealtimeSafetyDeathTest, DetectorCatchesAnAllocation)
{
    __rtsan_init();
    // EXPECT_DEATH runs the block in a child process and requires the report to contain "Real-time
    // violation".
    EXPECT_DEATH (
        {
            __rtsan_realtime_enter();
            escape = new std::vector<float> (1000);
            __rtsan_realtime_exit();
        },
        "Real-time violation");
}

TEST (RealtimeSafety, ProcessBlockOnEveryPath)
{
    __rtsan_init();
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);

    for (int bands : { 15, 31, 62 })
    {
        for (int mode : { 0, 1, 2, 3 })
        {
            // Each of the 12 band-count and mode pairs is set and the loudness reset outside the
            // checked region, before its half second is played.
            processor.setNumBands (bands);
            processor.setAnalysisMode (mode);
            processor.resetLoudness();
            processHalfSecond (processor, 2);
        }
    }

    // Band 5 is auditioned in stereo, then band 30 with one channel, and -1 turns audition off.
    // Transient listen then runs with two channels and with one, and a three-channel block follows
    // at the end.
    processor.auditionBand = 5;
    processHalfSecond (processor, 2);
    processor.auditionBand = 30;
    processHalfSecond (processor, 1);
    processor.auditionBand = -1;
    processor.transientListen = true;
    processHalfSecond (processor, 2);
    processHalfSecond (processor, 1);
    processor.transientListen = false;
    processHalfSecond (processor, 3);
    // The test passes by reaching this point, because a violation would already have aborted it.
    SUCCEED();
}
