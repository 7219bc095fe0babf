#pragma once

#include "BandLayout.h"

#include <atomic>
#include <cstdint>

// One band publication: levels and side levels of the bands below `count`, correlations and
// balances of all maxBands entries (0 from `count` on).
struct BandPublication
{
    float levels[BandLayout::maxBands];
    float sideLevels[BandLayout::maxBands];
    float correlations[BandLayout::maxBands];
    float balances[BandLayout::maxBands];
    int count = 0;
};

// The double-buffered per-band results. The audio thread fills the back buffers and then
// flips the front indices (release); readers take the front indices (acquire) and copy
// without a flag. A reader that is slow enough may mix two publications; the elements are
// relaxed atomics so that this tolerated mix is no data race.
//
// A change of band count or mode restarts the exchange. The front indices and a count of
// the restarts share one atomic word, so the audio thread's flip is a compare-exchange that
// fails when a restart came after the results were computed: once restart() has returned,
// no publication computed with the old band count or mode reaches the front.
class BandExchange
{
public:
    BandExchange() noexcept { clearAll(); }

    // Message thread, after a change of band count or mode: publications under way are
    // dropped, and both buffers of both level arrays read -120.
    void restart() noexcept;

    // Audio thread: the number of restarts so far. Read it before applying the layout and
    // computing the results that go with it.
    std::uint32_t getRestartCount() const noexcept { return state.load (std::memory_order_acquire) >> restartShift; }

    // Audio thread: writes the publication into the back buffers and flips all of them,
    // unless a restart came after `restartCount` was read; then nothing reaches the front
    // and the result is false. Level entries from `count` on keep what they hold.
    bool publish (const BandPublication& publication, std::uint32_t restartCount) noexcept;

    // Both buffers of both level arrays to `level`.
    void fillLevels (float level) noexcept;

    // Levels -120, correlations and balances 0, in both buffers.
    void clearAll() noexcept;

    // Writer side without the restart check, for tests that put exact values on show:
    // levels of bands [0, count) go into the back buffers and both level indices flip;
    // all maxBands correlations and balances go into the back buffer and their index flips.
    void publishLevels (const float* levels, const float* sideLevels, int count) noexcept;
    void publishStereo (const float* correlations, const float* balances) noexcept;

    // Reader side: copy min(numBands, n) front entries (n clamped to 0..maxBands).
    void readLevels (float* out, int n, int numBands) const noexcept { read (bandLevels, levelsFrontBit, out, n, numBands); }
    void readSideLevels (float* out, int n, int numBands) const noexcept { read (sideBandLevels, levelsFrontBit, out, n, numBands); }
    void readCorrelations (float* out, int n, int numBands) const noexcept { read (bandCorrelations, stereoFrontBit, out, n, numBands); }
    void readBalances (float* out, int n, int numBands) const noexcept { read (bandBalances, stereoFrontBit, out, n, numBands); }

private:
    using Buffers = std::atomic<float>[2][BandLayout::maxBands];

    // The state word: bit 0 the front buffer of the levels and side levels, bit 1 that of
    // the correlations and balances, the bits above the restart count.
    static constexpr std::uint32_t levelsFrontBit = 1, stereoFrontBit = 2;
    static constexpr int restartShift = 2;

    int backBuffer (std::uint32_t frontBit) const noexcept;
    void read (const Buffers& source, std::uint32_t frontBit, float* out, int n, int numBands) const noexcept;
    static void write (Buffers& target, int buffer, const float* values, int count) noexcept;

    Buffers bandLevels;
    Buffers sideBandLevels;
    Buffers bandCorrelations;
    Buffers bandBalances;
    std::atomic<std::uint32_t> state { 0 };
};
