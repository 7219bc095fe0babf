#include "processor/ChannelMeter.h"
#include "processor/LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

// The level meters and the loudness meter alone, on one second of 48 kHz stereo noise;
// "core" is CPU time divided by audio time.
namespace
{
    constexpr double sampleRate = 48000.0;

    std::vector<float> makeNoise (int n)
    {
        std::vector<float> v ((size_t) n);
        std::uint32_t s = 1u;
        for (auto& x : v)
        {
            s = s * 1664525u + 1013904223u;
            x = ((float) (s >> 8) / 16777216.0f - 0.5f) * 0.5f;
        }
        return v;
    }

    void setCoreCounter (benchmark::State& state)
    {
        state.counters["core"] = benchmark::Counter ((double) state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

static void metersOneSecond (benchmark::State& state)
{
    const int n = (int) sampleRate;
    const auto left = makeNoise (n);
    const auto right = makeNoise (n + 1);
    ChannelMeter meterL, meterR;
    LoudnessMeter loudness;
    loudness.prepare (sampleRate);
    const float rmsCoef = 1.0f - std::exp (-1.0f / (0.3f * (float) sampleRate));
    const float holdReleaseCoef = std::exp (-1.0f / (0.8f * (float) sampleRate));

    for (auto _ : state)
    {
        int blocks = 0;
        for (int i = 0; i < n; ++i)
        {
            meterL.processSample (left[(size_t) i], rmsCoef, holdReleaseCoef);
            meterR.processSample (right[(size_t) i + 1], rmsCoef, holdReleaseCoef);
            blocks += loudness.processSample (left[(size_t) i], right[(size_t) i + 1]) ? 1 : 0;
        }
        benchmark::DoNotOptimize (blocks);
        benchmark::DoNotOptimize (loudness.getIntegrated());
    }
    setCoreCounter (state);
}

// The work at a histogram hop when every bin is in use (the worst case): one gated mean
// pass for the integrated loudness gate, one for the result; the range adds two percentiles.
static void histogramPassesAllBinsUsed (benchmark::State& state)
{
    LoudnessMeter::Histogram h {};
    for (int i = 0; i < LoudnessMeter::histogramBins; ++i)
        LoudnessMeter::addToHistogram (h, LoudnessMeter::binCentre (i));

    for (auto _ : state)
    {
        const float g = LoudnessMeter::gatedLoudness (h, -70.0f);
        benchmark::DoNotOptimize (LoudnessMeter::gatedLoudness (h, g - 10.0f));
        benchmark::DoNotOptimize (LoudnessMeter::histogramPercentile (h, g - 20.0f, 0.95f)
                                  - LoudnessMeter::histogramPercentile (h, g - 20.0f, 0.10f));
    }
}

BENCHMARK (metersOneSecond)->Unit (benchmark::kMillisecond);
BENCHMARK (histogramPassesAllBinsUsed)->Unit (benchmark::kMicrosecond);
