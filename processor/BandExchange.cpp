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

void BandExchange::publishLevels (const float* levels, const float* sideLevels, int count) noexcept
{
    count = DspMath::clampTo (count, 0, BandLayout::maxBands);
    const int back = 1 - bandLevelsIndex.load (std::memory_order_relaxed);
    const int sideBack = 1 - sideBandLevelsIndex.load (std::memory_order_relaxed);
    write (bandLevels, back, levels, count);
    write (sideBandLevels, sideBack, sideLevels, count);
    bandLevelsIndex.store (back, std::memory_order_release);
    sideBandLevelsIndex.store (sideBack, std::memory_order_release);
}

void BandExchange::publishStereo (const float* correlations, const float* balances) noexcept
{
    const int back = 1 - bandStereoIndex.load (std::memory_order_relaxed);
    write (bandCorrelations, back, correlations, BandLayout::maxBands);
    write (bandBalances, back, balances, BandLayout::maxBands);
    bandStereoIndex.store (back, std::memory_order_release);
}

void BandExchange::read (const Buffers& source, const std::atomic<int>& front, float* out, int n, int numBands) noexcept
{
    const int count = DspMath::clampTo (n < numBands ? n : numBands, 0, BandLayout::maxBands);
    const int buffer = front.load (std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        out[i] = source[buffer][i].load (std::memory_order_relaxed);
}
