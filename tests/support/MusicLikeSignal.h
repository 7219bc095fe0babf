#pragma once

#include <cmath>
#include <cstdint>

// A deterministic stereo signal with the traits of music: a pulsing bass, a held chord that
// differs slightly between the channels, decorrelated hi-hat bursts and a slow sweep that
// pans across. Peaks stay near -3 dBFS, so nothing clips. Any sample can be computed on its
// own from its index, so every run and every thread sees the same audio.
struct MusicLikeSignal
{
    double sampleRate = 48000.0;

    void sampleAt (long long index, float& left, float& right) const noexcept
    {
        constexpr double twoPi = 6.283185307179586;
        const double t = (double) index / sampleRate;
        const double beat = std::fmod (t, 0.5);
        const double tick = std::fmod (t, 0.25);

        const double bass = 0.25 * std::exp (-3.0 * beat) * std::sin (twoPi * 55.0 * t);
        const double chordL = 0.08 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.18 * t) + std::sin (twoPi * 329.63 * t));
        const double chordR = 0.08 * (std::sin (twoPi * 220.5 * t + 0.3) + std::sin (twoPi * 277.18 * t + 0.9) + std::sin (twoPi * 329.63 * t));
        const double hatEnvelope = 0.15 * std::exp (-40.0 * tick);
        const double sweepHz = 300.0 * std::pow (2.0, 4.0 * (0.5 + 0.5 * std::sin (twoPi * 0.1 * t)));
        const double sweep = 0.05 * std::sin (twoPi * sweepHz * t);
        const double pan = 0.5 + 0.5 * std::sin (twoPi * 0.23 * t);

        left = (float) (bass + chordL + hatEnvelope * noise (index, 1) + sweep * (1.0 - pan));
        right = (float) (bass + chordR + hatEnvelope * noise (index, 2) + sweep * pan);
    }

    // Uniform noise in -1..1 from a hash of the sample index and the channel.
    static double noise (long long index, std::uint64_t channel) noexcept
    {
        std::uint64_t z = (std::uint64_t) index * 0x9E3779B97F4A7C15ull + channel * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (double) (z >> 11) / (double) (1ull << 52) - 1.0;
    }
};
