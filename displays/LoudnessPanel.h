#pragma once

#include "ReadoutGlide.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class VornAudioProcessor;

// Read-out panel of the loudness measurement: a header, the integrated loudness in large
// digits on a block tinted by its value, and rows for momentary ("M"), short-term ("S"),
// loudness range ("LRA") and the two decaying sample peaks ("TP L", "TP R"). It has no timer
// of its own: the editor's 16 ms timer calls update().
class LoudnessPanel : public juce::Component
{
public:
    explicit LoudnessPanel (VornAudioProcessor& processor);

    // Takes the latest loudness readings and smooths them for display; repaints when that
    // changes a text or a colour. When the audio thread holds the meter results, nothing
    // changes and nothing is repainted. After the processor's loudness measurement has
    // restarted (RESET), the loudness read-outs start again from rest.
    void update();

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // Loudness against the -9, -14 and -23 LUFS targets (each threshold inclusive).
    static juce::Colour loudnessColour (float lufs);
    // Sample peak against -1 and -3 dB (inclusive).
    static juce::Colour truePeakColour (float dB);
    // "---" at or below -119, else one decimal place.
    static juce::String formatLufs (float x);

    static constexpr float restLevel = -120.0f;
    static constexpr float emptyAtOrBelow = -119.0f; // read-outs show "---" here

    // What is shown; only update() moves these.
    float loudnessRange = 0.0f; // LU, never below 0
    float truePeakL = restLevel, truePeakR = restLevel;
    float integratedDisplay = restLevel; // instant rise, slow fall
    float momentarySmoothed = restLevel;
    float shortTermSmoothed = restLevel;

private:
    // The texts and colours that paint draws from the values: two equal pictures have the
    // same pixels.
    struct Picture
    {
        juce::String texts[6];
        juce::uint32 colours[5];

        bool operator== (const Picture& other) const noexcept;
        bool operator!= (const Picture& other) const noexcept { return ! operator== (other); }
    };

    Picture currentPicture() const;
    void restartLoudnessReadouts() noexcept;

    // Where the next row goes, and the row metrics for the current size.
    struct RowCursor
    {
        float y, rowH, captionW, fontH;
    };

    void drawHeader (juce::Graphics& g, float width) const;
    void drawIntegratedBlock (juce::Graphics& g, float width, float bigH) const;
    void drawIntegratedValue (juce::Graphics& g, float width, float bigH, float captionBottom) const;
    void drawRows (juce::Graphics& g, float width, float height, float bigH) const;
    void drawRow (juce::Graphics& g, RowCursor& row, float width, const juce::String& caption,
                  const juce::String& text, juce::Colour colour) const;
    void drawDivider (juce::Graphics& g, RowCursor& row, float width) const;
    static float rowFontHeight (float rowH) noexcept;
    static float rowHeightFor (float height, float firstRowY) noexcept;

    VornAudioProcessor* audioProcessor;
    Picture shown; // what the last repaint asked for

    // M and S glide, but rise with their readings as the windows fill from silence.
    ReadoutGlide momentaryGlide { emptyAtOrBelow }, shortTermGlide { emptyAtOrBelow };
    std::uint32_t loudnessRestartsSeen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessPanel)
};
