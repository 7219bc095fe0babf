#include "displays/LoudnessPanel.h"
#include "displays/MultibandCorrDisplay.h"
#include "displays/MultipanoramaDisplay.h"
#include "displays/SpectrumDisplayVorn.h"
#include "displays/TextWidth.h"
#include "displays/TransientDisplay.h"
#include "displays/VectorscopeDisplay.h"
#include "displays/VuMeterVorn.h"
#include "editor/Palette.h"
#include "editor/VornLookAndFeel.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorDriver.h"
#include "support/SyntheticMouse.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

// Every text of the VU meter, loudness panel, transient display, vectorscope, panorama and
// multiband correlator, each painted alone at every slot size the editor gives (600 x 400,
// 1100 x 620 and 2400 x 1400) with audio running: each reading is drawn whole, inside the
// frame, and clear of every other. The spectrum's band labels and its hover read-out too.
namespace
{
    struct SlotSize
    {
        const char* where;
        int width, height;
    };

    const SlotSize slotSizes[] = {
        { "600x400 slot 1", 114, 140 },   { "600x400 slot 2", 133, 140 },    { "600x400 slot 3", 201, 140 },
        { "600x400 slot 4", 88, 140 },    { "600x400 slot 5", 482, 122 },    { "600x400 slot 6", 78, 122 },
        { "1100x620 slot 1", 210, 210 },  { "1100x620 slot 2", 286, 210 },   { "1100x620 slot 3", 430, 210 },
        { "1100x620 slot 4", 110, 210 },  { "1100x620 slot 5", 961, 243 },   { "1100x620 slot 6", 99, 243 },
        { "2400x1400 slot 1", 300, 300 }, { "2400x1400 slot 2", 762, 300 },  { "2400x1400 slot 3", 1144, 300 },
        { "2400x1400 slot 4", 130, 300 }, { "2400x1400 slot 5", 2240, 928 }, { "2400x1400 slot 6", 120, 928 },
    };

    // The five displays on one processor that runs a stereo programme: a loud left channel
    // (peaks near -4 dBFS, RMS near -10), a quieter right one, tones panned apart and a little
    // uncorrelated noise, so that every read-out shows a value of its usual length.
    struct Modules
    {
        VornAudioProcessor processor;
        ProcessorDriver driver { processor, 441 };
        VornLookAndFeel lookAndFeel;
        VuMeterVorn vu { processor };
        LoudnessPanel loudness { processor };
        TransientDisplay transient { processor };
        VectorscopeDisplay vectorscope { processor };
        MultipanoramaDisplay panorama { processor };
        MultibandCorrDisplay correlator { processor };
        std::minstd_rand random { 7 };
        int block = 0;

        Modules()
        {
            processor.prepareToPlay (44100.0, 441);
            for (auto* c : all())
                c->setLookAndFeel (&lookAndFeel);
        }

        ~Modules()
        {
            for (auto* c : all())
                c->setLookAndFeel (nullptr);
        }

        std::vector<juce::Component*> all() { return { &vu, &loudness, &transient, &vectorscope, &panorama, &correlator }; }

        // Plays 10 ms blocks, ticking each display as its timer would (16, 33 and 50 ms).
        void play (int blocks)
        {
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            const double twoPi = juce::MathConstants<double>::twoPi;

            for (int i = 0; i < blocks; ++i, ++block)
            {
                driver.run (441, [&] (long long n, float& l, float& r)
                {
                    const double t = (double) n / 44100.0;
                    const float low = 0.25f * (float) std::sin (twoPi * 60.0 * t);
                    l = low + 0.35f * (float) std::sin (twoPi * 1000.0 * t) + 0.02f * noise (random);
                    r = 0.3f * low + 0.02f * (float) std::sin (twoPi * 6000.0 * t) + 0.02f * noise (random);
                });

                if (block % 2 == 0) { vu.update(); loudness.update(); }
                if (block % 3 == 0) { transient.refresh(); vectorscope.refresh(); }
                if (block % 5 == 0) { panorama.timerCallback(); correlator.timerCallback(); }
            }
        }
    };

    struct Module
    {
        const char* name;
        std::function<juce::Component& (Modules&)> component;
        // The readings that must appear whole, as the display formats them.
        std::function<juce::StringArray (Modules&)> readings;
        // A title that may be shortened with an ellipsis where the slot is too narrow for it.
        const char* shortenableTitle = nullptr;
    };

    const Module allModules[] = {
        { "VU meter", [] (Modules& m) -> juce::Component& { return m.vu; },
          [] (Modules& m) { return juce::StringArray { "L", "R", "RMS", VuMeterVorn::formatPeak (m.vu.slowPeakL, m.vu.clipL > 0),
                                                       VuMeterVorn::formatPeak (m.vu.slowPeakR, m.vu.clipR > 0),
                                                       VuMeterVorn::formatLevel (m.vu.slowRmsL), VuMeterVorn::formatLevel (m.vu.slowRmsR) }; } },
        { "loudness panel", [] (Modules& m) -> juce::Component& { return m.loudness; },
          [] (Modules& m) { return juce::StringArray { "LOUDNESS", "INTEGRATED", LoudnessPanel::formatLufs (m.loudness.integratedDisplay), "LUFS",
                                                       "M", LoudnessPanel::formatLufs (m.loudness.momentarySmoothed) + " LUFS",
                                                       "S", LoudnessPanel::formatLufs (m.loudness.shortTermSmoothed) + " LUFS",
                                                       "LRA", "TP L", LoudnessPanel::formatLufs (m.loudness.truePeakL) + " dB",
                                                       "TP R", LoudnessPanel::formatLufs (m.loudness.truePeakR) + " dB" }; } },
        { "transient display", [] (Modules& m) -> juce::Component& { return m.transient; },
          [] (Modules&) { return juce::StringArray { "TRANSIENT", "click = listen", "0", "-12", "-24", "-36", "-48" }; } },
        { "vectorscope", [] (Modules& m) -> juce::Component& { return m.vectorscope; },
          [] (Modules& m) { return juce::StringArray { "VECTOR", "LINE", "M", "+S", "L", "R", juce::String (juce::CharPointer_UTF8 ("\xcf\x81")),
                                                       VectorscopeDisplay::correlationText (m.vectorscope.getCorrelation()),
                                                       juce::String ((double) m.vectorscope.getPersistence(), 2) }; } },
        { "panorama", [] (Modules& m) -> juce::Component& { return m.panorama; },
          [] (Modules&) { return juce::StringArray { "PANORAMA", "L", "C", "R", "100", "50", "0" }; } },
        { "multiband correlator", [] (Modules& m) -> juce::Component& { return m.correlator; },
          [] (Modules&) { return juce::StringArray { "+1", "+.5", "0", "-.5", "-1", "+", "-" }; }, "MULTIBAND CORRELATOR" },
    };

    bool endsInEllipsis (const juce::String& text)
    {
        return text.endsWith ("...") || text.endsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")));
    }

    // The title as drawn: whole, or its first letters (at least one) and an ellipsis.
    const TextRecorder::DrawnText* findTitle (const TextRecorder::Recording& r, const juce::String& title)
    {
        for (auto& t : r.texts)
        {
            const auto start = t.text.trimCharactersAtEnd (juce::String (juce::CharPointer_UTF8 (".\xe2\x80\xa6")));
            if (t.text == title || (endsInEllipsis (t.text) && start.isNotEmpty() && title.startsWith (start)))
                return &t;
        }
        return nullptr;
    }

    // Two texts on one line keep at least half the smaller text's height of space between
    // them; texts one above the other keep a pixel.
    bool standApart (const TextRecorder::DrawnText& a, const TextRecorder::DrawnText& b)
    {
        const float dx = std::max (a.ink.getX() - b.ink.getRight(), b.ink.getX() - a.ink.getRight());
        const float dy = std::max (a.ink.getY() - b.ink.getBottom(), b.ink.getY() - a.ink.getBottom());
        return dy >= 1.0f || dx >= 0.5f * std::min (a.height, b.height);
    }

    int countOf (const TextRecorder::Recording& r, const juce::String& text)
    {
        int n = 0;
        for (auto& t : r.texts)
            n += t.text == text ? 1 : 0;
        return n;
    }
}

TEST (ModuleTextLayout, EveryTextWholeInsideTheFrameAndApartAtEverySlotSize)
{
    Modules m;
    m.play (300);

    for (const auto& module : allModules)
    {
        auto& component = module.component (m);

        for (const auto& slot : slotSizes)
        {
            component.setSize (slot.width, slot.height);
            m.play (30); // the phosphor and heat images start again after a resize

            const auto recording = TextRecorder::record (component);
            const auto where = juce::String (module.name) + " at " + slot.where + " (" + juce::String (slot.width) + " x "
                               + juce::String (slot.height) + ")\n" + recording.describe();
            SCOPED_TRACE (where.toStdString());

            // Inside the 1 px frame, give or take a quarter pixel of anti-aliasing.
            const auto insideFrame = component.getLocalBounds().toFloat().reduced (0.75f);
            const auto* title = module.shortenableTitle != nullptr ? findTitle (recording, module.shortenableTitle) : nullptr;
            for (auto& t : recording.texts)
            {
                EXPECT_TRUE (insideFrame.contains (t.ink)) << "\"" << t.text << "\" reaches the frame or beyond";
                if (&t != title)
                    EXPECT_FALSE (t.text.contains ("...") || t.text.contains (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))))
                        << "\"" << t.text << "\" is shortened";
            }

            // A title that shares its row with the "+" is shortened only where the whole title
            // would have come closer to it than two texts on one line may.
            if (module.shortenableTitle != nullptr)
            {
                ASSERT_NE (title, nullptr) << "no title";
                const auto* plus = recording.find ("+");
                ASSERT_NE (plus, nullptr);
                const float wholeRight = title->ink.getX() + TextWidth::of (uiTypeface (title->height), module.shortenableTitle);
                if (title->text != module.shortenableTitle)
                    EXPECT_GT (wholeRight, plus->ink.getX() - 0.5f * title->height) << "\"" << title->text << "\" shortened needlessly";
            }

            for (size_t i = 0; i < recording.texts.size(); ++i)
                for (size_t j = i + 1; j < recording.texts.size(); ++j)
                    EXPECT_TRUE (standApart (recording.texts[i], recording.texts[j]))
                        << "\"" << recording.texts[i].text << "\" and \"" << recording.texts[j].text << "\" crowd each other";

            for (auto& reading : module.readings (m))
                EXPECT_GE (countOf (recording, reading), 1) << "\"" << reading << "\" not drawn whole";
        }
    }
}

namespace
{
    // The spectrum on the programme's processor at a band count, laid out at a slot's size with
    // its bars moving.
    struct SpectrumInSlot
    {
        Modules& m;
        SpectrumDisplayVorn spectrum { m.processor };

        SpectrumInSlot (Modules& modules, int bands, int mode = 0) : m (modules)
        {
            m.processor.setNumBands (bands);
            m.processor.setAnalysisMode (mode);
            spectrum.setNumBands (bands);
            spectrum.setAnalysisMode (mode);
        }

        void layout (const SlotSize& slot)
        {
            spectrum.setSize (slot.width, slot.height);
            for (int i = 0; i < 40; ++i)
            {
                m.play (1);
                spectrum.timerCallback();
            }
        }
    };

    struct LabelInk
    {
        int pixels = 0;      // ink pixels of the label drawn alone
        int outside = 0;     // of those, beyond the display's edges
        int different = 0;   // of those inside, not as the display's render shows them
    };

    // Band i's label drawn alone where the display places it, on the display's background and
    // with room to spare on either side, compared with the display's render.
    LabelInk compareLabel (const SpectrumDisplayVorn& spectrum, int i, const juce::Image& render)
    {
        constexpr int spare = 48;
        const auto& band = spectrum.bands[i];
        juce::Image alone (juce::Image::ARGB, render.getWidth() + 2 * spare, render.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (alone);
            g.fillAll (displayBackground);
            g.setFont (spectrum.labelFont);
            g.setColour (Palette::caption);
            g.drawSingleLineText (SpectrumDisplayVorn::bandLabelsFor (spectrum.numBands)[i], (int) band.labelX + spare,
                                  (int) (band.labelY + spectrum.labelFontSize));
        }

        LabelInk ink;
        for (int y = 0; y < alone.getHeight(); ++y)
            for (int x = 0; x < alone.getWidth(); ++x)
            {
                const auto pixel = alone.getPixelAt (x, y);
                if (pixel == displayBackground)
                    continue;
                ++ink.pixels;
                const int rx = x - spare;
                if (rx < 0 || rx >= render.getWidth())
                    ++ink.outside;
                else if (render.getPixelAt (rx, y) != pixel)
                    ++ink.different;
            }
        return ink;
    }
}

// The band labels go with the spectrum's cached background, so they are read from the pixels:
// every label shown is whole inside the display, the highest ("16k", "20k", "22k") included.
TEST (ModuleTextLayout, SpectrumBandLabelsWholeInsideAtEverySlotSize)
{
    Modules m;
    m.play (100);

    for (int bands : { 15, 31, 62 })
    {
        SpectrumInSlot s (m, bands);
        for (const auto& slot : slotSizes)
        {
            s.layout (slot);
            const auto render = OffscreenRender::render (s.spectrum);
            int shown = 0;
            for (int i = 0; i < bands; ++i)
            {
                if (! s.spectrum.bands[i].labelVisible)
                    continue;
                ++shown;
                const auto label = SpectrumDisplayVorn::bandLabelsFor (bands)[i];
                const auto ink = compareLabel (s.spectrum, i, render);
                SCOPED_TRACE (juce::String (bands) + " bands at " + slot.where + " (" + juce::String (slot.width) + " x "
                              + juce::String (slot.height) + "), label \"" + label + "\"");
                EXPECT_GT (ink.pixels, 0);
                EXPECT_EQ (ink.outside, 0) << "cut at the display's edge";
                EXPECT_EQ (ink.different, 0) << "not drawn as it is alone";
            }
            EXPECT_GE (shown, 3) << bands << " bands at " << slot.where;
        }
    }
}

// The read-out under the pointer at the left, the middle and the right of the plot: its
// frequency, the one thing it is for, is drawn whole inside the display in every slot, in
// MID + SIDE (the longest text) as in the other modes.
TEST (ModuleTextLayout, SpectrumReadoutKeepsItsFrequencyWholeInsideAtEverySlotSize)
{
    Modules m;
    m.play (100);

    for (int mode : { 0, 1, 3 })
    {
        SpectrumInSlot s (m, 31, mode);
        auto& spectrum = s.spectrum;
        for (const auto& slot : slotSizes)
        {
            s.layout (slot);
            const int left = (int) spectrum.plotX + 1;
            const int right = (int) ((float) slot.width - 4.0f) - 1;
            for (int x : { left, (left + right) / 2, right })
            {
                spectrum.mouseMove (SyntheticMouse::eventAt (spectrum, (float) x, SpectrumDisplayVorn::plotTop + spectrum.plotH / 2.0f, {}));
                ASSERT_GE (spectrum.hoverBand, 0);
                const auto frequency = SpectrumDisplayVorn::frequencyText (m.processor.getBandCentres()[spectrum.hoverBand]);
                const auto recording = TextRecorder::record (spectrum);
                SCOPED_TRACE ((juce::String ("mode ") + juce::String (mode) + " at " + slot.where + " (" + juce::String (slot.width)
                               + " x " + juce::String (slot.height) + "), pointer at " + juce::String (x) + "\n" + recording.describe())
                                  .toStdString());

                const auto* readout = recording.findContaining (frequency);
                ASSERT_NE (readout, nullptr) << "\"" << frequency << "\" not drawn whole";
                EXPECT_TRUE (readout->text.startsWith (frequency)) << "\"" << readout->text << "\"";
                EXPECT_FALSE (readout->isCut());
                EXPECT_TRUE (spectrum.getLocalBounds().toFloat().contains (readout->ink)) << "\"" << readout->text << "\" outside";
            }
            spectrum.mouseExit (SyntheticMouse::eventAt (spectrum, 0.0f, 0.0f, {}));
        }
    }
}
