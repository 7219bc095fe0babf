#pragma once

#include "editor/OpaqueLayer.h"
#include "processor/VornAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The oscilloscope module: the newest input samples of both channels as two overlaid traces.
// With TRIG on every picture starts at a rising zero crossing of the left channel, so a
// periodic signal stands still. The controls bar writes the window length and zoom.
class OscilloscopeDisplay : public juce::Component,
                            public juce::Timer
{
public:
    static constexpr int maxWindow = VornAudioProcessor::scopeRingSize;
    static constexpr int minWindow = 2;
    static constexpr float minZoom = 0.25f;
    static constexpr float maxZoom = 6.0f;

    explicit OscilloscopeDisplay (VornAudioProcessor& processor);
    ~OscilloscopeDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

    // One timer tick: fetches the window and asks for a repaint when the checksum of either
    // channel moved or the window, zoom or trigger changed since the last repaint. Returns
    // whether it asked.
    bool refresh();

    // The window on screen since the last tick, oldest first.
    const float* getShownLeft() const noexcept { return displayL; }
    const float* getShownRight() const noexcept { return displayR; }
    int getShownCount() const noexcept { return shownCount; }
    bool isTriggerOn() const noexcept { return triggerOn; }

    // The values the display works with, whatever was written into the fields.
    static int windowFor (int requestedSamples) noexcept;
    static float zoomFor (float requestedZoom) noexcept;

    // The screen with its grid for a w x h component: the picture that paint keeps as a layer.
    void drawScreen (juce::Graphics& g, float w, float h) const;

private:
    static constexpr int fetchSize = maxWindow - 1;

    // What the last repaint showed besides the samples.
    struct View
    {
        int window;
        float zoom;
        bool trigger;

        bool operator== (const View& other) const noexcept
        {
            return window == other.window && zoom == other.zoom && trigger == other.trigger;
        }
    };

    void fetchTriggeredWindow (int n);
    int findRisingCrossing (int n) const noexcept;
    static float checksum (const float* samples, int n) noexcept;

    void drawTrace (juce::Graphics& g, const float* samples, juce::Colour colour, float alpha, float w, float h) const;
    void drawLabels (juce::Graphics& g, float w, float h) const;

    VornAudioProcessor* audioProcessor;
    float displayL[maxWindow] {};
    float displayR[maxWindow] {};
    float scratchL[maxWindow] {};
    float scratchR[maxWindow] {};
    float lastChecksum = 0.0f;      // of the left window that was last repainted
    float lastChecksumRight = 0.0f; // of the right one

public:
    // Written by the controls bar; clamped where they are used.
    int windowSamples = 512;
    float zoom = 1.0f;

private:
    bool triggerOn = true;
    juce::TextButton triggerButton { "TRIG" };
    int shownCount = 512;
    View shownView { 512, 1.0f, true };
    OpaqueLayer screen; // the screen and grid at the current size and display scale

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeDisplay)
};
