#pragma once

#include "BandAnalyser.h"
#include "BandExchange.h"
#include "BandLayout.h"
#include "ChannelMeter.h"
#include "ExchangeFlag.h"
#include "LoudnessMeter.h"
#include "MeterReadings.h"
#include "ModuleType.h"
#include "OutputStage.h"
#include "SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// The plug-in's audio processor: passes audio through, measures it on the audio thread and
// publishes the results in exchange blocks that the editor polls.
//
// How the message thread reaches the audio thread: every setting the editor or the host
// changes while audio may run is an atomic. setNumBands and setAnalysisMode store the new
// value (so readers see it at once) and restart the band exchange, which refills the
// published levels with -120 and drops any publication still under way; processBlock
// applies the change on its own thread at the start of a block and before every band
// publication. resetLoudness counts a request: the meter readers show cleared loudness
// values until the audio thread has published readings taken after it, and processBlock
// restarts the loudness windows at the start of a block and before every meter
// publication. auditionBand and transientListen are read once per block. Nothing the
// audio thread touches is written from another thread except through these atomics, the
// relaxed-atomic band arrays and the flagged exchange blocks, and processBlock never waits.
class VornAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numSlots = 6;
    static constexpr int scopeRingSize = 2048;
    static constexpr int midSideRingSize = 4096;
    static constexpr int midSideReadMax = 512;
    static constexpr int peakHistorySize = 512;
    static constexpr int peakHistoryReadSize = 256;
    static constexpr int bandPublishInterval = 64;

    VornAudioProcessor();
    ~VornAudioProcessor() override = default;

    //==============================================================================
    const juce::String getName() const override { return "Tavrik VQS"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // One stereo bus in and one out, nothing else: the plug-in measures and passes through
    // one stereo pair, so a host must not hand it a mono side or further channels.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Settings, saved with the host's project. Message thread, or the host's thread for the state.
    std::array<std::atomic<int>, numSlots> slots; // ModuleType per slot, stored without a range test
    std::atomic<int> editorW { 1100 };
    std::atomic<int> editorH { 620 };
    std::atomic<float> transientThr { -18.0f };

    // Written by the displays while the mouse is held on them; read once per block.
    std::atomic<int> auditionBand { -1 };
    std::atomic<bool> transientListen { false };

    std::atomic<double> currentSampleRate { 44100.0 };

    // 62 and 15 are kept, anything else becomes 31. Redesigns and clears the band analysis.
    void setNumBands (int n);
    int getNumBands() const noexcept { return numBands.load (std::memory_order_relaxed); }

    // Stored without a range test; values other than 0 to 3 are analysed like 0.
    void setAnalysisMode (int mode);
    int getAnalysisMode() const noexcept { return analysisMode.load (std::memory_order_relaxed); }

    // The centre frequencies (Hz) of the current band count.
    const float* getBandCentres() const noexcept { return BandLayout::centresFor (getNumBands()); }

    // Restarts momentary, short-term, integrated loudness and loudness range.
    void resetLoudness();

    // How many times the loudness measurement has restarted (RESET presses and
    // prepareToPlay): a display that sees it change puts its loudness read-outs back to rest.
    std::uint32_t getLoudnessRestartCount() const noexcept { return loudnessResetRequests.load(); }

    //==============================================================================
    // Exchange accessors, message thread; none of them waits.
    void getScopeSamples (float* left, float* right, int n);
    void getMidSidePoints (MidSidePoint* out, int& count);
    void getPeakHistory (float* out);
    bool getLevelReadings (LevelReadings& out);
    // The same readings, but with peakL and peakR the highest samples handed over since the
    // last call that returned true. The audio thread hands every sample over once, at the
    // first publication or block end after it that finds the flag free, so a reader that
    // polls less often than the meters publish sees each sample, in one call only. A call
    // that finds nothing handed over since the last one (no audio has run since, or every
    // hand-over since found this reader holding the flag) reads the last published peaks
    // instead, as getLevelReadings does.
    bool takeLevelReadings (LevelReadings& out);
    bool getLoudnessReadings (LoudnessReadings& out);
    bool getBandLevels (float* out, int n) const;
    bool getSideBandLevels (float* out, int n) const;
    bool getBandCorrelations (float* out, int n) const;
    bool getBandBalances (float* out, int n) const;

    static float gainToDecibels (float x) noexcept;

    // The published band arrays; tests write exact values into them.
    BandExchange& getBandExchange() noexcept { return bandExchange; }

private:
    friend struct ProcessorTestAccess; // lets tests hold the exchange flags, publish exact readings and act inside a block

    // The channels of one host block as the analysis reads them.
    struct BlockChannels
    {
        const float* left = nullptr;
        const float* right = nullptr;
        bool mono = false;
        int numSamples = 0;
    };

    // processBlock in three steps: false from startBlock means there is nothing to analyse.
    bool startBlock (juce::AudioBuffer<float>& buffer, BlockChannels& channels) noexcept;
    void analyseSamples (const BlockChannels& channels, int begin, int end) noexcept;
    void finishBlock (juce::AudioBuffer<float>& buffer, const BlockChannels& channels) noexcept;

    void deriveRateDependentState (double sampleRate);
    void clearExchangeBlocks();
    void applyBandChange (std::uint32_t restartCount) noexcept;
    std::uint32_t applyPendingBandChange() noexcept; // returns the restart count it applied up to
    void applyPendingLoudnessReset() noexcept;
    void publishBands() noexcept;
    void writeScopeRing (const float* left, const float* right, int n) noexcept;
    void writeMidSideRing (const float* left, const float* right, bool mono, int n) noexcept;
    void updatePeakHistory (float l, float r) noexcept;
    void publishMeterResults() noexcept;
    void collectPeaksForReader() noexcept;

    std::atomic<int> numBands { 31 };
    std::atomic<int> analysisMode { 0 };

    // RESET presses, counted on the message thread, and prepareToPlay runs; the audio thread
    // restarts the loudness windows for each new press.
    std::atomic<std::uint32_t> loudnessResetRequests { 0 };
    std::uint32_t appliedLoudnessReset = 0;

    // Band analysis (audio thread) and its published arrays.
    BandAnalyser bandAnalyser;
    BandExchange bandExchange;
    std::uint32_t appliedBandRestarts = 0; // the exchange's restart count the banks are set up for
    int bandMode = 0;                      // the analysis mode the banks run in
    int bandPublishCounter = 0;

    // Level meters and loudness (audio thread) and their publication.
    ChannelMeter meterL, meterR;
    float rmsCoef = 0.0f, holdReleaseCoef = 0.0f;
    LoudnessMeter loudness;
    ExchangeFlag meterLock;
    LevelReadings levelResults;
    LoudnessReadings loudnessResults;
    std::uint32_t resultsLoudnessReset = 0; // the RESET presses the published loudness values follow
    float peaksSinceTakeL = 0.0f, peaksSinceTakeR = 0.0f; // highest |x| handed over since takeLevelReadings last read them
    bool hasPeaksSinceTake = false;                        // samples have been handed over since then

    // Scope rings.
    ExchangeFlag scopeLock;
    float scopeRingL[scopeRingSize] {};
    float scopeRingR[scopeRingSize] {};
    int scopeWritePos = 0;

    // Mid/side ring, fed with every fourth sample of a block.
    ExchangeFlag midSideLock;
    MidSidePoint midSideRing[midSideRingSize] {};
    int midSideWritePos = 0, midSideCount = 0;

    // Peak history, one dBFS value per 20 ms.
    ExchangeFlag peakHistoryLock;
    float peakHistory[peakHistorySize] {};
    int peakHistoryWritePos = 0;
    float peakHistoryMax = 0.0f;
    int peakHistoryPeriod = 1;
    int peakHistoryCounter = 0;

    // Band audition and transient listen.
    OutputStage outputStage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornAudioProcessor)
};
