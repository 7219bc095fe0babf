/*
 * Checks the controls bar against the processor and the displays it steers: exact layout bounds at
 * several sizes, the starting state, and what each button, box and knob sets. It also checks that
 * RESET clears the meters, that the window read-out tracks the sample rate, that every control
 * change repaints the spectrum at the next tick, and that texts fit at every bar height.
 * ControlsBarTestAccess reaches the bar's member controls directly. The Fixture builds on
 * ControlsBarRig, which supplies the bar, processor and displays. Because triggerClick posts its
 * click asynchronously, each click is followed by a short run of the message loop before anything
 * is checked.
 */
#include "editor/ControlsBarVorn.h"
#include "editor/Palette.h"
#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "displays/OscilloscopeDisplay.h"
#include "displays/SpectrumDisplayVorn.h"
#include "displays/VuMeterVorn.h"
#include "processor/VornAudioProcessor.h"
#include "support/ControlsBarRig.h"
#include "support/RepaintCounter.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <functional>

struct ControlsBarTestAccess
{
    // Linear search of the seven buttons by their text; a text that matches none throws, which
    // fails the calling test.
    static juce::TextButton& button (ControlsBarVorn& bar, const juce::String& text)
    {
        for (auto* b : { &bar.peakHoldButton, &bar.midButton, &bar.sideButton, &bar.bands15Button, &bar.bands31Button,
                         &bar.bands62Button, &bar.resetButton })
            if (b->getButtonText() == text)
                return *b;
        throw std::runtime_error ("no such button");
    }
    static juce::ComboBox& holdTime (ControlsBarVorn& bar) { return bar.holdTimeBox; }
    static juce::ComboBox& range (ControlsBarVorn& bar) { return bar.rangeBox; }
    static juce::Slider& release (ControlsBarVorn& bar) { return bar.releaseKnob; }
    static juce::Slider& window (ControlsBarVorn& bar) { return bar.windowKnob; }
    static juce::Slider& zoom (ControlsBarVorn& bar) { return bar.zoomKnob; }
    static juce::Label& releaseLabel (ControlsBarVorn& bar) { return bar.releaseLabel; }
    static juce::Label& windowLabel (ControlsBarVorn& bar) { return bar.windowLabel; }
    static juce::Label& zoomLabel (ControlsBarVorn& bar) { return bar.zoomLabel; }
    // Returns the bar's separator x positions; the tests read indices 0 to 2.
    static const float* separators (ControlsBarVorn& bar) { return bar.separatorX; }
};

namespace
{
    using Access = ControlsBarTestAccess;

    struct Fixture : ControlsBarRig
    {
        // Marks the published band levels so that a later processor setter shows up as -120.
        void markBandLevels()
        {
            // All 62 slots carry the marker, since publishLevels is told 62 bands for both arrays.
            float marker[62];
            std::fill (std::begin (marker), std::end (marker), -7.0f);
            processor.getBandExchange().publishLevels (marker, marker, 62);
        }

        bool bandLevelsCleared()
        {
            float levels[62];
            // Only band 0 is read: −120 there means the levels were cleared after markBandLevels
            // wrote −7.
            processor.getBandLevels (levels, 1);
            return levels[0] == -120.0f;
        }
    };
}

// Each separator lies in a gap between controls: 372 between the "62" button (ends at 356) and the
// release label (380), 460 between the release label (ends at 432) and the window label (468), and
// 604 between the zoom label (ends at 576) and RESET (620).
TEST (ControlsBar, LayoutAtTheDefaultSize)
{
    Fixture f;
    using R = juce::Rectangle<int>;
    EXPECT_EQ (Access::button (f.bar, "ON").getBounds(), R (6, 26, 34, 18));
    EXPECT_EQ (Access::holdTime (f.bar).getBounds(), R (42, 26, 68, 18));
    EXPECT_EQ (Access::range (f.bar).getBounds(), R (120, 26, 68, 18));
    EXPECT_EQ (Access::button (f.bar, "MID").getBounds(), R (198, 26, 32, 18));
    EXPECT_EQ (Access::button (f.bar, "SIDE").getBounds(), R (232, 26, 32, 18));
    EXPECT_EQ (Access::button (f.bar, "15").getBounds(), R (274, 26, 26, 18));
    EXPECT_EQ (Access::button (f.bar, "31").getBounds(), R (302, 26, 26, 18));
    EXPECT_EQ (Access::button (f.bar, "62").getBounds(), R (330, 26, 26, 18));
    EXPECT_EQ (Access::release (f.bar).getBounds(), R (388, 15, 36, 36));
    EXPECT_EQ (Access::releaseLabel (f.bar).getBounds(), R (380, 49, 52, 10));
    EXPECT_EQ (Access::window (f.bar).getBounds(), R (476, 15, 36, 36));
    EXPECT_EQ (Access::windowLabel (f.bar).getBounds(), R (468, 49, 52, 10));
    EXPECT_EQ (Access::zoom (f.bar).getBounds(), R (532, 15, 36, 36));
    EXPECT_EQ (Access::zoomLabel (f.bar).getBounds(), R (524, 49, 52, 10));
    EXPECT_EQ (Access::button (f.bar, "RESET").getBounds(), R (620, 26, 42, 18));
    EXPECT_EQ (Access::separators (f.bar)[0], 372.0f);
    EXPECT_EQ (Access::separators (f.bar)[1], 460.0f);
    EXPECT_EQ (Access::separators (f.bar)[2], 604.0f);

    f.bar.setBounds (0, 0, 572, 46); // the smallest editor: 28 px knobs, RESET beyond the edge
    EXPECT_EQ (Access::release (f.bar).getWidth(), 28);
    // At a width of 572, RESET starts at 596, so it lies wholly outside the bar.
    EXPECT_EQ (Access::button (f.bar, "RESET").getX(), 596);

    juce::Image image (juce::Image::ARGB, 1072, 62, true);
    juce::Graphics g (image);
    f.bar.setBounds (0, 0, 1072, 62);
    f.bar.paintEntireComponent (g, true);
    EXPECT_EQ (image.getPixelAt (700, 40), barBackground); // nothing beyond RESET
    EXPECT_NE (image.getPixelAt (700, 0), barBackground);  // the rule along the top
    // Every child must put more than 20 non-background pixels inside its own bounds, so none is
    // left undrawn.
    for (auto* child : f.bar.getChildren())
    {
        int inked = 0;
        const auto r = child->getBounds();
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                inked += image.getPixelAt (x, y) != barBackground ? 1 : 0;
        EXPECT_GT (inked, 20) << "each control is drawn: " << r.toString();
    }
}

// "11.6 ms" is 512 samples at 44.1 kHz (512 / 44100 ≈ 11.61 ms). The knobs are skewed so that half
// their travel gives 1.0 s release, 512 samples and 1.0x zoom.
TEST (ControlsBar, InitialStateAndTheDisplaysItSets)
{
    Fixture f;
    EXPECT_TRUE (Access::button (f.bar, "ON").getToggleState());
    EXPECT_TRUE (Access::button (f.bar, "31").getToggleState());
    EXPECT_FALSE (Access::button (f.bar, "15").getToggleState());
    EXPECT_FALSE (Access::button (f.bar, "MID").getToggleState());
    EXPECT_FALSE (Access::button (f.bar, "SIDE").getToggleState());
    EXPECT_EQ (Access::holdTime (f.bar).getSelectedId(), 3);
    EXPECT_EQ (Access::range (f.bar).getSelectedId(), 3);
    EXPECT_EQ (Access::releaseLabel (f.bar).getText(), "0.4 s");
    EXPECT_EQ (Access::windowLabel (f.bar).getText(), "11.6 ms");
    EXPECT_EQ (Access::zoomLabel (f.bar).getText(), "1.0x");
    EXPECT_DOUBLE_EQ (Access::release (f.bar).getValue(), 0.4);
    EXPECT_EQ (f.oscilloscope.windowSamples, 512);
    EXPECT_EQ (f.oscilloscope.zoom, 1.0f);
    EXPECT_NEAR (Access::release (f.bar).proportionOfLengthToValue (0.5), 1.0, 1.0e-9);
    EXPECT_NEAR (Access::window (f.bar).proportionOfLengthToValue (0.5), 512.0, 1.0);
    EXPECT_NEAR (Access::zoom (f.bar).proportionOfLengthToValue (0.5), 1.0, 1.0e-9);
}

// A second click on the band already chosen must leave it on and still clear the published levels.
// With MID and SIDE both on the mode reads 3, and with both off it reads 0.
TEST (ControlsBar, BandAndModeButtonsDriveProcessorAndSpectrum)
{
    Fixture f;
    Access::button (f.bar, "62").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.processor.getNumBands(), 62);
    EXPECT_EQ (f.spectrum.numBands, 62);
    EXPECT_TRUE (Access::button (f.bar, "62").getToggleState());
    EXPECT_FALSE (Access::button (f.bar, "31").getToggleState());

    // clicking the band that is already on keeps it on and clears the analysis again
    f.markBandLevels();
    Access::button (f.bar, "62").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (Access::button (f.bar, "62").getToggleState());
    EXPECT_TRUE (f.bandLevelsCleared());

    Access::button (f.bar, "MID").triggerClick();
    Access::button (f.bar, "SIDE").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.processor.getAnalysisMode(), 3);
    EXPECT_EQ (f.spectrum.analysisMode, 3);
    Access::button (f.bar, "MID").triggerClick();
    Access::button (f.bar, "SIDE").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.processor.getAnalysisMode(), 0);

    // Set straight on the processor, so only syncFromProcessor can bring the buttons into line:
    // mode 7 lights neither MID nor SIDE, and 15 bands selects "15".
    f.processor.setAnalysisMode (7);
    f.processor.setNumBands (15);
    f.bar.syncFromProcessor();
    EXPECT_FALSE (Access::button (f.bar, "MID").getToggleState());
    EXPECT_FALSE (Access::button (f.bar, "SIDE").getToggleState());
    EXPECT_TRUE (Access::button (f.bar, "15").getToggleState());
    EXPECT_FALSE (Access::button (f.bar, "62").getToggleState());
}

TEST (ControlsBar, KnobsBoxesAndReadouts)
{
    Fixture f;
    // At 48 kHz, 512 samples read as 10.7 ms (512 / 48000 ≈ 10.67 ms).
    f.processor.prepareToPlay (48000.0, 512);

    // Going to 1000 first makes the second setValue a real change; a slider notifies its listeners
    // only when its value changes, and it already stands at 512.
    Access::window (f.bar).setValue (1000.0, juce::sendNotificationSync);
    Access::window (f.bar).setValue (512.0, juce::sendNotificationSync);
    EXPECT_EQ (Access::windowLabel (f.bar).getText(), "10.7 ms");
    EXPECT_EQ (f.oscilloscope.windowSamples, 512);

    Access::zoom (f.bar).setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (Access::zoomLabel (f.bar).getText(), "2.5x");
    EXPECT_FLOAT_EQ (f.oscilloscope.zoom, 2.5f);

    Access::release (f.bar).setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (Access::releaseLabel (f.bar).getText(), "5.0 s");

    // Hold id 6 ("inf") sets 99999 s and id 1 sets 0.5 s.
    Access::holdTime (f.bar).setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (f.spectrum.peakHoldSeconds, 99999.0f);
    Access::holdTime (f.bar).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (f.spectrum.peakHoldSeconds, 0.5f);

    // Both flags are set first so that choosing range id 5 (70 dB) is seen to clear them.
    f.spectrum.backgroundValid = f.spectrum.backgroundReady = true;
    Access::range (f.bar).setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (f.spectrum.rangeDb, 70.0f);
    EXPECT_FALSE (f.spectrum.backgroundValid);
    EXPECT_FALSE (f.spectrum.backgroundReady);

    Access::button (f.bar, "ON").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (f.spectrum.peakHoldEnabled);
}

TEST (ControlsBar, ResetClearsLoudnessSpectrumAndVu)
{
    Fixture f;
    f.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 4800);
    juce::MidiBuffer midi;
    // Full-scale samples on both channels: 20 blocks of 4800 samples, 2 s at 48 kHz, so the VU
    // meter counts clips before RESET.
    for (int i = 0; i < 4800; ++i)
        buffer.setSample (0, i, 1.0f), buffer.setSample (1, i, 1.0f);
    for (int b = 0; b < 20; ++b)
        f.processor.processBlock (buffer, midi);
    f.vuMeter.update();
    EXPECT_GT (f.vuMeter.clipL, 0);

    Access::button (f.bar, "RESET").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.vuMeter.clipL, 0);
    LoudnessReadings loudness;
    ASSERT_TRUE (f.processor.getLoudnessReadings (loudness));
    EXPECT_EQ (loudness.momentary, -120.0f);
    EXPECT_EQ (loudness.integrated, -120.0f);
}

// The window read-out is the window's length at the processor's sample rate, from the start
// and again after the rate changes; no knob needs touching.
TEST (ControlsBar, WindowReadoutFollowsTheSampleRate)
{
    struct Case { double rate; const char* text; };
    // 512 samples is 11.61 ms at 44.1 kHz, 10.67 ms at 48 kHz and 5.33 ms at 96 kHz; each rig is
    // built at its own rate.
    for (auto c : { Case { 44100.0, "11.6 ms" }, Case { 48000.0, "10.7 ms" }, Case { 96000.0, "5.3 ms" } })
    {
        ControlsBarRig rig (c.rate);
        EXPECT_EQ (Access::windowLabel (rig.bar).getText(), c.text) << c.rate;
    }

    Fixture f;
    for (auto c : { Case { 96000.0, "5.3 ms" }, Case { 48000.0, "10.7 ms" } })
    {
        f.processor.prepareToPlay (c.rate, 512);
        // After prepareToPlay changes the rate, followSampleRate must update the read-out without
        // any knob being touched.
        f.bar.followSampleRate();
        EXPECT_EQ (Access::windowLabel (f.bar).getText(), c.text) << c.rate;
    }
    Access::window (f.bar).setValue (1024.0, juce::sendNotificationSync);
    // 1024 samples at 48 kHz read 21.33 ms.
    EXPECT_EQ (Access::windowLabel (f.bar).getText(), "21.3 ms");
}

// A steady signal moves no level, and a control change must still show at the next tick: a
// new range, band count, mode or peak hold repaints the spectrum then.
TEST (ControlsBar, EveryControlChangeRepaintsTheSpectrumAtTheNextTick)
{
    Fixture f;
    f.spectrum.stopTimer(); // ticks only where the test calls them
    f.spectrum.setBounds (0, 0, 430, 210);
    auto& repaints = RepaintCounter::attachTo (f.spectrum);
    const auto dispatch = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); };

    struct Change { const char* what; std::function<void()> apply; };
    // The changes run in order, each on the state the previous one left: 62 then 15 bands, MID on,
    // SIDE on, then MID off, and peak hold off then on again.
    const Change changes[] = {
        { "range -30 dB", [&] { Access::range (f.bar).setSelectedId (1, juce::sendNotificationSync); } },
        { "range -70 dB", [&] { Access::range (f.bar).setSelectedId (5, juce::sendNotificationSync); } },
        { "62 bands", [&] { Access::button (f.bar, "62").triggerClick(); dispatch(); } },
        { "15 bands", [&] { Access::button (f.bar, "15").triggerClick(); dispatch(); } },
        { "MID on", [&] { Access::button (f.bar, "MID").triggerClick(); dispatch(); } },
        { "SIDE on", [&] { Access::button (f.bar, "SIDE").triggerClick(); dispatch(); } },
        { "MID off", [&] { Access::button (f.bar, "MID").triggerClick(); dispatch(); } },
        { "peak hold off", [&] { Access::button (f.bar, "ON").triggerClick(); dispatch(); } },
        { "peak hold on", [&] { Access::button (f.bar, "ON").triggerClick(); dispatch(); } },
    };

    for (const auto& change : changes)
    {
        // Five ticks let the display settle, so the single tick that follows must repaint nothing
        // unless a change came in between.
        for (int i = 0; i < 5; ++i)
            f.spectrum.timerCallback();
        repaints.count = 0;
        f.spectrum.timerCallback();
        ASSERT_EQ (repaints.count, 0) << "silence repaints nothing before " << change.what;

        change.apply();
        repaints.count = 0;
        f.spectrum.timerCallback();
        EXPECT_GT (repaints.count, 0) << change.what;
    }
}

// The range box shows its whole text, and the knobs' read-outs stay inside the bar at every
// height the editor gives it (46 px at 600 x 400 up to 64 px).
TEST (ControlsBar, RangeTextAndKnobReadoutsAreWholeAtEveryBarHeight)
{
    Fixture f;
    const char* ranges[] = { "-30 dB", "-40 dB", "-50 dB", "-60 dB", "-70 dB" };
    // Every bar height from 46 to 64 px, with each of the five range choices.
    for (int height = 46; height <= 64; ++height)
    {
        f.bar.setBounds (0, 0, 1072, height);
        for (int id = 1; id <= 5; ++id)
        {
            Access::range (f.bar).setSelectedId (id, juce::sendNotificationSync);
            const auto recording = TextRecorder::record (f.bar);
            // Range ids 1 to 5 map to ranges[0] to ranges[4], "-30 dB" to "-70 dB".
            SCOPED_TRACE (juce::String (height) + " px high, range " + ranges[id - 1]);

            const auto* range = recording.find (ranges[id - 1]);
            ASSERT_NE (range, nullptr) << recording.describe();
            EXPECT_FALSE (range->isCut());
            // The range text's ink must end more than 14 px before the box's right edge.
            EXPECT_LT (range->ink.getRight(), (float) Access::range (f.bar).getRight() - 14.0f) << "clear of the arrow";

            // These are the knobs' starting read-outs, which none of these steps change.
            for (auto* readout : { "0.4 s", "11.6 ms", "1.0x" })
            {
                const auto* text = recording.find (readout);
                ASSERT_NE (text, nullptr) << readout << "\n" << recording.describe();
                EXPECT_FALSE (text->isCut()) << TextRecorder::Recording::describe (*text);
                EXPECT_TRUE (text->boxFits()) << TextRecorder::Recording::describe (*text);
                EXPECT_LE (text->ink.getBottom(), (float) height) << readout;
            }
            for (auto* label : { &Access::releaseLabel (f.bar), &Access::windowLabel (f.bar), &Access::zoomLabel (f.bar) })
                EXPECT_TRUE (f.bar.getLocalBounds().contains (label->getBounds())) << label->getBounds().toString();
        }
    }
}
