#include "editor/OpaqueLayer.h"
#include "editor/Palette.h"
#include "editor/VornEditor.h"
#include "processor/VornAudioProcessor.h"
#include "support/EditorTestAccess.h"
#include "support/MusicLikeSignal.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// At a display scale above 100 % (a host's content scale, a HiDPI desktop) every picture that
// a component keeps as a layer is rendered at the window's pixel density, so that its text and
// lines are as sharp as what is drawn live.
namespace
{
    const float scales[] = { 1.25f, 1.5f, 2.0f, 1.0f };

    juce::Image physicalImage (int w, int h, float scale)
    {
        return juce::Image (juce::Image::ARGB, (int) std::ceil ((float) w * scale - 0.001f),
                            (int) std::ceil ((float) h * scale - 0.001f), true, juce::SoftwareImageType());
    }

    // What a window at the scale shows of a w x h area that the painter draws: an image of the
    // physical size, drawn through a context scaled by the scale.
    juce::Image drawnAtScale (int w, int h, float scale, const std::function<void (juce::Graphics&)>& painter)
    {
        auto image = physicalImage (w, h, scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        painter (g);
        return image;
    }

    juce::Image renderAtScale (juce::Component& c, float scale)
    {
        return drawnAtScale (c.getWidth(), c.getHeight(), scale, [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
    }

    // The number of pixels of a (physical) area that differ between the two images.
    int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }

    juce::Rectangle<int> physical (juce::Rectangle<float> logical, float scale)
    {
        return (logical * scale).getSmallestIntegerContainer();
    }

    // The spectrum's scale labels as drawn live, on its background.
    void drawScaleLabels (juce::Graphics& g, const SpectrumDisplayVorn& spectrum)
    {
        const float plotX = spectrum.plotX, plotH = spectrum.plotH, rangeDb = spectrum.rangeDb;
        g.fillAll (displayBackground);
        g.setFont (uiTypeface (juce::jlimit (8.0f, 12.0f, 0.065f * plotH)));
        for (int d = -(int) rangeDb; d <= 0; d += 10)
        {
            const float y = std::floor (22.0f + plotH * (float) d / -rangeDb + 0.5f) + 0.5f;
            g.setColour (d == 0 ? Palette::textBright : Palette::caption);
            g.drawText (d == 0 ? juce::String ("+0") : juce::String (d), juce::Rectangle<int> (0, (int) y - 7, (int) plotX - 4, 14),
                        juce::Justification::centredRight, true);
        }
    }

    // Left of the plot, above the band labels, the spectrum shows nothing but its scale's labels.
    juce::Rectangle<float> scaleLabelMargin (const SpectrumDisplayVorn& spectrum)
    {
        return { 0.0f, 0.0f, (float) ((int) spectrum.plotX - 4), 22.0f + spectrum.plotH };
    }

    juce::String scaleName (float scale) { return "scale " + juce::String (scale, 2); }

    // The physical pixels that lie wholly inside a w x h component. Where its edge falls
    // inside a pixel (99 px at 125 %), that pixel is shared with what lies next to it.
    juce::Rectangle<int> wholePixels (juce::Component& c, float scale)
    {
        return { (int) std::floor ((float) c.getWidth() * scale), (int) std::floor ((float) c.getHeight() * scale) };
    }
}

// The copy holds the painter's own pixels at every scale, and a copy made for another scale
// or size does not fit.
TEST (DisplayScale, ALayerHoldsWhatItsPainterDrawsAtTheScale)
{
    const auto painter = [] (juce::Graphics& g)
    {
        g.fillAll (displayBackground);
        g.setColour (Palette::gridMinor);
        g.drawLine (10.0f, 20.5f, 90.0f, 20.5f, 1.0f);
        g.drawLine (40.5f, 5.0f, 40.5f, 55.0f, 0.5f);
        g.setColour (Palette::caption);
        g.setFont (uiTypeface (12.0f));
        g.drawText ("-10", juce::Rectangle<int> (0, 30, 36, 14), juce::Justification::centredRight, true);
    };

    for (const float scale : scales)
    {
        SCOPED_TRACE (scaleName (scale));
        OpaqueLayer layer;
        layer.render (100, 60, scale, painter);
        EXPECT_EQ (layer.getImage().getWidth(), (int) std::ceil (100.0f * scale));
        EXPECT_TRUE (layer.fits (100, 60, scale));
        EXPECT_FALSE (layer.fits (100, 60, scale == 2.0f ? 1.0f : 2.0f));
        EXPECT_FALSE (layer.fits (101, 60, scale));

        const auto direct = drawnAtScale (100, 60, scale, painter);
        const auto copied = drawnAtScale (100, 60, scale, [&layer] (juce::Graphics& g) { layer.draw (g); });
        EXPECT_EQ (differingPixels (direct, copied, direct.getBounds()), 0);
    }
}

// The editor's panel, the oscilloscope's screen, the vectorscope's graticule and the
// correlator's and panorama's scales: painted from their layers, at each scale in turn (the
// layer is rendered again at every change), they show the pixels of the same picture drawn
// straight into the window.
TEST (DisplayScale, EveryLayerIsAsSharpAsWhatIsDrawnLive)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);
    auto& oscilloscope = *dynamic_cast<OscilloscopeDisplay*> (editor.componentForModule (2));
    VectorscopeDisplay vectorscope (processor);
    MultibandCorrDisplay correlator (processor);
    MultipanoramaDisplay panorama (processor);
    vectorscope.setBounds (0, 0, 210, 210);
    correlator.setBounds (0, 0, 961, 243);
    panorama.setBounds (0, 0, 430, 210);
    oscilloscope.setBounds (0, 0, 286, 210);

    for (const float scale : scales)
    {
        SCOPED_TRACE (scaleName (scale));

        // The panel is the editor's own paint; its children paint over it.
        const auto panelDirect = drawnAtScale (editor.getWidth(), editor.getHeight(), scale,
                                               [&editor] (juce::Graphics& g) { EditorTestAccess::paintPanel (editor, g); });
        for (int round = 0; round < 2; ++round)
        {
            const auto panel = drawnAtScale (editor.getWidth(), editor.getHeight(), scale, [&editor] (juce::Graphics& g) { editor.paint (g); });
            EXPECT_EQ (differingPixels (panel, panelDirect, wholePixels (editor, scale)), 0) << "editor panel, paint " << round;
        }

        // The oscilloscope draws its traces and texts live over the screen; above the traces
        // (silence keeps them on the zero line) and clear of the texts only the screen shows.
        const auto w = (float) oscilloscope.getWidth(), h = (float) oscilloscope.getHeight();
        const auto screenDirect = drawnAtScale (oscilloscope.getWidth(), oscilloscope.getHeight(), scale,
                                                [&] (juce::Graphics& g) { oscilloscope.drawScreen (g, w, h); });
        const auto screenArea = physical ({ 30.0f, 20.0f, w - 80.0f, (18.0f + (h - 28.0f) / 2.0f) - 28.0f }, scale);
        for (int round = 0; round < 2; ++round)
        {
            const auto screen = renderAtScale (oscilloscope, scale);
            EXPECT_EQ (differingPixels (screen, screenDirect, screenArea), 0) << "oscilloscope screen, paint " << round;
        }

        // These draw their layer themselves at the first paint at a size or scale, and copy it
        // at the next.
        for (auto* c : { static_cast<juce::Component*> (&vectorscope), static_cast<juce::Component*> (&correlator),
                         static_cast<juce::Component*> (&panorama) })
        {
            const auto first = renderAtScale (*c, scale);
            const auto next = renderAtScale (*c, scale);
            EXPECT_EQ (differingPixels (first, next, wholePixels (*c, scale)), 0) << typeid (*c).name();
        }
    }
}

// The spectrum's scale labels, rendered with its background, have the pixels of the same
// labels drawn live into a window at the scale ("-10" beside the loudness panel's live "-12").
TEST (DisplayScale, SpectrumScaleLabelsAsSharpAsLiveText)
{
    VornAudioProcessor processor;
    SpectrumDisplayVorn spectrum (processor);
    spectrum.setBounds (0, 0, 961, 243);

    for (const float scale : scales)
    {
        SCOPED_TRACE (scaleName (scale));
        const auto shown = renderAtScale (spectrum, scale);
        EXPECT_EQ (spectrum.backgroundImage.getWidth(), (int) std::ceil (961.0f * scale));

        const auto labels = drawnAtScale (961, 243, scale, [&] (juce::Graphics& g) { drawScaleLabels (g, spectrum); });
        EXPECT_EQ (differingPixels (shown, labels, physical (scaleLabelMargin (spectrum), scale)), 0);
    }
}

// The whole editor with music playing, at the content scales a host sets through the VST3
// wrapper (which scales the editor inside a window of the physical size), at its smallest,
// default and largest size: every layer is rendered at the scale, and at 200 %, where the
// editor's pixels fall on whole window pixels, the spectrum's scale labels in the window are
// those drawn live. With VQS_RENDER_DIR set, the renders are written there as PNG files.
TEST (DisplayScale, EditorAtTheHostsContentScales)
{
    const juce::Point<int> sizes[] = { { 600, 400 }, { 1100, 620 }, { 2400, 1400 } };
    const auto renderDir = juce::SystemStats::getEnvironmentVariable ("VQS_RENDER_DIR", {});

    for (const auto size : sizes)
    {
        VornAudioProcessor processor;
        processor.prepareToPlay (48000.0, 480);
        processor.editorW = size.x;
        processor.editorH = size.y;
        VornEditor editor (processor);
        juce::Component window; // the wrapper's component, as large as the window
        window.addAndMakeVisible (editor);

        ProcessorDriver driver { processor, 480 };
        const MusicLikeSignal music;
        for (int tick = 0; tick < 180; ++tick)
        {
            driver.run (800, [&music] (long long n, float& l, float& r) { music.sampleAt (n, l, r); });
            EditorTestAccess::tickAll (editor);
        }

        for (const float scale : { 1.25f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + ", " + scaleName (scale));
            editor.setScaleFactor (scale);
            window.setSize ((int) std::ceil ((float) size.x * scale), (int) std::ceil ((float) size.y * scale));
            EXPECT_EQ (editor.getWidth(), size.x);

            auto shown = juce::Image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (shown);
                window.paintEntireComponent (g, false);
            }

            auto& spectrum = EditorTestAccess::spectrum (editor);
            EXPECT_EQ (spectrum.backgroundScale, scale);
            if (scale == 2.0f)
            {
                const auto origin = spectrum.getPosition() * 2;
                const auto labels = drawnAtScale (spectrum.getWidth(), spectrum.getHeight(), scale,
                                                  [&] (juce::Graphics& g) { drawScaleLabels (g, spectrum); });
                const auto margin = physical (scaleLabelMargin (spectrum), scale);
                EXPECT_EQ (differingPixels (shown.getClippedImage (margin + origin), labels.getClippedImage (margin),
                                            { margin.getWidth(), margin.getHeight() }), 0);
            }

            if (renderDir.isNotEmpty())
            {
                juce::File file (renderDir + "/editor-" + juce::String (size.x) + "x" + juce::String (size.y) + "-at-"
                                 + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
                file.deleteFile();
                juce::FileOutputStream stream (file);
                juce::PNGImageFormat().writeImageToStream (shown, stream);
            }
        }
    }
}
