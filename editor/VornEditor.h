#pragma once

#include "AboutOverlay.h"
#include "ControlsBarVorn.h"
#include "OpaqueLayer.h"
#include "TopBar.h"
#include "VornLookAndFeel.h"
#include "displays/LoudnessPanel.h"
#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "displays/OscilloscopeDisplay.h"
#include "displays/SpectrumDisplayVorn.h"
#include "displays/TransientDisplay.h"
#include "displays/VectorscopeDisplay.h"
#include "displays/VuMeterVorn.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VornAudioProcessor;

// The plug-in's editor: a top bar, six module slots in two rows (four above, two below), a
// controls bar with its hide tab, and the about overlay, painted on a dark panel.
class VornEditor : public juce::AudioProcessorEditor,
                   private juce::Timer
{
public:
    static constexpr int minWidth = 600, maxWidth = 2400, minHeight = 400, maxHeight = 1400;
    static constexpr int numSlots = 6;

    explicit VornEditor (VornAudioProcessor& processor);
    ~VornEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The module component for a ModuleType value; null outside 1 to 8.
    juce::Component* componentForModule (int module);

    // The first slot whose rectangle holds the point (editor coordinates), or -1.
    int slotAt (juce::Point<int> point) const;

    void layoutSlots();
    void showSlotMenu (int slot, juce::Point<int> screenPoint);
    juce::PopupMenu createSlotMenu (int slot);
    void onSlotMenuResult (int slot, int result);
    void toggleAbout();

private:
    friend struct EditorTestAccess;

    void timerCallback() override;
    bool showsProcessorSettings() const;
    bool showsProcessorSlots() const;
    void syncFromProcessor();
    void addModuleItem (juce::PopupMenu& menu, int module, const char* text, int current);
    void drawPanelFrame (juce::Graphics& g, juce::Rectangle<int> r);
    void drawScrew (juce::Graphics& g, float cx, float cy, float radius);
    void drawControlsTab (juce::Graphics& g);
    void paintPanel (juce::Graphics& g);

    bool controlsSynced = false;
    bool controlsHidden = false;
    VornAudioProcessor& audioProcessor;
    VornLookAndFeel lookAndFeel;
    TopBar topBar;
    VectorscopeDisplay vectorscope;
    OscilloscopeDisplay oscilloscope;
    TransientDisplay transient;
    LoudnessPanel loudnessPanel;
    VuMeterVorn vuMeter;
    SpectrumDisplayVorn spectrum;
    MultibandCorrDisplay multibandCorr;
    MultipanoramaDisplay panorama;
    ControlsBarVorn controlsBar;
    AboutOverlay aboutOverlay;
    juce::Rectangle<int> slotBounds[numSlots];
    int shownSlots[numSlots] {}; // the processor's slots as of the last layout
    juce::Rectangle<int> topBarBounds, controlsBounds, controlsToggleBounds;
    OpaqueLayer panel; // the panel as last rendered; cleared by every layout

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornEditor)
};
