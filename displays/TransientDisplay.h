#pragma once

#include "processor/VornAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The transient module: the processor's peak history as a strip of level-coloured columns,
// oldest at the left, newest at the right edge, 0 dB at the top and -60 dB at the bottom.
// Holding any mouse button but the right one switches the processor's transient listen on.
class TransientDisplay : public juce::Component,
                         public juce::Timer
{
public:
    static constexpr int historySize = VornAudioProcessor::peakHistoryReadSize;

    explicit TransientDisplay (VornAudioProcessor& processor);
    ~TransientDisplay() override;

    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    void timerCallback() override;

    // One timer tick: fetches the newest history and asks for a repaint when the picture has
    // moved. Returns whether it asked.
    bool refresh();

    bool isListening() const noexcept { return listening; }
    // The threshold line's level: a fixed mark of the display. The processor's saved
    // transientThr is only stored and saved again; nothing here reads it.
    static constexpr float thresholdDb = -18.0f;

    // y of a level for a component of the given height: 0 dB at the plot top (18), -60 dB
    // and below at the plot bottom (height - 14).
    static float decibelsToY (float db, float height) noexcept;

private:
    void setListening (bool shouldListen);
    bool historyMovedSinceShown() const noexcept;

    void drawScaleLines (juce::Graphics& g, float w, float h) const;
    void drawScaleLabels (juce::Graphics& g, float h) const;
    void drawThreshold (juce::Graphics& g, float w, float h) const;
    void drawColumns (juce::Graphics& g, float w, float h) const;
    void drawFittedColumns (juce::Graphics& g, int width, float h) const;
    void drawColumn (juce::Graphics& g, float x, float width, float levelDb, float h) const;
    void drawLabels (juce::Graphics& g, float w, float h) const;

    VornAudioProcessor* audioProcessor;
    float history[historySize];
    bool listening = false;

    // The history as it was when the last repaint was asked for.
    float shownHistory[historySize];
    bool shownValid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransientDisplay)
};
