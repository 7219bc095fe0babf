#pragma once

#include "editor/VornEditor.h"

// The editor's layout rectangles, its children and its (private) timer tick, for the tests.
struct EditorTestAccess
{
    static juce::Rectangle<int> slot (VornEditor& e, int i) { return e.slotBounds[i]; }
    static juce::Rectangle<int> tab (VornEditor& e) { return e.controlsToggleBounds; }
    static juce::Rectangle<int> controls (VornEditor& e) { return e.controlsBounds; }
    static TopBar& topBar (VornEditor& e) { return e.topBar; }
    static ControlsBarVorn& controlsBar (VornEditor& e) { return e.controlsBar; }
    static SpectrumDisplayVorn& spectrum (VornEditor& e) { return e.spectrum; }
    static MultibandCorrDisplay& correlator (VornEditor& e) { return e.multibandCorr; }
    static VuMeterVorn& vuMeter (VornEditor& e) { return e.vuMeter; }
    static LoudnessPanel& loudnessPanel (VornEditor& e) { return e.loudnessPanel; }
    static AboutOverlay& about (VornEditor& e) { return e.aboutOverlay; }
    static void tick (VornEditor& e) { e.timerCallback(); }
    // The editor's timer and every module's own, once each, as a message loop would run them.
    static void tickAll (VornEditor& e)
    {
        e.timerCallback();
        for (int module = 1; module <= 8; ++module)
            if (auto* timer = dynamic_cast<juce::Timer*> (e.componentForModule (module)))
                timer->timerCallback();
    }
    static void paintPanel (VornEditor& e, juce::Graphics& g) { e.paintPanel (g); }
    static void setControlsHidden (VornEditor& e, bool hidden) { e.controlsHidden = hidden; e.layoutSlots(); }
};
