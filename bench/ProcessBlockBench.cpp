#include "processor/VornAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// processBlock on one second of 48 kHz stereo noise, per band count and analysis mode.
// The "core" counter is CPU time divided by audio time: the fraction of one core it takes.
static void processOneSecond (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    VornAudioProcessor processor;
    processor.setNumBands ((int) state.range (0));
    processor.setAnalysisMode ((int) state.range (1));
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    const int blocks = (int) sampleRate / blockSize;

    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            processor.processBlock (buffer, midi);
        }
    }

    const double audioSeconds = (double) (blocks * blockSize) / sampleRate;
    state.counters["core"] = benchmark::Counter (audioSeconds * (double) state.iterations(),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (processOneSecond)->ArgsProduct ({ { 15, 31, 62 }, { 0, 3 } })->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
