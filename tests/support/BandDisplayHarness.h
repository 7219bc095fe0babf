#pragma once

#include "processor/VornAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>

// Helpers for the band displays: exact band values, synthetic mouse events, offscreen renders
// and a repaint counter.
namespace BandDisplayHarness
{
    using BandValues = std::array<float, 62>;

    inline BandValues filled (float v) { BandValues a; a.fill (v); return a; }

    // Publishes levels (side levels silent), correlations and balances as the band analysis would.
    inline void publish (VornAudioProcessor& p, const BandValues& levels, const BandValues& correlations, const BandValues& balances)
    {
        const auto silent = filled (-120.0f);
        p.getBandExchange().publishLevels (levels.data(), silent.data(), 62);
        p.getBandExchange().publishStereo (correlations.data(), balances.data());
    }

    inline juce::MouseEvent mouseEvent (juce::Component& c, float x, float y, juce::ModifierKeys mods)
    {
        const juce::Point<float> pos (x, y);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, pos, now, 1, false);
    }

    inline juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    // The component painted into a transparent canvas of at least its own size.
    inline juce::Image render (juce::Component& c, int minW = 1, int minH = 1)
    {
        juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), minW), std::max (c.getHeight(), minH), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    inline int brightness (juce::Colour c) { return std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() }); }

    // Counts the repaint requests of a visible component that has no window.
    struct RepaintCounter : juce::CachedComponentImage
    {
        int count = 0;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
        void releaseResources() override {}

        // Installs a counter owned by the component.
        static RepaintCounter& attachTo (juce::Component& c)
        {
            auto* counter = new RepaintCounter();
            c.setVisible (true);
            c.setCachedComponentImage (counter);
            counter->count = 0;
            return *counter;
        }
    };
}
