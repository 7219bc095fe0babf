/*
 * Moves per-band meter results from the audio thread to readers through two buffers per array. The
 * buffers are picked by bits of one atomic state word, whose upper bits count restarts. publish()
 * picks its back buffers from one snapshot of that word, writes them with relaxed stores, then
 * flips both front bits with a compare-exchange against that snapshot, so a restart or any other
 * flip in between leaves the front as it was. publishLevels() and publishStereo() flip with an
 * unconditional fetch_xor instead. Readers load the word with acquire and copy from the buffer its
 * bit names.
 */
#include "BandExchange.h"

#include "DspMath.h"

namespace
{
    template <typename Buffers>
    void fillBoth (Buffers& target, float value) noexcept
    {
        for (auto& buffer : target)
            for (auto& entry : buffer)
                entry.store (value, std::memory_order_relaxed);
    }
}

// The restart count goes up first: a publication that has not flipped yet fails its
// compare-exchange from here on, and one that has flipped is overwritten by the fill.
void BandExchange::restart() noexcept
{
    state.fetch_add (1u << restartShift, std::memory_order_acq_rel);
    fillLevels (-120.0f);
}

void BandExchange::fillLevels (float level) noexcept
{
    fillBoth (bandLevels, level);
    fillBoth (sideBandLevels, level);
}

void BandExchange::clearAll() noexcept
{
    fillLevels (-120.0f);
    fillBoth (bandCorrelations, 0.0f);
    fillBoth (bandBalances, 0.0f);
}

void BandExchange::write (Buffers& target, int buffer, const float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        target[buffer][i].store (values[i], std::memory_order_relaxed);
}

int BandExchange::backBuffer (std::uint32_t frontBit) const noexcept
{
    // A set front bit means buffer 1 is in front, so the back is 0; a clear bit gives a back of 1.
    return (state.load (std::memory_order_relaxed) & frontBit) != 0 ? 0 : 1;
}

bool BandExchange::publish (const BandPublication& publication, std::uint32_t restartCount) noexcept
{
    auto current = state.load (std::memory_order_relaxed);
    if ((current >> restartShift) != restartCount)
        return false;

    const int count = DspMath::clampTo (publication.count, 0, BandLayout::maxBands);
    // Both back indices come from the same snapshot that the compare-exchange checks, so they are
    // the buffers the flip brings to the front.
    const int levelsBack = (current & levelsFrontBit) != 0 ? 0 : 1;
    const int stereoBack = (current & stereoFrontBit) != 0 ? 0 : 1;
    write (bandLevels, levelsBack, publication.levels, count);
    write (sideBandLevels, levelsBack, publication.sideLevels, count);
    write (bandCorrelations, stereoBack, publication.correlations, BandLayout::maxBands);
    write (bandBalances, stereoBack, publication.balances, BandLayout::maxBands);

    // On failure the back buffers have been written but stay behind; the next publication writes
    // over them.
    return state.compare_exchange_strong (current, current ^ (levelsFrontBit | stereoFrontBit),
                                          std::memory_order_release, std::memory_order_relaxed);
}

void BandExchange::publishLevels (const float* levels, const float* sideLevels, int count) noexcept
{
    count = DspMath::clampTo (count, 0, BandLayout::maxBands);
    const int back = backBuffer (levelsFrontBit);
    write (bandLevels, back, levels, count);
    write (sideBandLevels, back, sideLevels, count);
    state.fetch_xor (levelsFrontBit, std::memory_order_release);
}

void BandExchange::publishStereo (const float* correlations, const float* balances) noexcept
{
    const int back = backBuffer (stereoFrontBit);
    write (bandCorrelations, back, correlations, BandLayout::maxBands);
    write (bandBalances, back, balances, BandLayout::maxBands);
    state.fetch_xor (stereoFrontBit, std::memory_order_release);
}

void BandExchange::read (const Buffers& source, std::uint32_t frontBit, float* out, int n, int numBands) const noexcept
{
    // For example, n = 100 with numBands = 31 copies 31 entries, and a negative n copies none.
    const int count = DspMath::clampTo (n < numBands ? n : numBands, 0, BandLayout::maxBands);
    const int buffer = (state.load (std::memory_order_acquire) & frontBit) != 0 ? 1 : 0;
    for (int i = 0; i < count; ++i)
        out[i] = source[buffer][i].load (std::memory_order_relaxed);
}
