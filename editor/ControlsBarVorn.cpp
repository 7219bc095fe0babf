/*
 * Builds the editor's bottom control strip and passes each control change straight on to the
 * displays and processor it was handed. The constructor styles the controls and pushes the knob
 * defaults into the spectrum, correlator, panorama and oscilloscope, so they start in step with
 * what the knobs show. Band count and Mid/Side mode live in the processor. syncFromProcessor
 * copies them into the toggles, showsProcessorSettings checks whether the toggles still match, and
 * followSampleRate rebuilds the window read-out after a rate change. resized sets every position
 * and records the separator lines that paint draws.
 */
#include "ControlsBarVorn.h"

#include "Palette.h"
#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "displays/OscilloscopeDisplay.h"
#include "displays/SpectrumDisplayVorn.h"
#include "displays/VuMeterVorn.h"
#include "processor/DspMath.h"
#include "processor/VornAudioProcessor.h"

namespace
{
    // These defaults serve three places: the knobs' first setValue, the displays' starting values
    // and each knob's double-click return.
    constexpr double releaseDefault = 0.4;
    constexpr int windowDefault = 512;
    constexpr double zoomDefault = 1.0;
    constexpr int valueLabelHeight = 10;

    juce::String oneDecimal (double value) { return juce::String (value, 1); }

    int clampInt (int v, int lo, int hi) { return DspMath::clampTo (v, lo, hi); }
}

ControlsBarVorn::ControlsBarVorn (SpectrumDisplayVorn& spectrumToUse, VornAudioProcessor& processorToUse,
                                  VuMeterVorn& vuMeterToUse, OscilloscopeDisplay& oscilloscopeToUse,
                                  MultibandCorrDisplay& correlatorToUse, MultipanoramaDisplay& panoramaToUse)
    : spectrum (&spectrumToUse), audioProcessor (&processorToUse), vuMeter (&vuMeterToUse),
      oscilloscope (&oscilloscopeToUse), multibandCorr (&correlatorToUse), panorama (&panoramaToUse)
{
    setOpaque (true); // paint covers the whole area
    // The bar's look-and-feel reaches all its child controls; the destructor removes it again.
    setLookAndFeel (&lookAndFeel);
    setupButtonsAndBoxes();
    setupKnobs();

    resetButton.onClick = [this] { resetAll(); };
    addAndMakeVisible (resetButton);
}

// The look-and-feel member goes after the controls that use it; it must not stay installed
// on the bar while it is destroyed.
ControlsBarVorn::~ControlsBarVorn() { setLookAndFeel (nullptr); }

void ControlsBarVorn::setupButtonsAndBoxes()
{
    peakHoldButton.setClickingTogglesState (true);
    peakHoldButton.setToggleState (true, juce::dontSendNotification);
    peakHoldButton.onClick = [this] { onPeakHoldClicked(); };
    addAndMakeVisible (peakHoldButton);

    // Item ids start at 1, so id n picks peakHoldTimes[n - 1]; id 3, "2 s", is preselected without
    // a notification.
    holdTimeBox.addItemList ({ "0.5 s", "1 s", "2 s", "3 s", "5 s", "inf" }, 1);
    holdTimeBox.setSelectedId (3, juce::dontSendNotification);
    holdTimeBox.onChange = [this] { onHoldTimeChanged(); };
    addAndMakeVisible (holdTimeBox);

    // Id 3, "-50 dB", is preselected. onRangeChanged maps id n to spectrumRanges[n - 1].
    rangeBox.addItemList ({ "-30 dB", "-40 dB", "-50 dB", "-60 dB", "-70 dB" }, 1);
    rangeBox.setSelectedId (3, juce::dontSendNotification);
    rangeBox.onChange = [this] { onRangeChanged(); };
    addAndMakeVisible (rangeBox);

    // Both toggles share one callback, which rebuilds the mode from both states on every click.
    modeChanged = [this] { updateAnalysisMode(); };
    for (auto* button : { &midButton, &sideButton })
    {
        button->setClickingTogglesState (true);
        button->onClick = modeChanged;
        addAndMakeVisible (*button);
    }

    // The three band buttons act as one choice only through setBandCount, which sets all three
    // each time. A click on the lit button toggles it off, and setBandCount lights it again.
    bands31Button.setToggleState (true, juce::dontSendNotification);
    const std::pair<juce::TextButton*, int> bandButtons[] = { { &bands15Button, 15 }, { &bands31Button, 31 }, { &bands62Button, 62 } };
    for (auto [button, count] : bandButtons)
    {
        button->setClickingTogglesState (true);
        // The count is copied into the lambda because the structured binding only lives for this
        // loop pass.
        button->onClick = [this, n = count] { setBandCount (n); };
        addAndMakeVisible (*button);
    }
}

void ControlsBarVorn::setupKnobs()
{
    styleKnob (releaseKnob);
    // Release runs from 0.1 to 5 s, skewed so 1 s sits at the middle of the knob's travel.
    releaseKnob.setRange (0.1, 5.0, 0.0);
    releaseKnob.setSkewFactorFromMidPoint (1.0);
    releaseKnob.setValue (releaseDefault, juce::dontSendNotification);
    releaseKnob.onValueChange = [this] { onReleaseChanged(); };
    styleValueLabel (releaseLabel);
    releaseLabel.setText ("0.4 s", juce::dontSendNotification);
    // setValue with dontSendNotification doesn't run onReleaseChanged, so the default is pushed
    // into each display here.
    spectrum->setReleaseTime ((float) releaseDefault);
    multibandCorr->setRelease ((float) releaseDefault);
    panorama->setRelease ((float) releaseDefault);

    styleKnob (windowKnob);
    // The window runs from 128 to 2048 samples in whole steps, with 512 at mid travel.
    windowKnob.setRange (128.0, 2048.0, 1.0);
    windowKnob.setSkewFactorFromMidPoint (512.0);
    windowKnob.setValue (windowDefault, juce::dontSendNotification);
    windowKnob.onValueChange = [this] { onWindowChanged(); };
    styleValueLabel (windowLabel);
    showWindowLength();
    oscilloscope->windowSamples = windowDefault;

    styleKnob (zoomKnob);
    zoomKnob.setRange (0.5, 4.0, 0.0);
    zoomKnob.setSkewFactorFromMidPoint (1.0);
    zoomKnob.setValue (zoomDefault, juce::dontSendNotification);
    zoomKnob.onValueChange = [this] { onZoomChanged(); };
    styleValueLabel (zoomLabel);
    zoomLabel.setText ("1.0x", juce::dontSendNotification);
    oscilloscope->zoom = (float) zoomDefault;

    releaseKnob.setDoubleClickReturnValue (true, releaseDefault);
    windowKnob.setDoubleClickReturnValue (true, windowDefault);
    zoomKnob.setDoubleClickReturnValue (true, zoomDefault);
}

void ControlsBarVorn::styleKnob (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The knob sweeps from 1.25 π to 2.75 π radians, a 270° arc. true stops it at both ends
    // instead of letting it wrap around.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    addAndMakeVisible (slider);
}

void ControlsBarVorn::styleValueLabel (juce::Label& label)
{
    label.setFont (uiTypeface (8.0f));
    label.setColour (juce::Label::textColourId, Palette::caption);
    label.setJustificationType (juce::Justification::centred);
    // The read-out labels take no clicks, so presses on them pass through.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

//==============================================================================
void ControlsBarVorn::syncFromProcessor()
{
    // Mode packs Mid as 1 and Side as 2: 0 is neither, 1 Mid, 2 Side, 3 both. updateAnalysisMode
    // builds the same encoding.
    const int bands = audioProcessor->getNumBands();
    const int mode = audioProcessor->getAnalysisMode();
    bands15Button.setToggleState (bands == 15, juce::dontSendNotification);
    bands31Button.setToggleState (bands == 31, juce::dontSendNotification);
    bands62Button.setToggleState (bands == 62, juce::dontSendNotification);
    midButton.setToggleState (mode == 1 || mode == 3, juce::dontSendNotification);
    sideButton.setToggleState (mode == 2 || mode == 3, juce::dontSendNotification);
}

bool ControlsBarVorn::showsProcessorSettings() const
{
    const int bands = audioProcessor->getNumBands();
    const int mode = audioProcessor->getAnalysisMode();
    // True only when every toggle equals what syncFromProcessor would set. A band count other than
    // 15, 31 or 62 expects all three band buttons off.
    return bands15Button.getToggleState() == (bands == 15)
        && bands31Button.getToggleState() == (bands == 31)
        && bands62Button.getToggleState() == (bands == 62)
        && midButton.getToggleState() == (mode == 1 || mode == 3)
        && sideButton.getToggleState() == (mode == 2 || mode == 3);
}

void ControlsBarVorn::followSampleRate()
{
    // Exact comparison with the rate last shown, so the label is rebuilt once per change rather
    // than on every call.
    if (audioProcessor->currentSampleRate.load() != shownSampleRate)
        showWindowLength();
}

void ControlsBarVorn::onPeakHoldClicked()
{
    spectrum->peakHoldEnabled = peakHoldButton.getToggleState();
    // Turning hold off also clears the peaks already held.
    if (! spectrum->peakHoldEnabled)
        spectrum->resetPeakHold();
}

void ControlsBarVorn::onHoldTimeChanged()
{
    const int id = holdTimeBox.getSelectedId();
    // Ids outside 1..6, including 0 when nothing is selected, change nothing.
    if (id >= 1 && id <= 6)
        spectrum->peakHoldSeconds = peakHoldTimes[id - 1];
}

void ControlsBarVorn::onRangeChanged()
{
    const int id = rangeBox.getSelectedId();
    if (id < 1 || id > 5)
        return;

    // A new range makes the held peaks and the spectrum's cached background stale, so both are
    // cleared.
    spectrum->rangeDb = spectrumRanges[id - 1];
    spectrum->resetPeakHold();
    spectrum->backgroundValid = false;
    spectrum->backgroundReady = false;
}

void ControlsBarVorn::onReleaseChanged()
{
    const auto t = (float) releaseKnob.getValue();
    spectrum->setReleaseTime (t);
    multibandCorr->setRelease (t);
    panorama->setRelease (t);
    releaseLabel.setText (oneDecimal (t) + " s", juce::dontSendNotification);
}

void ControlsBarVorn::onWindowChanged()
{
    // The knob's value is truncated to an int and held to 64..2048 samples.
    oscilloscope->windowSamples = clampInt ((int) windowKnob.getValue(), 64, 2048);
    showWindowLength();
}

// The window in milliseconds at the processor's current sample rate: 512 samples read
// 11.6 ms at 44.1 kHz, 10.7 ms at 48 kHz.
void ControlsBarVorn::showWindowLength()
{
    shownSampleRate = audioProcessor->currentSampleRate.load();
    const auto n = (int) windowKnob.getValue();
    // A zero or negative rate divides by 1 instead, so 512 samples would read 512000.0 ms.
    const double milliseconds = n / juce::jmax (shownSampleRate, 1.0) * 1000.0;
    windowLabel.setText (oneDecimal (milliseconds) + " ms", juce::dontSendNotification);
}

void ControlsBarVorn::onZoomChanged()
{
    const auto z = (float) zoomKnob.getValue();
    // The oscilloscope gets the zoom held to 0.25..6; the label shows the knob's value unclamped.
    oscilloscope->zoom = DspMath::clampTo (z, 0.25f, 6.0f);
    zoomLabel.setText (oneDecimal (z) + "x", juce::dontSendNotification);
}

void ControlsBarVorn::updateAnalysisMode()
{
    // Example: Mid on and Side off gives 1 + 0 = 1. Both on give 3, and both off give 0.
    const int mode = (midButton.getToggleState() ? 1 : 0) + (sideButton.getToggleState() ? 2 : 0);
    audioProcessor->setAnalysisMode (mode);
    spectrum->setAnalysisMode (mode);
}

void ControlsBarVorn::setBandCount (int n)
{
    bands15Button.setToggleState (n == 15, juce::dontSendNotification);
    bands31Button.setToggleState (n == 31, juce::dontSendNotification);
    bands62Button.setToggleState (n == 62, juce::dontSendNotification);
    // The processor gets the count first, then the spectrum.
    audioProcessor->setNumBands (n);
    spectrum->setNumBands (n);
}

void ControlsBarVorn::resetAll()
{
    // RESET clears the processor's loudness measurement, the spectrum and the VU meter; knobs and
    // toggles keep their settings.
    audioProcessor->resetLoudness();
    spectrum->resetDisplay();
    vuMeter->reset();
}

//==============================================================================
void ControlsBarVorn::resized()
{
    const int h = getHeight();
    // Button height is the bar height less 16, held to 14..18 px, and centred 4 px below the
    // middle to leave room for captions above. h = 40 gives b = 18 at y = 15.
    const int b = clampInt (h - 16, 14, 18);
    const int y = (h - b) / 2 + 4;

    peakHoldButton.setBounds (6, y, 34, b);
    holdTimeBox.setBounds (42, y, 68, b);
    rangeBox.setBounds (120, y, 68, b);
    midButton.setBounds (198, y, 32, b);
    sideButton.setBounds (232, y, 32, b);
    bands15Button.setBounds (274, y, 26, b);
    bands31Button.setBounds (302, y, 26, b);
    bands62Button.setBounds (330, y, 26, b);
    separatorX[0] = 372.0f;

    // Knob size is h - 18 held to 24..36 px. h = 40 gives k = 24 at ky = 10, with labels at min
    // (32, 30) = 30.
    const int k = clampInt (h - 18, 24, 36);
    const int ky = (h - k) / 2 + 2;
    // Below the knob, but never past the bar's bottom edge (a low bar would cut the read-outs).
    const int ly = juce::jmin ((h - k) / 2 + k, h - valueLabelHeight);

    releaseKnob.setBounds (388, ky, k, k);
    releaseLabel.setBounds (380, ly, k + 16, valueLabelHeight);
    // From the release knob on, x positions grow with k, so bigger knobs push the later groups
    // right. With k = 24 the separators fall at 372, 448 and 568, and the reset button at 584.
    separatorX[1] = (float) (k + 424);
    windowKnob.setBounds (k + 440, ky, k, k);
    windowLabel.setBounds (k + 432, ly, k + 16, valueLabelHeight);
    zoomKnob.setBounds (2 * k + 460, ky, k, k);
    zoomLabel.setBounds (2 * k + 452, ly, k + 16, valueLabelHeight);
    separatorX[2] = (float) (3 * k + 496);
    resetButton.setBounds (3 * k + 512, y, 42, b);
}

void ControlsBarVorn::drawCaption (juce::Graphics& g, const juce::String& text, int left, int right)
{
    // Captions sit in a 12 px strip from y 1, centred over the span from left to right.
    g.drawText (text, juce::Rectangle<int> (left, 1, right - left, 12), juce::Justification::centred, true);
}

void ControlsBarVorn::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Fills the whole bar, as the setOpaque call in the constructor promises.
    g.fillAll (barBackground);
    g.setColour (Palette::outline);
    g.drawLine (0.0f, 0.5f, w, 0.5f, 1.0f);

    g.setFont (uiTypeface (9.0f));
    g.setColour (withAlphaByte (Palette::caption, 153));
    drawCaption (g, "PEAK HOLD", peakHoldButton.getX(), holdTimeBox.getRight());
    drawCaption (g, "RANGE", rangeBox.getX(), rangeBox.getRight());
    drawCaption (g, "MS", midButton.getX(), sideButton.getRight());
    drawCaption (g, "VIEW", bands15Button.getX(), bands62Button.getRight());
    // This caption spans both the window and zoom knobs.
    drawCaption (g, "OSCILLOSCOPE", windowKnob.getX(), zoomKnob.getRight());

    g.setColour (withAlphaByte (Palette::outline, 166));
    for (float x : separatorX)
        g.drawLine (x, 3.0f, x, h - 3.0f, 1.0f);

    g.setColour (withAlphaByte (Palette::caption, 153));
    // Each of these single controls gets a caption 12 px wider than the control on each side.
    for (auto [text, component] : { std::pair<const char*, juce::Component*> { "RELEASE", &releaseKnob }, { "RESET", &resetButton } })
    {
        const auto c = component->getBounds();
        drawCaption (g, text, c.getX() - 12, c.getRight() + 12);
    }
}
