#pragma once

#include "editor/OpaqueLayer.h"
#include "processor/VornAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The vectorscope module: the stereo signal in mid/side coordinates (mid up, side to the
// right) drawn into a fading phosphor image, with a small left/right correlation meter.
// LINE switches between connected segments and single dots; the wheel sets the persistence.
class VectorscopeDisplay : public juce::Component,
                           public juce::Timer
{
public:
    static constexpr int maxPoints = VornAudioProcessor::midSideReadMax;
    static constexpr int freezeAfterSilentTicks = 240;

    explicit VectorscopeDisplay (VornAudioProcessor& processor);
    ~VectorscopeDisplay() override;

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

    // One timer tick: fetches the newest points, updates the correlation, fades the image and
    // draws the points into it. Returns whether it asked for a repaint (not while frozen
    // after a long silence).
    bool refresh();

    float getCorrelation() const noexcept { return correlation; }
    int getPointCount() const noexcept { return pointCount; }
    float getPersistence() const noexcept { return persistence; }
    bool isLineMode() const noexcept { return lineMode; }
    const juce::Image& getPhosphorImage() const noexcept { return phosphorImage; }

    // Left/right correlation of a batch of mid/side points; 0 when either side is silent.
    static float batchCorrelation (const MidSidePoint* batch, int count) noexcept;

    // The correlation as the meter shows it, with two decimals.
    static juce::String correlationText (float value);

private:
    struct Geometry
    {
        float cx, cy, rad;
    };

    Geometry geometry() const noexcept;
    bool batchHasSignal() const noexcept;
    void prepareImage();
    void drawBatchIntoImage();
    juce::Rectangle<int> inkArea (const Geometry& geo) const;
    void drawGraticule (juce::Graphics& g, const Geometry& geo) const;
    void drawCorrelationMeter (juce::Graphics& g, const Geometry& geo, float h) const;
    juce::Colour markerColour() const noexcept;
    static float correlationSymbolLeft (const Geometry& geo);
    static float correlationValueTop (float h) noexcept;
    static juce::String correlationSymbol();

    VornAudioProcessor* audioProcessor;
    MidSidePoint points[maxPoints];
    int pointCount = 0;
    float correlation = 0.0f;
    juce::Image phosphorImage;
    bool imageValid = false;
    OpaqueLayer graticule; // the background and graticule at the current size and display scale
    bool lineMode = true;
    juce::TextButton lineButton { "LINE" };
    float persistence = 0.72f;
    int silentTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VectorscopeDisplay)
};
