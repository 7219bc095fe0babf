#include "editor/ControlsBarVorn.h"
#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "displays/OscilloscopeDisplay.h"
#include "displays/SpectrumDisplayVorn.h"
#include "displays/VuMeterVorn.h"
#include "processor/VornAudioProcessor.h"
#include "support/ControlsBarRig.h"
#include "support/ScopeTestHelpers.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// What the controls bar's controls do to the displays they steer, found and worked through the
// bar's children as a user finds them.
namespace
{
    struct BarOnDisplays : ControlsBarRig
    {
        BarOnDisplays()
        {
            spectrum.setBounds (0, 0, 600, 300);
            spectrum.stopTimer(); // ticked by hand: the message loop that delivers a click must not tick it
        }

        template <typename Child>
        Child& child (std::function<bool (Child&)> matches)
        {
            for (auto* c : bar.getChildren())
                if (auto* typed = dynamic_cast<Child*> (c); typed != nullptr && matches (*typed))
                    return *typed;
            throw std::runtime_error ("no such control");
        }

        juce::Button& button (const juce::String& text)
        {
            return child<juce::Button> ([text] (juce::Button& b) { return b.getButtonText() == text; });
        }

        // The knobs are told apart by their ranges: release to 5 s, window to 2048, zoom to 4.
        juce::Slider& knob (double maximum)
        {
            return child<juce::Slider> ([maximum] (juce::Slider& s) { return s.getMaximum() == maximum; });
        }

        juce::ComboBox& rangeBox()
        {
            return child<juce::ComboBox> ([] (juce::ComboBox& b) { return b.getItemText (0) == "-30 dB"; });
        }

        juce::ComboBox& holdTimeBox()
        {
            return child<juce::ComboBox> ([] (juce::ComboBox& b) { return b.getItemText (0) == "0.5 s"; });
        }

        // Every band of the spectrum at the level for a few ticks: bars up, peaks held.
        void spectrumAt (float level, int ticks = 5)
        {
            float levels[62];
            std::fill (std::begin (levels), std::end (levels), level);
            processor.getBandExchange().publishLevels (levels, levels, 62);
            for (int i = 0; i < ticks; ++i)
                spectrum.timerCallback();
        }

        bool peaksHeld() const { return spectrum.peakLevels[0] > -119.0f && spectrum.peakLevels[30] > -119.0f; }
    };
}

// The release knob drives the spectrum, the correlator and the panorama, and the bar starts
// all three at 0.4 s whatever their own defaults.
TEST (ControlsBarWiring, ReleaseReachesTheThreeBandDisplays)
{
    BarOnDisplays f;
    struct Target { const char* name; std::function<float()> seconds; };
    const Target targets[] = {
        { "spectrum", [&f] { return f.spectrum.releaseSeconds; } },
        { "correlator", [&f] { return f.correlator.getReleaseSeconds(); } },
        // the panorama's own start is 0.88, not exp (-0.05 / 0.4)
        { "panorama", [&f] { return -0.05f / std::log (f.panorama.getFadeCoef()); } },
    };

    for (const auto& t : targets)
        EXPECT_NEAR (t.seconds(), 0.4f, 1.0e-4f) << t.name << " at start";

    f.knob (5.0).setValue (2.0, juce::sendNotificationSync);
    for (const auto& t : targets)
        EXPECT_NEAR (t.seconds(), 2.0f, 1.0e-4f) << t.name << " after the knob";
}

// Choosing a range, turning peak hold off and changing MID/SIDE clear the held peaks; choosing a
// hold time does not. Turning peak hold on again does not bring the old peaks back.
TEST (ControlsBarWiring, ControlsThatClearTheSpectrumPeaks)
{
    struct Case { const char* name; std::function<void (BarOnDisplays&)> act; bool clears; };
    const Case cases[] = {
        { "range", [] (BarOnDisplays& f) { f.rangeBox().setSelectedId (5, juce::sendNotificationSync); }, true },
        { "peak hold off", [] (BarOnDisplays& f) { ScopeTestHelpers::click (f.button ("ON")); }, true },
        { "peak hold off and on",
          [] (BarOnDisplays& f) { ScopeTestHelpers::click (f.button ("ON")); ScopeTestHelpers::click (f.button ("ON")); }, true },
        { "MID", [] (BarOnDisplays& f) { ScopeTestHelpers::click (f.button ("MID")); }, true },
        { "hold time", [] (BarOnDisplays& f) { f.holdTimeBox().setSelectedId (5, juce::sendNotificationSync); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BarOnDisplays f;
        f.spectrumAt (-10.0f);
        ASSERT_TRUE (f.peaksHeld());
        c.act (f);
        EXPECT_EQ (f.peaksHeld(), ! c.clears);
    }
}

// A hold time chosen after "inf" keeps the peaks where they stand, but no peak stays held
// longer than the new time: "inf", a tone, then "2 s" and silence, and every marker has fallen
// out of the range within 2 s plus its fall time.
TEST (ControlsBarWiring, HoldTimeAfterInfHoldsNoLongerThanTheNewTime)
{
    BarOnDisplays f;
    f.holdTimeBox().setSelectedId (6, juce::sendNotificationSync); // "inf"
    f.spectrumAt (-10.0f, 30);
    f.holdTimeBox().setSelectedId (3, juce::sendNotificationSync); // "2 s"
    ASSERT_TRUE (f.peaksHeld());

    // 2 s are 121 ticks of 1/60 s in single precision; from -10 dB a peak then falls below the
    // -50 dB range in 28 ticks at the bar's 0.4 s release.
    f.spectrumAt (-120.0f, 100);
    EXPECT_NEAR (f.spectrum.peakLevels[0], -10.0f, 0.01f) << "held for the new time";
    f.spectrumAt (-120.0f, 121 + 28 - 100);
    int markersLeft = 0;
    for (int band = 0; band < f.spectrum.numBands; ++band)
        markersLeft += f.spectrum.peakLevels[band] > -f.spectrum.rangeDb ? 1 : 0;
    EXPECT_EQ (markersLeft, 0);
}

// RESET clears the spectrum's bars, peaks and over indicators along with the meters.
TEST (ControlsBarWiring, ResetClearsTheSpectrum)
{
    BarOnDisplays f;
    f.spectrumAt (0.0f);
    ASSERT_TRUE (f.spectrum.anyOverLed);
    ASSERT_TRUE (f.peaksHeld());

    ScopeTestHelpers::click (f.button ("RESET"));
    EXPECT_FALSE (f.spectrum.anyOverLed);
    EXPECT_FALSE (f.peaksHeld());
    EXPECT_EQ (f.spectrum.levels[0], -120.0f);
}

// A double-click returns each knob to its starting value, and the display it steers follows.
TEST (ControlsBarWiring, DoubleClickReturnsEachKnobToItsStart)
{
    struct Case { double maximum, away, start; std::function<float (BarOnDisplays&)> steered; };
    const Case cases[] = {
        { 5.0, 3.0, 0.4, [] (BarOnDisplays& f) { return f.spectrum.releaseSeconds; } },
        { 2048.0, 1500.0, 512.0, [] (BarOnDisplays& f) { return (float) f.oscilloscope.windowSamples; } },
        { 4.0, 3.0, 1.0, [] (BarOnDisplays& f) { return f.oscilloscope.zoom; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maximum);
        BarOnDisplays f;
        auto& knob = f.knob (c.maximum);
        knob.setValue (c.away, juce::sendNotificationSync);
        ASSERT_NEAR (c.steered (f), c.away, 1.0e-3);

        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDoubleClick (SyntheticMouse::eventAt (knob, centre.x, centre.y, SyntheticMouse::leftButton(), 2));
        EXPECT_NEAR (knob.getValue(), c.start, 1.0e-6);
        EXPECT_NEAR (c.steered (f), c.start, 1.0e-3);
    }
}
