#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaints a component asks for: JUCE invalidates a component's cached image on
// every repaint of a visible component, even one without a window.
struct RepaintCounter : juce::CachedComponentImage
{
    int count = 0;
    int wholeCount = 0; // of those, the repaints of the whole component
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; ++wholeCount; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    // Shows the component and installs a counter it owns; showing it repaints it once, which
    // is not counted.
    static RepaintCounter& attachTo (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setVisible (true);
        c.setCachedComponentImage (counter);
        counter->count = 0;
        counter->wholeCount = 0;
        return *counter;
    }
};
