#pragma once

#include "BandMouseAudition.h"
#include "editor/OpaqueLayer.h"
#include "processor/BandLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornAudioProcessor;

// Per-band left/right correlation as bars growing up (in phase) or down (out of phase) from
// a centre line on a log frequency axis. Holding a mouse button (not the right one)
// auditions the nearest band; hovering shows its centre frequency.
class MultibandCorrDisplay : public juce::Component,
                             public juce::Timer
{
public:
    explicit MultibandCorrDisplay (VornAudioProcessor& processor);
    ~MultibandCorrDisplay() override;

    // Smoothing time of the bars, at least 0.02 s.
    void setRelease (float seconds);
    float getReleaseSeconds() const noexcept { return releaseSeconds; }

    // The band whose centre lies nearest to x (0 when there are no bands).
    int bandAtX (float x) const;

    float getDisplayedCorrelation (int band) const noexcept;
    int getAuditionBand() const noexcept { return mouseAudition.getAuditionBand(); }
    int getHoverBand() const noexcept { return mouseAudition.getHoverBand(); }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void timerCallback() override;

private:
    struct BarBounds
    {
        float x = 0.0f, width = 0.0f;
    };

    float plotX() const noexcept;
    float plotW() const noexcept;
    float frequencyToX (float hz) const noexcept;

    void paintScale (juce::Graphics& g, float centreY, float halfHeight, float plotH) const;
    void paintBars (juce::Graphics& g, const BarBounds* bars, int count, float centreY, float halfHeight) const;
    void paintHover (juce::Graphics& g, float hz, float plotH) const;
    void paintTitles (juce::Graphics& g) const;
    void paintMinusSign (juce::Graphics& g) const;
    void paintScaleLayer (juce::Graphics& g, float centreY, float halfHeight, float plotH) const;

    VornAudioProcessor& audioProcessor;
    float rawCorrelations[BandLayout::maxBands] {};
    float correlations[BandLayout::maxBands] {};
    float releaseSeconds = 0.4f;
    int tickedBandCount = 0, tickedAnalysisMode = 0; // the processor's layout at the last tick
    BandMouseAudition mouseAudition;
    OpaqueLayer scaleLayer; // background, scale, frequency lines and title at the current size and display scale

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandCorrDisplay)
};
