#include "VornAudioProcessor.h"

#include "DspMath.h"
#include "editor/VornEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int defaultSlots[VornAudioProcessor::numSlots] = { ModuleType::vectorscope, ModuleType::oscilloscope,
                                                                  ModuleType::panorama, ModuleType::loudness,
                                                                  ModuleType::spectrum, ModuleType::vuMeter };

    float absolute (float x) noexcept { return x < 0.0f ? -x : x; }
}

VornAudioProcessor::VornAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (int i = 0; i < numSlots; ++i)
        slots[(size_t) i].store (defaultSlots[i]);

    deriveRateDependentState (currentSampleRate.load());
}

float VornAudioProcessor::gainToDecibels (float x) noexcept { return DspMath::gainToDecibels (x); }

//==============================================================================
void VornAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate.store (sampleRate);
    deriveRateDependentState (sampleRate);
}

// Everything prepareToPlay starts afresh; the constructor runs it for 44.1 kHz so that a
// block arriving before prepareToPlay finds valid filters and lengths. Requests made before
// this point are covered by it and count as applied.
void VornAudioProcessor::deriveRateDependentState (double sampleRate)
{
    const auto fs = (float) sampleRate;

    appliedBandLayout = bandLayoutRequests.load();
    appliedBandMode = bandModeRequests.load();
    appliedLoudnessReset = loudnessResetRequests.load();

    bandAnalyser.designBandFilters (getNumBands(), sampleRate);
    bandPublishCounter = 0;

    rmsCoef = 1.0f - std::exp (-1.0f / (0.3f * fs));
    holdReleaseCoef = std::exp (-1.0f / (0.8f * fs));
    loudness.prepare (sampleRate);

    meterL.reset();
    meterR.reset();

    peakHistoryPeriod = std::max (1, (int) (fs / 50.0f));
    peakHistoryCounter = 0;
    peakHistoryMax = 0.0f;

    outputStage.prepare (sampleRate);

    clearExchangeBlocks();
}

// Readers may be copying while this runs (prepareToPlay with the editor open), so each
// flagged block is cleared while its flag is held; the band arrays are atomics.
void VornAudioProcessor::clearExchangeBlocks()
{
    bandExchange.clearAll();

    scopeLock.takeWaiting();
    std::fill (std::begin (scopeRingL), std::end (scopeRingL), 0.0f);
    std::fill (std::begin (scopeRingR), std::end (scopeRingR), 0.0f);
    scopeWritePos = 0;
    scopeLock.release();

    midSideLock.takeWaiting();
    std::fill (std::begin (midSideRing), std::end (midSideRing), MidSidePoint {});
    midSideWritePos = 0;
    midSideCount = 0;
    midSideLock.release();

    peakHistoryLock.takeWaiting();
    std::fill (std::begin (peakHistory), std::end (peakHistory), -120.0f);
    peakHistoryWritePos = 0;
    peakHistoryLock.release();

    meterLock.takeWaiting();
    levelResults = {};
    loudnessResults = {};
    meterLock.release();
}

//==============================================================================
void VornAudioProcessor::setNumBands (int n)
{
    numBands.store (BandLayout::validBandCount (n));
    bandExchange.fillLevels (-120.0f);
    bandLayoutRequests.fetch_add (1);
}

void VornAudioProcessor::setAnalysisMode (int mode)
{
    analysisMode.store (mode);
    bandExchange.fillLevels (-120.0f);
    bandModeRequests.fetch_add (1);
}

void VornAudioProcessor::resetLoudness()
{
    loudnessResetRequests.fetch_add (1);
    publishLoudnessReset();
}

void VornAudioProcessor::publishLoudnessReset() noexcept
{
    if (! meterLock.tryTake())
        return;

    loudnessResults.momentary = -120.0f;
    loudnessResults.shortTerm = -120.0f;
    loudnessResults.integrated = -120.0f;
    loudnessResults.loudnessRange = 0.0f;
    meterLock.release();
}

void VornAudioProcessor::applyPendingRequests() noexcept
{
    const auto layout = bandLayoutRequests.load();
    const auto mode = bandModeRequests.load();

    if (layout != appliedBandLayout)
    {
        bandAnalyser.designBandFilters (getNumBands(), currentSampleRate.load());
        bandExchange.fillLevels (-120.0f);
    }
    else if (mode != appliedBandMode)
    {
        bandAnalyser.clearStates();
        bandExchange.fillLevels (-120.0f);
    }

    appliedBandLayout = layout;
    appliedBandMode = mode;

    const auto reset = loudnessResetRequests.load();
    if (reset != appliedLoudnessReset)
    {
        appliedLoudnessReset = reset;
        loudness.reset();
        publishLoudnessReset();
    }
}

//==============================================================================
void VornAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numInputs = std::min (getTotalNumInputChannels(), numChannels);
    const int n = buffer.getNumSamples();

    // Outputs without an input carry no signal of their own.
    for (int ch = numInputs; ch < std::min (getTotalNumOutputChannels(), numChannels); ++ch)
        buffer.clear (ch, 0, n);

    if (numInputs <= 0 || n <= 0)
        return;

    applyPendingRequests();

    const bool mono = numInputs < 2;
    const float* left = buffer.getReadPointer (0);
    const float* right = mono ? left : buffer.getReadPointer (1);
    const int mode = getAnalysisMode();
    const int bands = bandAnalyser.getNumBands();
    const float rms = rmsCoef;
    const float holdRelease = holdReleaseCoef;

    writeScopeRing (left, right, n);

    for (int i = 0; i < n; ++i)
    {
        const float l = DspMath::measurableSample (left[i]);
        const float r = DspMath::measurableSample (right[i]);

        meterL.processSample (l, rms, holdRelease);
        meterR.processSample (r, rms, holdRelease);

        if (loudness.processSample (l, r))
            publishMeterResults();

        updatePeakHistory (l, r);
        bandAnalyser.processSample (l, r, mode);

        if (++bandPublishCounter >= bandPublishInterval)
        {
            bandPublishCounter = 0;
            bandAnalyser.publish (bandExchange, mode);
        }
    }

    writeMidSideRing (left, right, mono, n);

    outputStage.process (buffer.getWritePointer (0), mono ? nullptr : buffer.getWritePointer (1), n,
                         auditionBand.load (std::memory_order_relaxed),
                         transientListen.load (std::memory_order_relaxed), bands);
}

void VornAudioProcessor::writeScopeRing (const float* left, const float* right, int n) noexcept
{
    const ExchangeFlagScope flag (scopeLock);
    if (! flag.isTaken())
        return;

    for (int i = 0; i < n; ++i)
    {
        scopeRingL[scopeWritePos] = DspMath::measurableSample (left[i]);
        scopeRingR[scopeWritePos] = DspMath::measurableSample (right[i]);
        scopeWritePos = (scopeWritePos + 1) % scopeRingSize;
    }
}

void VornAudioProcessor::writeMidSideRing (const float* left, const float* right, bool mono, int n) noexcept
{
    const ExchangeFlagScope flag (midSideLock);
    if (! flag.isTaken())
        return;

    for (int i = 0; i < n; i += 4)
    {
        const float l = DspMath::measurableSample (left[i]);
        const float r = DspMath::measurableSample (right[i]);
        midSideRing[midSideWritePos] = mono ? MidSidePoint { l, 0.0f }
                                            : MidSidePoint { (l + r) * 0.5f, (l - r) * 0.5f };
        midSideWritePos = (midSideWritePos + 1) % midSideRingSize;
        midSideCount = std::min (midSideCount + 1, midSideRingSize);
    }
}

void VornAudioProcessor::updatePeakHistory (float l, float r) noexcept
{
    peakHistoryMax = std::max (peakHistoryMax, std::max (absolute (l), absolute (r)));

    if (++peakHistoryCounter < peakHistoryPeriod)
        return;

    peakHistoryCounter = 0;
    const float value = gainToDecibels (peakHistoryMax);
    peakHistoryMax = 0.0f;

    const ExchangeFlagScope flag (peakHistoryLock);
    if (! flag.isTaken())
        return;

    peakHistory[peakHistoryWritePos] = value;
    peakHistoryWritePos = (peakHistoryWritePos + 1) % peakHistorySize;
}

// Skipped when the reader holds the flag: the peak maxima then keep rising, so the next
// publication reports the peak over both periods.
void VornAudioProcessor::publishMeterResults() noexcept
{
    const ExchangeFlagScope flag (meterLock);
    if (! flag.isTaken())
        return;

    levelResults.peakL = gainToDecibels (meterL.peakMax);
    levelResults.peakR = gainToDecibels (meterR.peakMax);
    meterL.peakMax = meterR.peakMax = 0.0f;
    levelResults.rmsL = gainToDecibels (std::sqrt (std::max (0.0f, meterL.meanSquare)));
    levelResults.rmsR = gainToDecibels (std::sqrt (std::max (0.0f, meterR.meanSquare)));
    levelResults.holdL = gainToDecibels (meterL.peakHold);
    levelResults.holdR = gainToDecibels (meterR.peakHold);

    loudnessResults.momentary = loudness.getMomentary();
    loudnessResults.shortTerm = loudness.getShortTerm();
    loudnessResults.integrated = loudness.getIntegrated();
    loudnessResults.truePeakL = gainToDecibels (meterL.decayPeak);
    loudnessResults.truePeakR = gainToDecibels (meterR.decayPeak);
    loudnessResults.loudnessRange = loudness.getLoudnessRange();

    // RESET was pressed during this block: keep showing the cleared values until the
    // next block restarts the windows.
    if (loudnessResetRequests.load (std::memory_order_relaxed) != appliedLoudnessReset)
    {
        loudnessResults.momentary = loudnessResults.shortTerm = loudnessResults.integrated = -120.0f;
        loudnessResults.loudnessRange = 0.0f;
    }
}

//==============================================================================
void VornAudioProcessor::getScopeSamples (float* left, float* right, int n)
{
    n = DspMath::clampTo (n, 1, scopeRingSize);
    const ExchangeFlagScope flag (scopeLock);

    if (! flag.isTaken())
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }

    int index = (scopeWritePos - n + scopeRingSize) % scopeRingSize;
    for (int i = 0; i < n; ++i)
    {
        left[i] = scopeRingL[index];
        right[i] = scopeRingR[index];
        index = (index + 1) % scopeRingSize;
    }
}

void VornAudioProcessor::getMidSidePoints (MidSidePoint* out, int& count)
{
    const ExchangeFlagScope flag (midSideLock);
    count = 0;

    if (! flag.isTaken())
        return;

    count = std::min (midSideCount, midSideReadMax);
    int index = (midSideWritePos - count + midSideRingSize) % midSideRingSize;
    for (int i = 0; i < count; ++i)
    {
        out[i] = midSideRing[index];
        index = (index + 1) % midSideRingSize;
    }
}

void VornAudioProcessor::getPeakHistory (float* out)
{
    const ExchangeFlagScope flag (peakHistoryLock);

    if (! flag.isTaken())
    {
        std::fill (out, out + peakHistoryReadSize, -120.0f);
        return;
    }

    int index = (peakHistoryWritePos + peakHistorySize - peakHistoryReadSize) % peakHistorySize;
    for (int i = 0; i < peakHistoryReadSize; ++i)
    {
        out[i] = peakHistory[index];
        index = (index + 1) % peakHistorySize;
    }
}

bool VornAudioProcessor::getLevelReadings (LevelReadings& out)
{
    const ExchangeFlagScope flag (meterLock);
    if (flag.isTaken())
        out = levelResults;
    return flag.isTaken();
}

bool VornAudioProcessor::getLoudnessReadings (LoudnessReadings& out)
{
    const ExchangeFlagScope flag (meterLock);
    if (flag.isTaken())
        out = loudnessResults;
    return flag.isTaken();
}

bool VornAudioProcessor::getBandLevels (float* out, int n) const
{
    bandExchange.readLevels (out, n, getNumBands());
    return true;
}

bool VornAudioProcessor::getSideBandLevels (float* out, int n) const
{
    bandExchange.readSideLevels (out, n, getNumBands());
    return true;
}

bool VornAudioProcessor::getBandCorrelations (float* out, int n) const
{
    if (out == nullptr || n < 1)
        return false;
    bandExchange.readCorrelations (out, n, getNumBands());
    return true;
}

bool VornAudioProcessor::getBandBalances (float* out, int n) const
{
    if (out == nullptr || n < 1)
        return false;
    bandExchange.readBalances (out, n, getNumBands());
    return true;
}

//==============================================================================
void VornAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedSettings settings;
    for (int i = 0; i < numSlots; ++i)
        settings.slots[i] = slots[(size_t) i].load();
    settings.editorW = editorW.load();
    settings.editorH = editorH.load();
    settings.numBands = getNumBands();
    settings.analysisMode = getAnalysisMode();
    settings.transientThr = transientThr.load();
    SavedState::write (settings, destData);
}

void VornAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    SavedSettings settings;
    if (! SavedState::read (data, sizeInBytes, settings))
        return;

    editorW.store (settings.editorW);
    editorH.store (settings.editorH);
    setNumBands (settings.numBands);
    setAnalysisMode (settings.analysisMode);
    transientThr.store (settings.transientThr);
    for (int i = 0; i < numSlots; ++i)
        slots[(size_t) i].store (settings.slots[i]);
}

juce::AudioProcessorEditor* VornAudioProcessor::createEditor() { return new VornEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VornAudioProcessor(); }
