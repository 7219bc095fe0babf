#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// A full-window data sheet: gridded plate, screws, the flickering title, badges, the module
// table, operating notes, tagline, calibration stamp, footer and the link to the maker's
// site. Hidden at start; any press on it (outside the link) hides it again. While visible a
// 33 ms timer drives the title's flicker.
class AboutOverlay : public juce::Component,
                     private juce::Timer
{
public:
    struct ModuleSpec
    {
        const char* name;
        const char* description;
    };

    static constexpr const char* makerWebAddress = "https://pellacor.example";
    static constexpr int flickerIntervalMs = 33;
    static constexpr int dividerTickCount = 25;

    static constexpr std::array<const char*, 3> aboutBadges { "FW 1.07", "PELLACOR", "8-MODULE ANALYZER" };

    static constexpr std::array<ModuleSpec, 8> moduleSpecTable { {
        { "VECTORSCOPE", "Phosphor stereo image, LINE / DOT modes" },
        { "OSCILLOSCOPE", "CRT waveform view with TRIG capture" },
        { "TRANSIENT", "Attack / sustain detection per band" },
        { "LOUDNESS", "LUFS M/S/I, LRA, True Peak, broadcast targets" },
        { "VU METER", "Separate Peak + RMS bars, clip hold" },
        { "SPECTRUM", "15/31/62 bands, Mid/Side overlay, band audition" },
        { "CORRELATOR", "Per-band L/R phase correlation" },
        { "PANORAMA", "Stereo placement per frequency band" },
    } };

    static constexpr std::array<const char*, 3> operatingNotes {
        "Right-click any slot to choose its module",
        "Click and hold inside the Spectrum to audition a single band",
        "Click a VU Meter clip LED to clear it",
    };

    AboutOverlay();
    ~AboutOverlay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;
    using juce::Timer::isTimerRunning;
    using juce::Timer::getTimerInterval;

    // x positions of the ticks on a divider across an overlay of the given width: from
    // 0.06 W to 0.94 W in 24 equal steps, both ends included.
    static std::array<float, dividerTickCount> dividerTickPositions (int width);

    // Ticks since the overlay was last shown (counting stops at 18).
    int tickCount = 0;
    // Glitch strength of the title: 0 or 0.1 to just under 1.
    float flicker = 0.0f;
    // Source of the flicker and of the title's slices; never reseeded.
    juce::Random rng;

private:
    void drawGlitchTitle (juce::Graphics& g, const juce::String& text, int y, int w, int h,
                          float fontHeight, juce::Colour colour, float strength);

    // How far the operating notes sit below their nominal rows so that the first note's ink
    // clears the heading's (0 wherever the two already stand apart); set by resized.
    int notesDrop = 0;

    juce::HyperlinkButton link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
