#pragma once

#include "MusicLikeSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// processBlock at real-time pace on its own thread: one 10 ms block of the music-like signal
// (or of silence) after another, through each processor in turn, as a host's audio thread runs
// the tracks of a session. The processors must outlive the feeder.
class MusicFeeder
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480;

    explicit MusicFeeder (std::vector<juce::AudioProcessor*> p, bool silent = false)
        : processors (std::move (p)), silence (silent), thread ([this] { run(); })
    {
    }

    ~MusicFeeder()
    {
        running = false;
        thread.join();
    }

    MusicFeeder (const MusicFeeder&) = delete;
    MusicFeeder& operator= (const MusicFeeder&) = delete;

    // Silence instead of music from the next block on, or music again; callable from any thread.
    void setSilent (bool shouldBeSilent) noexcept { silence = shouldBeSilent; }

private:
    void run()
    {
        juce::AudioBuffer<float> music (2, blockSize), buffer (2, blockSize);
        juce::MidiBuffer midi;
        const MusicLikeSignal signal { sampleRate };
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
        long long position = 0;
        for (auto next = std::chrono::steady_clock::now(); running; next += period)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                float l = 0.0f, r = 0.0f;
                if (! silence)
                    signal.sampleAt (position + i, l, r);
                music.setSample (0, i, l);
                music.setSample (1, i, r);
            }
            for (auto* processor : processors)
            {
                buffer.makeCopyOf (music, true);
                processor->processBlock (buffer, midi);
            }
            position += blockSize;
            std::this_thread::sleep_until (next + period);
        }
    }

    const std::vector<juce::AudioProcessor*> processors;
    std::atomic<bool> running { true }, silence;
    std::thread thread;
};
