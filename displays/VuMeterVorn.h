#pragma once

#include "ReadoutGlide.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornAudioProcessor;

// Four vertical bars (left RMS, left peak, right peak, right RMS) on a +6 to -60 dB scale,
// with peak-hold markers, clip LEDs and numeric read-outs. It has no timer of its own: the
// editor's 16 ms timer calls update() and reads clipL / clipR for the top bar's warning.
class VuMeterVorn : public juce::Component
{
public:
    explicit VuMeterVorn (VornAudioProcessor& processor);

    // Takes the latest level readings and moves the display toward them; repaints when that
    // changes what is drawn. When the audio thread holds the meter results, nothing changes
    // and nothing is repainted.
    void update();

    // Everything back to rest at once (the RESET button).
    void reset();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    // +6 dB maps to top, -60 dB and below to top + height.
    static float levelToY (float dB, float top, float height) noexcept;
    // "--" at or below -59 dB, else one decimal place.
    static juce::String formatLevel (float v);
    // "--" at or below -59 dB, else "CLIP" while the clip LED is lit, else one decimal place.
    static juce::String formatPeak (float v, bool clipLit);

    static constexpr float meterTop = 16.0f;   // the clip LEDs' strip lies above it
    static constexpr float restLevel = -120.0f;
    static constexpr float emptyAtOrBelow = -59.0f; // read-outs show "--" here
    static constexpr int holdTicks = 120;

    // What is shown, in dBFS; update() moves these, reset() returns them to rest.
    float peakL = restLevel, peakR = restLevel;
    float rmsL = restLevel, rmsR = restLevel;
    float holdL = restLevel, holdR = restLevel;
    int holdTicksL = 0, holdTicksR = 0;
    float clipL = 0.0f, clipR = 0.0f; // lit while above 0; the editor reads these every tick
    float slowPeakL = restLevel, slowPeakR = restLevel;
    float slowRmsL = restLevel, slowRmsR = restLevel;

private:
    // Everything that paint draws from the values, after its clamps and formatting: two equal
    // pictures have the same pixels.
    struct Picture
    {
        float rmsDepth[2], peakDepth[2], holdDepth[2]; // 0 at +6 dB to 1 at -60 dB; hold -1 when not drawn
        bool clipLit[2];
        juce::String peakText[2], rmsText[2];

        bool operator== (const Picture& other) const noexcept;
        bool operator!= (const Picture& other) const noexcept { return ! operator== (other); }
    };

    Picture currentPicture() const;
    void repaintShowing (const Picture& picture);

    // Bar positions for the current size.
    struct Layout
    {
        float width, height, meterH, bottom, unit, rmsW, xRmsL, xPeakL, xPeakR, xRmsR;
    };

    Layout computeLayout() const noexcept;
    void drawScale (juce::Graphics& g, const Layout& l) const;
    void drawRmsBar (juce::Graphics& g, const Layout& l, float x, float level) const;
    void drawPeakBar (juce::Graphics& g, const Layout& l, float x, float level, float hold, bool clipLit) const;
    void drawCaptions (juce::Graphics& g, const Layout& l) const;
    void drawReadouts (juce::Graphics& g, const Layout& l) const;
    static juce::Rectangle<float> captionBoxL (const Layout& l) noexcept;
    static juce::Rectangle<float> captionBoxR (const Layout& l) noexcept;

    VornAudioProcessor* audioProcessor;
    Picture shown; // what the last repaint asked for

    // The slow RMS read-outs glide, but rise with the displayed RMS when it leaves the
    // bottom of the scale.
    ReadoutGlide slowRmsGlideL { emptyAtOrBelow }, slowRmsGlideR { emptyAtOrBelow };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeterVorn)
};
