// The editor and every module, rendered offscreen with fixed audio and timer ticks called
// directly, must give exactly the pixels of the reference renders in tests/data/pixels.
// Any change to what is painted shows up here; a change made on purpose comes with new
// references, made from the commit that makes it.
//
// VQS_WRITE_PIXEL_REFERENCES=<directory> writes the renders there instead of comparing
// (scripts/pixel-references.sh makes them from a chosen commit).

#include "editor/VornEditor.h"
#include "processor/ModuleType.h"
#include "processor/VornAudioProcessor.h"
#include "support/EditorTestAccess.h"
#include "support/MusicLikeSignal.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerTick = 768; // 16 ms of audio between two ticks

    juce::File referenceDirectory()
    {
       #ifdef VQS_TEST_DATA_DIR
        return juce::File (VQS_TEST_DATA_DIR).getChildFile ("pixels");
       #else
        return juce::File (__FILE__).getParentDirectory().getParentDirectory().getChildFile ("data/pixels");
       #endif
    }

    juce::String writeDirectory()
    {
        const char* dir = std::getenv ("VQS_WRITE_PIXEL_REFERENCES");
        return dir != nullptr ? juce::String (dir) : juce::String();
    }

    void tickModules (VornEditor& editor, int tick)
    {
        // spectrum and oscilloscope every tick, vectorscope and transient every second,
        // correlator and panorama every third: close to their 16, 33 and 50 ms periods
        const int everyNth[] = { 0, 2, 1, 2, 0, 0, 1, 3, 3 };
        for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
            if (everyNth[module] > 0 && tick % everyNth[module] == 0)
                if (auto* timer = dynamic_cast<juce::Timer*> (editor.componentForModule (module)))
                    timer->timerCallback();
    }

    // Feeds `ticks` ticks of the music-like signal, ticking the editor and the modules between
    // the blocks as their timers would.
    void play (VornAudioProcessor& processor, VornEditor& editor, long long& position, int ticks)
    {
        MusicLikeSignal signal { sampleRate };
        juce::AudioBuffer<float> buffer (2, samplesPerTick);
        juce::MidiBuffer midi;

        for (int tick = 0; tick < ticks; ++tick)
        {
            for (int i = 0; i < samplesPerTick; ++i)
            {
                float l, r;
                signal.sampleAt (position + i, l, r);
                buffer.setSample (0, i, l);
                buffer.setSample (1, i, r);
            }
            position += samplesPerTick;
            processor.processBlock (buffer, midi);
            EditorTestAccess::tick (editor);
            tickModules (editor, tick);
        }
    }

    juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    struct Difference
    {
        int pixels = 0;   // -1: the sizes differ
        int largest = 0;  // largest difference of one colour channel or alpha, 0 to 255
    };

    Difference compare (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return { -1, 255 };
        Difference d;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (p == q)
                    continue;
                ++d.pixels;
                d.largest = std::max ({ d.largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                        std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            }
        return d;
    }

    // Writes the render as a reference, or compares it with the stored one.
    void checkAgainstReference (const juce::Image& image, const juce::String& name)
    {
        if (writeDirectory().isNotEmpty())
        {
            const auto file = juce::File (writeDirectory()).getChildFile (name + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
            return;
        }

        const auto file = referenceDirectory().getChildFile (name + ".png");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto reference = juce::ImageFileFormat::loadFrom (file);
        const auto d = compare (image, reference.convertedToFormat (juce::Image::ARGB));
        const bool matches = d.pixels == 0;
        EXPECT_TRUE (matches) << name << ": " << (d.pixels < 0 ? "size differs" : "pixels differ")
                              << " (by up to " << d.largest << ")";

        if (! matches)
        {
            const auto failed = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vqs-pixels-" + name + ".png");
            failed.deleteFile();
            juce::FileOutputStream out (failed);
            juce::PNGImageFormat().writeImageToStream (image, out);
            ADD_FAILURE() << "render written to " << failed.getFullPathName();
        }
    }

    bool everyPixelOpaque (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 255)
                    return false;
        return true;
    }

    // The editor with its children, the areas of the visible modules cleared: those are
    // checked module by module.
    juce::Image renderEditorAroundModules (VornEditor& editor)
    {
        auto image = render (editor);
        for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
            if (auto* c = editor.componentForModule (module); c->isVisible())
                image.clear (c->getBounds());
        return image;
    }

    // Every module, at its own origin as its paint defines it; each one covers its whole area
    // with opaque pixels. Painted twice: a paint may draw what it later copies from an image
    // kept from the first.
    void checkModules (VornEditor& editor, const juce::String& suffix)
    {
        for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
        {
            auto& c = *editor.componentForModule (module);
            const auto first = render (c);
            const auto second = render (c);
            EXPECT_TRUE (everyPixelOpaque (first)) << "module " << module;
            EXPECT_EQ (compare (first, second).pixels, 0) << "module " << module << ": a second paint differs";
            checkAgainstReference (second, "module" + juce::String (module) + "-" + suffix);
        }
    }

    struct SizeCase { int w, h; };
    const SizeCase sizes[] = { { 600, 400 }, { 1100, 620 }, { 2400, 1400 } };

    juce::String sizeName (const SizeCase& s) { return juce::String (s.w) + "x" + juce::String (s.h); }

    struct EditorUnderTest
    {
        explicit EditorUnderTest (const SizeCase& s)
        {
            processor.prepareToPlay (sampleRate, samplesPerTick);
            processor.editorW = s.w;
            processor.editorH = s.h;
            editor = std::make_unique<VornEditor> (processor);
        }

        VornAudioProcessor processor;
        std::unique_ptr<VornEditor> editor;
        long long position = 0;
    };
}

// The default slots with music playing, at the three sizes; every module at the size of the
// slot it is shown in (the two that no slot shows at the third slot's size).
TEST (EditorPixels, DefaultLayoutWithMusic)
{
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (sizeName (s));
        EditorUnderTest t (s);
        auto& editor = *t.editor;

        const auto spareBounds = editor.componentForModule (ModuleType::panorama)->getBounds();
        for (int module : { ModuleType::transient, ModuleType::multibandCorrelator })
            editor.componentForModule (module)->setBounds (spareBounds);

        play (t.processor, editor, t.position, 90);

        checkModules (editor, sizeName (s));
        checkAgainstReference (renderEditorAroundModules (editor), "editor-" + sizeName (s));
    }
}

// The other states of the pictures at the default size: 62 bands with the side overlay and
// the read-out under the pointer, the trigger off, the vectorscope in dots, the transient
// display and the correlator in slots, the controls bar hidden; then silence after the music.
TEST (EditorPixels, OtherStatesAndSilence)
{
    EditorUnderTest t ({ 1100, 620 });
    auto& editor = *t.editor;
    auto& p = t.processor;

    const int slots[] = { ModuleType::transient, ModuleType::oscilloscope, ModuleType::multibandCorrelator,
                          ModuleType::vuMeter, ModuleType::spectrum, ModuleType::vectorscope };
    for (int i = 0; i < 6; ++i)
        p.slots[(size_t) i] = slots[i];
    p.setNumBands (62);
    p.setAnalysisMode (3);
    editor.layoutSlots();

    for (auto* child : editor.componentForModule (ModuleType::oscilloscope)->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setToggleState (false, juce::sendNotificationSync);
    for (auto* child : editor.componentForModule (ModuleType::vectorscope)->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setToggleState (false, juce::sendNotificationSync);

    editor.mouseDown (SyntheticMouse::eventAt (editor, 500.0f, 533.0f, SyntheticMouse::leftButton())); // the tab
    play (p, editor, t.position, 60);

    auto* spectrum = dynamic_cast<SpectrumDisplayVorn*> (editor.componentForModule (ModuleType::spectrum));
    ASSERT_NE (spectrum, nullptr);
    spectrum->hoverBand = 20;
    spectrum->hoverX = spectrum->bands[20].x + 2.0f;

    checkModules (editor, "states-1100x620");
    checkAgainstReference (renderEditorAroundModules (editor), "editor-states-1100x620");

    // silence: the meters fall, the vectorscope fades
    juce::AudioBuffer<float> buffer (2, samplesPerTick);
    juce::MidiBuffer midi;
    for (int tick = 0; tick < 60; ++tick)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        EditorTestAccess::tick (editor);
        tickModules (editor, tick);
    }
    checkAgainstReference (renderEditorAroundModules (editor), "editor-silence-1100x620");
    checkModules (editor, "silence-1100x620");
}
