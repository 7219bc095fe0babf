#pragma once

#include "BandMouseAudition.h"
#include "editor/OpaqueLayer.h"
#include "processor/BandLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornAudioProcessor;

// Stereo placement per band: every sounding band is a glowing dot at its centre frequency
// (log axis) and its left/right balance (left at the top, right at the bottom), coloured by
// its distance from the centre and lit by its level, with a vertical streak when its
// channels are decorrelated. The dots live in an off-screen image that fades every tick.
// Holding a mouse button (not the right one) auditions the nearest band.
class MultipanoramaDisplay : public juce::Component,
                             public juce::Timer
{
public:
    explicit MultipanoramaDisplay (VornAudioProcessor& processor);
    ~MultipanoramaDisplay() override;

    // Persistence of the trails: their alpha falls by a factor e every `seconds` (at least 0.02).
    void setRelease (float seconds);
    float getReleaseSeconds() const noexcept { return releaseSeconds; }
    float getFadeCoef() const noexcept { return fadeCoef; }

    // The band whose centre lies nearest to x (0 when there are no bands).
    int bandAtX (float x) const;

    // Colour of a band at |balance| v: accent green through yellow to red.
    static juce::Colour heatColour (float v);

    int getAuditionBand() const noexcept { return mouseAudition.getAuditionBand(); }
    int getHoverBand() const noexcept { return mouseAudition.getHoverBand(); }
    int getSilentTicks() const noexcept { return silentTicks; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

private:
    struct Geometry
    {
        float plotX, plotW, plotH, centreY, dotSize;
        float frequencyToX (float hz) const noexcept;
    };

    Geometry geometry() const noexcept;
    bool anyBandSounding (int count) const noexcept;
    void drawBands();
    void paintScaleLayer (juce::Graphics& g, const Geometry& geo) const;
    void paintScale (juce::Graphics& g, const Geometry& geo) const;
    void paintSideLabels (juce::Graphics& g, const Geometry& geo) const;

    VornAudioProcessor& processor;
    float balances[BandLayout::maxBands] {};
    float levels[BandLayout::maxBands] {};
    float correlations[BandLayout::maxBands] {};
    juce::Image heatImage;
    OpaqueLayer scaleLayer; // background and scale at the current size and display scale
    bool imageValid = false;
    float fadeCoef = 0.88f;
    float releaseSeconds = 0.4f;
    BandMouseAudition mouseAudition;
    int silentTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultipanoramaDisplay)
};
