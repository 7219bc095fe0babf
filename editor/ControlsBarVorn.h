#pragma once

#include "VornLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VornAudioProcessor;
class SpectrumDisplayVorn;
class VuMeterVorn;
class OscilloscopeDisplay;
class MultibandCorrDisplay;
class MultipanoramaDisplay;

// The strip of controls along the bottom of the editor. It keeps no settings of its own:
// every control writes straight into the display or the processor it steers.
class ControlsBarVorn : public juce::Component
{
public:
    static constexpr float peakHoldTimes[6] = { 0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 99999.0f };
    static constexpr float spectrumRanges[5] = { 30.0f, 40.0f, 50.0f, 60.0f, 70.0f };

    ControlsBarVorn (SpectrumDisplayVorn& spectrum, VornAudioProcessor& audioProcessor, VuMeterVorn& vuMeter,
                     OscilloscopeDisplay& oscilloscope, MultibandCorrDisplay& multibandCorr,
                     MultipanoramaDisplay& panorama);
    ~ControlsBarVorn() override;

    // Band and mode buttons to the processor's band count and analysis mode, without
    // running any callback.
    void syncFromProcessor();
    // Whether the band and mode buttons show the processor's band count and analysis mode.
    bool showsProcessorSettings() const;
    // The window read-out again when the processor's sample rate differs from the one it shows.
    void followSampleRate();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    friend struct ControlsBarTestAccess;

    void styleKnob (juce::Slider& slider);
    void styleValueLabel (juce::Label& label);
    void setupButtonsAndBoxes();
    void setupKnobs();
    void onPeakHoldClicked();
    void onHoldTimeChanged();
    void onRangeChanged();
    void onReleaseChanged();
    void onWindowChanged();
    void onZoomChanged();
    void showWindowLength();
    void updateAnalysisMode();
    void setBandCount (int n);
    void resetAll();
    void drawCaption (juce::Graphics& g, const juce::String& text, int left, int right);

    SpectrumDisplayVorn* spectrum;
    VornAudioProcessor* audioProcessor;
    VuMeterVorn* vuMeter;
    OscilloscopeDisplay* oscilloscope;
    MultibandCorrDisplay* multibandCorr;
    MultipanoramaDisplay* panorama;

    VornLookAndFeel lookAndFeel;
    juce::TextButton peakHoldButton { "ON" };
    juce::ComboBox holdTimeBox;
    juce::Slider releaseKnob;
    juce::Label releaseLabel;
    juce::Slider windowKnob;
    juce::Label windowLabel;
    juce::Slider zoomKnob;
    juce::Label zoomLabel;
    juce::ComboBox rangeBox;
    juce::TextButton midButton { "MID" }, sideButton { "SIDE" };
    juce::TextButton bands15Button { "15" }, bands31Button { "31" }, bands62Button { "62" };
    juce::TextButton resetButton { "RESET" };
    float separatorX[3] = { 0.0f, 0.0f, 0.0f };
    double shownSampleRate = 0.0;
    std::function<void()> modeChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlsBarVorn)
};
