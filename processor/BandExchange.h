#pragma once

#include "BandLayout.h"

#include <atomic>

// The double-buffered per-band results. The audio thread fills the back buffer and then
// flips the front index (release); readers take the front index (acquire) and copy without
// a flag. A reader that is slow enough may mix two publications; the elements are relaxed
// atomics so that this tolerated mix is no data race.
class BandExchange
{
public:
    BandExchange() noexcept { clearAll(); }

    // Both buffers of both level arrays to `level` (a band count or mode change).
    void fillLevels (float level) noexcept;

    // Levels -120, correlations and balances 0, in both buffers.
    void clearAll() noexcept;

    // Writer side, audio thread. Levels of bands [0, count) go into the back buffers and
    // both level indices flip; entries from count on keep what they hold.
    void publishLevels (const float* levels, const float* sideLevels, int count) noexcept;

    // Writer side: all maxBands correlations and balances go into the back buffer, then
    // the stereo index flips.
    void publishStereo (const float* correlations, const float* balances) noexcept;

    // Reader side: copy min(numBands, n) front entries (n clamped to 0..maxBands).
    void readLevels (float* out, int n, int numBands) const noexcept { read (bandLevels, bandLevelsIndex, out, n, numBands); }
    void readSideLevels (float* out, int n, int numBands) const noexcept { read (sideBandLevels, sideBandLevelsIndex, out, n, numBands); }
    void readCorrelations (float* out, int n, int numBands) const noexcept { read (bandCorrelations, bandStereoIndex, out, n, numBands); }
    void readBalances (float* out, int n, int numBands) const noexcept { read (bandBalances, bandStereoIndex, out, n, numBands); }

private:
    using Buffers = std::atomic<float>[2][BandLayout::maxBands];

    static void read (const Buffers& source, const std::atomic<int>& front, float* out, int n, int numBands) noexcept;
    static void write (Buffers& target, int buffer, const float* values, int count) noexcept;

    Buffers bandLevels;
    Buffers sideBandLevels;
    Buffers bandCorrelations;
    Buffers bandBalances;
    std::atomic<int> bandLevelsIndex { 0 };
    std::atomic<int> sideBandLevelsIndex { 0 };
    std::atomic<int> bandStereoIndex { 0 };
};
