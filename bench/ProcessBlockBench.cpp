#include "processor/VornAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int blocksPerSecond = (int) sampleRate / blockSize;

    // One second of independent noise on the two channels, made once outside the timing.
    juce::AudioBuffer<float>& noiseSecond()
    {
        static juce::AudioBuffer<float> noise = []
        {
            juce::AudioBuffer<float> buffer (2, (int) sampleRate);
            juce::Random random (1);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            return buffer;
        }();
        return noise;
    }

    // processBlock over one second of 48 kHz stereo audio per iteration, in 480-sample host
    // blocks, for a band count and an analysis mode.
    void processOneSecond (benchmark::State& state)
    {
        VornAudioProcessor processor;
        processor.setNumBands ((int) state.range (0));
        processor.setAnalysisMode ((int) state.range (1));
        processor.prepareToPlay (sampleRate, blockSize);

        // The blocks refer to the noise in place: with no audition or listen active,
        // processBlock leaves the audio untouched.
        auto& noise = noiseSecond();
        std::vector<juce::AudioBuffer<float>> blocks;
        for (int b = 0; b < blocksPerSecond; ++b)
            blocks.emplace_back (noise.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
            for (auto& block : blocks)
                processor.processBlock (block, midi);
    }

    // Prints, after the usual table, the CPU time per second of audio (each iteration is one
    // second) for every case: the fraction of one core it takes.
    class CoreShareReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& run : runs)
                if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
                    shares.push_back ({ run.benchmark_name(), run.cpu_accumulated_time / (double) run.iterations });
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            std::printf ("\nCPU time / audio time for 48 kHz stereo (fraction of one core):\n");
            for (const auto& [name, fraction] : shares)
                std::printf ("  %-36s %.5f  (%.2f %%)\n", name.c_str(), fraction, 100.0 * fraction);
        }

    private:
        std::vector<std::pair<std::string, double>> shares;
    };
}

BENCHMARK (processOneSecond)
    ->ArgNames ({ "bands", "mode" })
    ->ArgsProduct ({ { 15, 31, 62 }, { 0, 3 } })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    CoreShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
