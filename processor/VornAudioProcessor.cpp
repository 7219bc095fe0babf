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

    // Starting afresh restarts the loudness measurement, which the displays follow.
    appliedLoudnessReset = loudnessResetRequests.fetch_add (1) + 1;
    appliedBandRestarts = bandExchange.getRestartCount();
    bandMode = getAnalysisMode();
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
    resultsLoudnessReset = appliedLoudnessReset;
    peaksSinceTakeL = peaksSinceTakeR = 0.0f;
    hasPeaksSinceTake = false;
    meterLock.release();
}

bool VornAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return layouts.inputBuses.size() == 1 && layouts.outputBuses.size() == 1
        && layouts.getMainInputChannelSet() == stereo && layouts.getMainOutputChannelSet() == stereo;
}

//==============================================================================
void VornAudioProcessor::setNumBands (int n)
{
    numBands.store (BandLayout::validBandCount (n));
    bandExchange.restart();
}

void VornAudioProcessor::setAnalysisMode (int mode)
{
    analysisMode.store (mode);
    bandExchange.restart();
}

void VornAudioProcessor::resetLoudness()
{
    loudnessResetRequests.fetch_add (1);
}

// The restart count is read before the settings, so a change that lands in between is
// applied again at the next publication rather than lost.
void VornAudioProcessor::applyBandChange (std::uint32_t restartCount) noexcept
{
    appliedBandRestarts = restartCount;
    bandMode = getAnalysisMode();

    const int bands = getNumBands();
    if (bands != bandAnalyser.getNumBands())
        bandAnalyser.designBandFilters (bands, currentSampleRate.load());
    else
        bandAnalyser.clearStates();

    // A publication the exchange dropped may have left levels of the old layout in a back
    // buffer above the new band count.
    bandExchange.fillLevels (-120.0f);
}

std::uint32_t VornAudioProcessor::applyPendingBandChange() noexcept
{
    const auto restartCount = bandExchange.getRestartCount();
    if (restartCount != appliedBandRestarts)
        applyBandChange (restartCount);
    return restartCount;
}

void VornAudioProcessor::applyPendingLoudnessReset() noexcept
{
    const auto requests = loudnessResetRequests.load();
    if (requests == appliedLoudnessReset)
        return;

    appliedLoudnessReset = requests;
    loudness.reset();
}

// A band count or mode change that arrives while the levels are computed makes the
// exchange drop them; the next publication, 64 samples on, applies the change.
void VornAudioProcessor::publishBands() noexcept
{
    const auto restartCount = applyPendingBandChange();
    bandAnalyser.publish (bandExchange, bandMode, restartCount);
}

//==============================================================================
void VornAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    BlockChannels channels;
    if (! startBlock (buffer, channels))
        return;

    analyseSamples (channels, 0, channels.numSamples);
    finishBlock (buffer, channels);
}

bool VornAudioProcessor::startBlock (juce::AudioBuffer<float>& buffer, BlockChannels& channels) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numInputs = std::min (getTotalNumInputChannels(), numChannels);
    const int n = buffer.getNumSamples();

    // Outputs without an input carry no signal of their own.
    for (int ch = numInputs; ch < std::min (getTotalNumOutputChannels(), numChannels); ++ch)
        buffer.clear (ch, 0, n);

    if (numInputs <= 0 || n <= 0)
        return false;

    applyPendingBandChange();
    applyPendingLoudnessReset();

    channels.mono = numInputs < 2;
    channels.left = buffer.getReadPointer (0);
    channels.right = channels.mono ? channels.left : buffer.getReadPointer (1);
    channels.numSamples = n;

    writeScopeRing (channels.left, channels.right, n);
    return true;
}

void VornAudioProcessor::analyseSamples (const BlockChannels& channels, int begin, int end) noexcept
{
    const float rms = rmsCoef;
    const float holdRelease = holdReleaseCoef;
    int mode = bandMode;

    for (int i = begin; i < end; ++i)
    {
        const float l = DspMath::measurableSample (channels.left[i]);
        const float r = DspMath::measurableSample (channels.right[i]);

        meterL.processSample (l, rms, holdRelease);
        meterR.processSample (r, rms, holdRelease);

        if (loudness.processSample (l, r))
        {
            applyPendingLoudnessReset();
            publishMeterResults();
        }

        updatePeakHistory (l, r);
        bandAnalyser.processSample (l, r, mode);

        if (++bandPublishCounter >= bandPublishInterval)
        {
            bandPublishCounter = 0;
            publishBands();
            mode = bandMode;
        }
    }
}

void VornAudioProcessor::finishBlock (juce::AudioBuffer<float>& buffer, const BlockChannels& channels) noexcept
{
    // The samples since the last hand-over reach the reader's next take as well, silent
    // ones too, so that the take reads them rather than the last published peaks. When the
    // reader holds the flag they wait for the next publication or block end.
    {
        const ExchangeFlagScope flag (meterLock);
        if (flag.isTaken())
            collectPeaksForReader();
    }

    writeMidSideRing (channels.left, channels.right, channels.mono, channels.numSamples);

    outputStage.process (buffer.getWritePointer (0), channels.mono ? nullptr : buffer.getWritePointer (1),
                         channels.numSamples, auditionBand.load (std::memory_order_relaxed),
                         transientListen.load (std::memory_order_relaxed), bandAnalyser.getNumBands());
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

    collectPeaksForReader();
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
    resultsLoudnessReset = appliedLoudnessReset;
}

// Called with meterLock held: adds the peaks not handed over yet to those the reader has
// not taken yet. The published peak maxima are left alone: they are another reading.
void VornAudioProcessor::collectPeaksForReader() noexcept
{
    peaksSinceTakeL = hasPeaksSinceTake ? std::max (peaksSinceTakeL, meterL.peakUnread) : meterL.peakUnread;
    peaksSinceTakeR = hasPeaksSinceTake ? std::max (peaksSinceTakeR, meterR.peakUnread) : meterR.peakUnread;
    meterL.peakUnread = meterR.peakUnread = 0.0f;
    hasPeaksSinceTake = true;
}

//==============================================================================
void VornAudioProcessor::getScopeSamples (float* left, float* right, int n)
{
    if (n <= 0)
        return;

    n = std::min (n, scopeRingSize);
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

// The meters publish every 128 samples and the editor reads about every 16 ms: a peak taken
// from the last publication alone would miss a short over anywhere else in between.
bool VornAudioProcessor::takeLevelReadings (LevelReadings& out)
{
    const ExchangeFlagScope flag (meterLock);
    if (! flag.isTaken())
        return false;

    out = levelResults;
    if (hasPeaksSinceTake)
    {
        out.peakL = gainToDecibels (peaksSinceTakeL);
        out.peakR = gainToDecibels (peaksSinceTakeR);
        hasPeaksSinceTake = false;
    }
    return true;
}

// Until the audio thread has published readings taken after the last RESET, the loudness
// values read as cleared: a RESET never shows older readings, even when the audio thread
// is between publications or skipped one because this reader held the flag.
bool VornAudioProcessor::getLoudnessReadings (LoudnessReadings& out)
{
    std::uint32_t publishedReset = 0;
    {
        const ExchangeFlagScope flag (meterLock);
        if (! flag.isTaken())
            return false;

        out = loudnessResults;
        publishedReset = resultsLoudnessReset;
    }

    if (publishedReset != loudnessResetRequests.load())
    {
        out.momentary = out.shortTerm = out.integrated = -120.0f;
        out.loudnessRange = 0.0f;
    }
    return true;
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
