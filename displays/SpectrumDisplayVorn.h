#pragma once

#include "BandMouseAudition.h"
#include "processor/BandLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornAudioProcessor;

// The spectrum module: one bar per analysis band on a logarithmic frequency axis, with
// peak-hold markers, an over indicator per band, the side overlay when MID and SIDE are both
// on, and a read-out of the band under the pointer. Holding any button but the right one on
// a band auditions it through the processor.
//
// The controls bar writes peakHoldEnabled, peakHoldSeconds and rangeDb directly (and
// follows a range change with resetPeakHold and invalidateBackground); the editor reads
// anyOverLed at each of its ticks.
class SpectrumDisplayVorn : public juce::Component,
                            public juce::Timer
{
public:
    static constexpr int maxBands = BandLayout::maxBands;
    static constexpr float plotTop = 22.0f;
    static constexpr float silenceDb = -120.0f;
    static constexpr int overLedHoldTicks = 55;
    static constexpr int readoutRefreshTicks = 30;

    struct BandGeometry
    {
        float x = 0.0f;          // left edge of the band's bar
        float width = 0.0f;      // width of the bar, at least 1
        float labelX = 0.0f;     // left end of the label text
        float labelY = 0.0f;     // the label's baseline less labelFontSize
        bool labelVisible = false;
    };

    explicit SpectrumDisplayVorn (VornAudioProcessor& processor);
    ~SpectrumDisplayVorn() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    // Clamps to at least 0.01 s and derives the per-tick fall coefficients. No repaint.
    void setReleaseTime (float seconds);
    // n is 15, 31 or 62. Clears bars and peaks (not the over indicators), rebuilds the background.
    void setNumBands (int n);
    // Stores the AnalysisModeFlags value and clears the peak holds. No repaint.
    void setAnalysisMode (int mode);
    void resetPeakHold();
    // Bars, peaks and over indicators back to rest, then a repaint.
    void resetDisplay();
    // The next tick, or the next paint if it comes first, renders the background again.
    void invalidateBackground();

    // The band under x: the first bar containing x (edges included), else the band whose bar
    // centre is nearest (the lower one on a tie); 0 with no bands.
    int bandAtX (float x) const;

    // The band a held press auditions, -1 none.
    int getAuditionBand() const noexcept { return mouseAudition.getAuditionBand(); }

    float frequencyToX (float hz) const;
    float decibelsToY (float dB) const;
    void renderBackground();

    // The read-out's frequency part: "1.25 kHz", "1 kHz", "31 Hz".
    static juce::String frequencyText (float hz);
    // The whole read-out text of a band for the given mode and smoothed levels.
    static juce::String readoutText (float hz, int mode, float level, float sideLevel);
    // The band-label table of a band count (15, 62, anything else 31).
    static const char* const* bandLabelsFor (int numBands) noexcept;

    //==============================================================================
    // Settings written by the controls bar.
    bool peakHoldEnabled = true;
    float peakHoldSeconds = 2.0f;     // above 9000 the peaks are held for ever
    float rangeDb = 50.0f;            // the plot runs from 0 dB down to -rangeDb
    bool backgroundValid = false;     // geometry and images match size, band count and range
    bool backgroundReady = false;     // backgroundImage may be drawn

    // Some over indicator of the current bands is lit; read by the editor.
    bool anyOverLed = false;

    //==============================================================================
    // Display state; public so that the editor's tests and this component's tests can read it.
    BandGeometry bands[maxBands] {};
    float plotX = 38.0f;
    float plotW = 600.0f;
    float plotH = 250.0f;
    juce::Image backgroundImage, barStripMid, barStripSide;
    float backgroundScale = 1.0f; // the display scale the background and the bars image are rendered at
    juce::ColourGradient barGradientMid, barGradientSide; // the strips' gradients in component coordinates
    juce::Image barColumnsMid, barColumnsSide; // the strips repeated as wide as the widest bar
    juce::Image barsOverBackground;             // the background with every bar at full height
    bool barsCopyable = false;                  // no two bands share a pixel column
    juce::Font labelFont;
    float labelFontSize = 0.0f;

    int numBands = 31;
    int analysisMode = 0;

    float levels[maxBands];
    float sideLevels[maxBands];
    float peakLevels[maxBands];
    float sidePeakLevels[maxBands];
    float peakTimers[maxBands] {};
    float sidePeakTimers[maxBands] {};
    bool overLeds[maxBands] {};
    int overLedTicks[maxBands] {};
    float rawLevels[maxBands];
    float rawSideLevels[maxBands];
    float shownLevels[maxBands];
    float shownSideLevels[maxBands];

    float releaseSeconds = 1.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float peakFallCoef = 0.0f;

    int hoverBand = -1;
    float hoverX = 0.0f;
    int tooltipBand = -1;
    juce::String tooltipText;
    float tooltipWidth = 0.0f;
    int hoverTicks = 0;
    bool tooltipRefresh = false;

    juce::RectangleList<float> litLedRects, unlitLedRects;

private:
    // The settings that change the picture without moving a level: range, band count, mode
    // and peak hold. The tick repaints when they differ from what it last asked to show.
    struct ShownSettings
    {
        float rangeDb;
        int numBands;
        int analysisMode;
        bool peakHoldEnabled;

        bool operator== (const ShownSettings& other) const noexcept
        {
            return rangeDb == other.rangeDb && numBands == other.numBands
                && analysisMode == other.analysisMode && peakHoldEnabled == other.peakHoldEnabled;
        }
        bool operator!= (const ShownSettings& other) const noexcept { return ! (*this == other); }
    };

    ShownSettings currentSettings() const noexcept { return { rangeDb, numBands, analysisMode, peakHoldEnabled }; }
    bool followShownSettings() noexcept;

    VornAudioProcessor* audioProcessor;
    ShownSettings shownSettings;
    // Starts and ends the audition of a held press; the hover over the plot is kept above.
    BandMouseAudition mouseAudition;

    void clearLevels();
    bool isInPlot (juce::Point<int> p) const;
    int shownHoverBand() const noexcept;
    void repaintCursorArea (float oldX, float newX);

    void computeGeometry();
    void layoutBands (const float* centres);
    void layoutLabels();
    void drawBackgroundImage();
    void drawBackground (juce::Graphics& g) const;
    void drawStrips();
    void drawBarColumns();
    void drawBarsOverBackground();
    juce::Rectangle<int> modeLabelArea() const;
    void fillBar (juce::Graphics& g, const juce::Image& columns, const juce::ColourGradient& gradient, int fromRow,
                  juce::Rectangle<int> bar) const;

    void paintModeLabel (juce::Graphics& g) const;
    void paintBand (juce::Graphics& g, int i, float yBottom);
    void paintOverLeds (juce::Graphics& g) const;
    void paintAudition (juce::Graphics& g) const;
    void paintFrame (juce::Graphics& g) const;
    void paintLabels (juce::Graphics& g) const;
    void paintHover (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumDisplayVorn)
};
