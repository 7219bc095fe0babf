#include "displays/LoudnessPanel.h"
#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "displays/OscilloscopeDisplay.h"
#include "displays/SpectrumDisplayVorn.h"
#include "displays/VuMeterVorn.h"
#include "editor/ControlsBarVorn.h"
#include "editor/Palette.h"
#include "editor/VornEditor.h"
#include "editor/VornLookAndFeel.h"
#include "processor/VornAudioProcessor.h"
#include "support/ControlsBarRig.h"
#include "support/MeterDisplayTestKit.h"
#include "support/OffscreenRender.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <functional>

// Elements that each display paints, found in the picture or among the texts it draws, so
// that removing one of them fails here whatever else still draws.
namespace
{
    using MeterDisplayTestKit::countTints;
    using MeterDisplayTestKit::isTintOf;

    juce::String textsOf (const TextRecorder::Recording& r) { return r.describe(); }

    int channelSum (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

    struct SpectrumBench
    {
        VornAudioProcessor processor;
        SpectrumDisplayVorn spectrum { processor };

        SpectrumBench()
        {
            spectrum.stopTimer(); // ticked by hand
            spectrum.setSize (600, 300);
        }

        // Raises the bands to the levels, then lets the bars fall away below the plot while the
        // peaks stay held.
        void holdPeaks (float mid, float side)
        {
            publish (mid, side);
            for (int i = 0; i < 20; ++i)
                spectrum.timerCallback();
            publish (-120.0f, -120.0f);
            for (int i = 0; i < 90; ++i)
                spectrum.timerCallback();
        }

        void publish (float mid, float side)
        {
            float m[62], s[62];
            std::fill (std::begin (m), std::end (m), mid);
            std::fill (std::begin (s), std::end (s), side);
            processor.getBandExchange().publishLevels (m, s, 62);
        }

        juce::Rectangle<int> column (int band, float dB) const
        {
            const auto& b = spectrum.bands[band];
            const int y = (int) (22.0f + spectrum.plotH * (dB / -spectrum.rangeDb));
            return { (int) b.x + 1, y - 6, (int) b.width - 2, 12 };
        }
    };
}

TEST (PaintedElements, SpectrumBandLabelsPeakGlowAndSidePeakMarker)
{
    constexpr float peak = -17.0f;

    {
        SCOPED_TRACE ("band labels");
        // The labels go with the cached background, so they are found in the picture: caption
        // ink where each label stands, under the plot.
        SpectrumBench bench;
        const auto image = OffscreenRender::render (bench.spectrum);
        int labels = 0, inked = 0;
        for (int i = 0; i < bench.spectrum.numBands; ++i)
        {
            const auto& band = bench.spectrum.bands[i];
            if (! band.labelVisible)
                continue;
            ++labels;
            EXPECT_GT (band.labelY, 22.0f + bench.spectrum.plotH) << "below the plot";
            const juce::Rectangle<int> area ((int) band.labelX, (int) band.labelY, 10, 10);
            inked += countTints (image, area, Palette::caption, displayBackground) >= 3 ? 1 : 0;
        }
        EXPECT_GE (labels, 9);
        EXPECT_EQ (inked, labels);
    }
    {
        SCOPED_TRACE ("peak marker with its glow");
        SpectrumBench bench;
        bench.holdPeaks (peak, -120.0f);
        ASSERT_LT (bench.spectrum.levels[10], -60.0f) << "the bar has fallen away";
        const auto image = OffscreenRender::render (bench.spectrum);
        const auto area = bench.column (10, peak);

        // The marker is 2 px high; its glow widens the lit rows to 5.
        int litRows = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            litRows += image.getPixelAt (area.getCentreX(), y).getGreen() > displayBackground.getGreen() + 30 ? 1 : 0;
        EXPECT_GE (litRows, 5);
        EXPECT_LE (litRows, 7);
    }
    {
        SCOPED_TRACE ("side peak marker");
        SpectrumBench bench;
        bench.spectrum.setAnalysisMode (3);
        bench.holdPeaks (-120.0f, peak);
        const auto image = OffscreenRender::render (bench.spectrum);
        const auto area = bench.column (10, peak);
        EXPECT_GE (countTints (image, area, Palette::side.brighter (0.5f), displayBackground), area.getWidth());
    }
}

TEST (PaintedElements, VuMeterReadoutsScaleLabelsAndRmsGradient)
{
    VornAudioProcessor processor;
    VuMeterVorn vu (processor);
    vu.setSize (99, 243);
    vu.rmsL = vu.rmsR = 6.0f; // full RMS bars
    vu.slowRmsL = -20.3f;
    vu.slowRmsR = -30.7f;
    vu.slowPeakL = -5.5f;
    vu.slowPeakR = -6.5f;
    const auto recording = TextRecorder::record (vu);

    for (const char* text : { "20.3", "30.7", "-5.5", "-6.5" })
        EXPECT_NE (recording.findContaining (text), nullptr) << text << "\n" << textsOf (recording);
    for (const char* text : { "0", "-6", "-18", "-36", "-54" })
        EXPECT_NE (recording.find (text), nullptr) << "scale " << text << "\n" << textsOf (recording);

    // The RMS bar runs from the accent at the meter top to a dimmer accent at its bottom.
    const juce::Colour trough (0xFF0A1A1A);
    const int x = 3 + (int) (0.45f * (99.0f - 14.0f) / 2.9f / 2.0f);
    const int bottom = 243 - 40;
    EXPECT_TRUE (isTintOf (recording.image.getPixelAt (x, 17), withAlphaByte (Palette::accent, 217), trough, 0.85f))
        << recording.image.getPixelAt (x, 17).toDisplayString (true);
    EXPECT_TRUE (isTintOf (recording.image.getPixelAt (x, bottom - 2), juce::Colour (0x8C009F6F), trough, 0.85f))
        << recording.image.getPixelAt (x, bottom - 2).toDisplayString (true);
}

TEST (PaintedElements, LoudnessPanelTitles)
{
    VornAudioProcessor processor;
    LoudnessPanel panel (processor);
    panel.setSize (110, 210);
    panel.integratedDisplay = -14.2f;
    const auto recording = TextRecorder::record (panel);
    for (const char* text : { "LOUDNESS", "INTEGRATED", "LUFS", "-14.2", "M", "S", "LRA", "TP L", "TP R" })
        EXPECT_NE (recording.find (text), nullptr) << text << "\n" << textsOf (recording);
}

// The knob's pointer (bright, from 0.22 to 0.62 of the knob radius along its angle) and the
// highlight on its upper half.
TEST (PaintedElements, KnobPointerAndHighlight)
{
    VornLookAndFeel lnf;
    juce::Slider slider;
    constexpr int size = 126;
    constexpr float pi = juce::MathConstants<float>::pi;
    const float k = 0.74f * (size - 6) / 2.0f;
    const float c = size / 2.0f;

    for (const auto position : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (position);
        const float angle = 1.25f * pi + position * 1.5f * pi;
        juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            lnf.drawRotarySlider (g, 0, 0, size, size, position, 1.25f * pi, 2.75f * pi, slider);
        }
        const auto along = [&] (float s, float turn = 0.0f)
        {
            return image.getPixelAt ((int) (c + s * std::sin (angle + turn)), (int) (c - s * std::cos (angle + turn)));
        };
        for (const float s : { 0.3f * k, 0.42f * k, 0.55f * k })
        {
            EXPECT_GT (along (s).getGreen(), 170) << "pointer at " << s << ": " << along (s).toDisplayString (true);
            EXPECT_LT (along (s, 0.6f).getGreen(), 150) << "beside the pointer at " << s;
        }
    }

    // Highlight: on a row of the upper half, the body inside the highlight is brighter than the
    // body beside it (the body's gradient is vertical, so both would match without it).
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        lnf.drawRotarySlider (g, 0, 0, size, size, 0.5f, 1.25f * pi, 2.75f * pi, slider);
    }
    const int y = (int) (c - 0.45f * k);
    const auto inside = image.getPixelAt ((int) (c - 0.4f * k), y);
    const auto beside = image.getPixelAt ((int) (c - 0.8f * k), y);
    EXPECT_GE (inside.getRed(), beside.getRed() + 8) << inside.toDisplayString (true) << " " << beside.toDisplayString (true);
    EXPECT_GE (inside.getGreen(), beside.getGreen() + 8);
}

// The panel behind the slots: faint scan lines on every other row and a vignette that darkens
// toward the corners.
TEST (PaintedElements, EditorScanLinesAndVignette)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);
    const auto image = OffscreenRender::render (editor);

    // Down the left margin, clear of the screws and frames: even rows carry a scan line.
    int brighterEvenRows = 0, rows = 0;
    for (int y = 100; y < 500; y += 2, ++rows)
    {
        const int row = channelSum (image.getPixelAt (5, y));
        brighterEvenRows += row > channelSum (image.getPixelAt (5, y - 1)) && row > channelSum (image.getPixelAt (5, y + 1)) ? 1 : 0;
    }
    EXPECT_GT (brighterEvenRows, rows * 8 / 10);

    // In the gap between the slot rows, the margin is darker than the middle of the same row.
    const int gapRow = 267;
    EXPECT_GE (channelSum (image.getPixelAt (550, gapRow)), channelSum (image.getPixelAt (5, gapRow)) + 4)
        << image.getPixelAt (550, gapRow).toDisplayString (true) << " " << image.getPixelAt (5, gapRow).toDisplayString (true);
}

// The controls bar's group captions and the separators between its groups.
TEST (PaintedElements, ControlsBarCaptionsAndSeparators)
{
    ControlsBarRig rig;
    auto& bar = rig.bar;
    const auto recording = TextRecorder::record (bar);

    const auto childWhere = [&bar] (std::function<bool (juce::Component*)> matches) -> juce::Component*
    {
        for (auto* c : bar.getChildren())
            if (matches (c))
                return c;
        return nullptr;
    };
    const auto button = [&] (const juce::String& text)
    {
        return childWhere ([text] (juce::Component* c) { auto* b = dynamic_cast<juce::Button*> (c); return b != nullptr && b->getButtonText() == text; });
    };
    const auto knob = [&] (double maximum)
    {
        return childWhere ([maximum] (juce::Component* c) { auto* s = dynamic_cast<juce::Slider*> (c); return s != nullptr && s->getMaximum() == maximum; });
    };

    for (const char* caption : { "PEAK HOLD", "RANGE", "MS", "VIEW", "OSCILLOSCOPE", "RELEASE" })
        EXPECT_NE (recording.find (caption), nullptr) << caption << "\n" << textsOf (recording);

    int resetCaptions = 0;
    for (const auto& t : recording.texts)
        resetCaptions += t.text == "RESET" && t.ink.getBottom() <= (float) button ("RESET")->getY() ? 1 : 0;
    EXPECT_EQ (resetCaptions, 1) << "the caption above the RESET button\n" << textsOf (recording);

    // One separator line in each gap between the groups: a column inked over most of the height.
    struct Gap { juce::Component* left; juce::Component* right; };
    for (const auto gap : { Gap { button ("62"), knob (5.0) }, Gap { knob (5.0), knob (2048.0) }, Gap { knob (4.0), button ("RESET") } })
    {
        ASSERT_TRUE (gap.left != nullptr && gap.right != nullptr);
        int lines = 0;
        for (int x = gap.left->getRight(); x < gap.right->getX(); ++x)
        {
            int inked = 0;
            for (int y = 4; y < bar.getHeight() - 4; ++y)
                inked += recording.image.getPixelAt (x, y) != barBackground ? 1 : 0;
            lines += inked > (bar.getHeight() - 8) * 8 / 10 ? 1 : 0;
        }
        EXPECT_GE (lines, 1) << "between x " << gap.left->getRight() << " and " << gap.right->getX();
    }
}
