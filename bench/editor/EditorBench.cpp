// The editor's drawing cost, measured as a host would see it: the editor in a real window
// (run under a virtual X display, e.g. xvfb-run), audio fed to the processor at real-time
// pace from another thread, and the CPU time of the message thread over a few seconds. A
// reference window of the same size that repaints a full-window gradient at 50 Hz runs in
// the same process for comparison. Then the offscreen cost of one full frame, of the
// editor's own panel and of each module.
//
//   xvfb-run -a -s "-screen 0 2560x1600x24" build/test/bench/vqs_editor_bench \
//       [--seconds 5] [--warmup 1.5] [--silence-warmup 9] [--frames 40] [--size 1100x620]
//       [--cases asro] (a: editor with audio, s: editor on silence, r: reference window, o: offscreen)
//       [--scale 2] (the content scale a host sets: the editor scaled inside a window of the
//       physical size, as the VST3 wrapper does it; the reference window and the offscreen
//       frames at the physical size too)

#include "common/WindowManagerAtoms.h"
#include "editor/VornEditor.h"
#include "processor/ModuleType.h"
#include "processor/VornAudioProcessor.h"
#include "support/MusicFeeder.h"
#include "support/MusicLikeSignal.h"
#include "support/ThreadClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;

    // Counts how often a component is painted; installed as the component's cached image,
    // it paints the component exactly as JUCE would without it.
    struct PaintCounter : juce::CachedComponentImage
    {
        explicit PaintCounter (juce::Component& c) : owner (c) {}
        void paint (juce::Graphics& g) override { ++paints; owner.paintEntireComponent (g, false); }
        bool invalidateAll() override { return true; }
        bool invalidate (const juce::Rectangle<int>&) override { return true; }
        void releaseResources() override {}

        juce::Component& owner;
        int paints = 0;
    };

    // The window's content, opaque like the wrapper a plug-in host puts around an editor;
    // paintOverChildren runs once for every paint of the window.
    struct WindowContent : juce::Component
    {
        WindowContent() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        void paintOverChildren (juce::Graphics&) override { ++frames; }
        int frames = 0;
    };

    // The reference: a full-window gradient repainted at 50 Hz.
    struct GradientWindow : WindowContent, juce::Timer
    {
        GradientWindow() { startTimer (20); }
        ~GradientWindow() override { stopTimer(); }
        void timerCallback() override { ++phase; repaint(); }
        void paint (juce::Graphics& g) override { paintGradient (g, getWidth(), getHeight(), phase); }

        static void paintGradient (juce::Graphics& g, int w, int h, int phase)
        {
            const auto shift = (float) (phase % 50) / 50.0f;
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF14211F).interpolatedWith (juce::Colour (0xFF204040), shift), 0.0f, 0.0f,
                                                     juce::Colour (0xFF060F0E), (float) w, (float) h, false));
            g.fillAll();
        }

        int phase = 0;
    };

    struct Options
    {
        double seconds = 5.0;
        juce::String only;              // "1100x620" or "2400x1400" to run one size
        juce::String cases = "asro";    // audio, silence, reference window, offscreen
        double warmup = 1.5;
        double silenceWarmup = 9.0; // the vectorscope keeps fading for 8 s after the sound stops
        int frames = 40;
        float scale = 1.0f;
    };

    int physicalPixels (int logical, float scale) { return (int) std::ceil ((float) logical * scale - 0.001f); }

    struct WindowFigures
    {
        double corePercent = 0.0;
        double paintsPerSecond = 0.0;
    };

    WindowFigures measureWindow (WindowContent& content, const Options& options)
    {
        content.addToDesktop (0);
        content.setVisible (true);

        auto* mm = juce::MessageManager::getInstance();
        mm->runDispatchLoopUntil ((int) (options.warmup * 1000.0));

        const int framesBefore = content.frames;
        const double cpuBefore = ThreadClock::cpuSeconds();
        const double wallBefore = ThreadClock::wallSeconds();
        mm->runDispatchLoopUntil ((int) (options.seconds * 1000.0));
        const double wall = ThreadClock::wallSeconds() - wallBefore;
        const double cpu = ThreadClock::cpuSeconds() - cpuBefore;

        return { 100.0 * cpu / wall, (double) (content.frames - framesBefore) / wall };
    }

    const char* moduleNames[] = { "", "vectorscope", "oscilloscope", "transient", "loudness",
                                  "VU meter", "spectrum", "correlator", "panorama" };

    void runEditorWindow (int w, int h, bool silent, const Options& options)
    {
        VornAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        processor.editorW = w;
        processor.editorH = h;

        WindowContent content;
        VornEditor editor (processor);
        content.setSize (physicalPixels (w, options.scale), physicalPixels (h, options.scale));
        content.addAndMakeVisible (editor);
        if (options.scale != 1.0f)
            editor.setScaleFactor (options.scale);
        editor.setBounds (0, 0, w, h);

        // Each component owns its counter.
        std::vector<PaintCounter*> counters;
        for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
        {
            auto* component = editor.componentForModule (module);
            counters.push_back (new PaintCounter (*component));
            component->setCachedComponentImage (counters.back());
        }

        WindowFigures figures;
        std::vector<int> paintsBefore;
        double seconds = 0.0;
        {
            MusicFeeder feeder ({ &processor }, silent);
            content.addToDesktop (0);
            content.setVisible (true);
            auto* mm = juce::MessageManager::getInstance();
            mm->runDispatchLoopUntil ((int) ((silent ? options.silenceWarmup : options.warmup) * 1000.0));

            for (auto& c : counters)
                paintsBefore.push_back (c->paints);
            const int framesBefore = content.frames;
            const double cpuBefore = ThreadClock::cpuSeconds();
            const double wallBefore = ThreadClock::wallSeconds();
            mm->runDispatchLoopUntil ((int) (options.seconds * 1000.0));
            seconds = ThreadClock::wallSeconds() - wallBefore;
            figures = { 100.0 * (ThreadClock::cpuSeconds() - cpuBefore) / seconds, (double) (content.frames - framesBefore) / seconds };
        }

        std::printf ("  editor, %s: %5.1f %% of a core, %5.1f paints/s\n", silent ? "silence" : "audio  ",
                     figures.corePercent, figures.paintsPerSecond);
        std::printf ("    module paints/s:");
        for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
        {
            const auto* component = editor.componentForModule (module);
            if (component->isVisible())
                std::printf (" %s %.0f,", moduleNames[module],
                             (double) (counters[(size_t) module - 1]->paints - paintsBefore[(size_t) module - 1]) / seconds);
        }
        std::printf ("\n");

        content.removeFromDesktop();
    }

    void runReferenceWindow (int w, int h, const Options& options)
    {
        GradientWindow window;
        window.setSize (physicalPixels (w, options.scale), physicalPixels (h, options.scale));
        const auto figures = measureWindow (window, options);
        window.removeFromDesktop();
        std::printf ("  reference gradient at 50 Hz: %5.1f %% of a core, %5.1f paints/s\n",
                     figures.corePercent, figures.paintsPerSecond);
    }

    // CPU time of the thread per paint, so that other load on the machine does not count.
    // At a scale other than 1 the frame is painted into an image of the physical size through
    // a context scaled by it, as a window at that scale paints.
    template <typename Paint>
    double millisecondsPerFrame (int w, int h, int frames, float scale, Paint&& paint)
    {
        juce::Image image (juce::Image::ARGB, physicalPixels (w, scale), physicalPixels (h, scale), true, juce::SoftwareImageType());
        const auto paintOnce = [&]
        {
            juce::Graphics g (image);
            if (scale != 1.0f)
                g.addTransform (juce::AffineTransform::scale (scale));
            paint (g);
        };
        paintOnce(); // the first paint builds whatever is cached
        const double start = ThreadClock::cpuSeconds();
        for (int i = 0; i < frames; ++i)
            paintOnce();
        return 1000.0 * (ThreadClock::cpuSeconds() - start) / frames;
    }

    // Feeds one second of audio and runs every display's tick, so that the pictures are full.
    void fillDisplays (VornAudioProcessor& processor, VornEditor& editor)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        MusicLikeSignal signal { sampleRate };
        for (long long position = 0; position < (long long) sampleRate; position += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                float l, r;
                signal.sampleAt (position + i, l, r);
                buffer.setSample (0, i, l);
                buffer.setSample (1, i, r);
            }
            processor.processBlock (buffer, midi);

            for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
                if (auto* timer = dynamic_cast<juce::Timer*> (editor.componentForModule (module)))
                    timer->timerCallback();
            if (auto* vu = dynamic_cast<VuMeterVorn*> (editor.componentForModule (ModuleType::vuMeter)))
                vu->update();
            if (auto* loudness = dynamic_cast<LoudnessPanel*> (editor.componentForModule (ModuleType::loudness)))
                loudness->update();
        }
    }

    void runOffscreen (int w, int h, const Options& options)
    {
        VornAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        processor.editorW = w;
        processor.editorH = h;
        VornEditor editor (processor);

        // The modules that no slot shows get the size of the third slot.
        const auto spareBounds = editor.componentForModule (processor.slots[2].load())->getBounds();
        for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
            if (! editor.componentForModule (module)->isVisible())
                editor.componentForModule (module)->setBounds (spareBounds);

        fillDisplays (processor, editor);

        const int frames = options.frames;
        const float s = options.scale;
        const double gradient = millisecondsPerFrame (w, h, frames, s, [&] (juce::Graphics& g) { GradientWindow::paintGradient (g, w, h, 0); });
        const double full = millisecondsPerFrame (w, h, frames, s, [&] (juce::Graphics& g) { editor.paintEntireComponent (g, true); });
        const double panel = millisecondsPerFrame (w, h, frames, s, [&] (juce::Graphics& g) { editor.paint (g); });
        std::printf ("  offscreen: full frame %.2f ms (%.1f x the full-window gradient, %.2f ms); editor panel alone %.2f ms\n",
                     full, full / gradient, gradient, panel);

        std::printf ("    modules (ms, and x a gradient of the same area):\n");
        for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
        {
            auto& c = *editor.componentForModule (module);
            const double ms = millisecondsPerFrame (c.getWidth(), c.getHeight(), frames, s, [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
            const double ref = millisecondsPerFrame (c.getWidth(), c.getHeight(), frames, s,
                                                     [&] (juce::Graphics& g) { GradientWindow::paintGradient (g, c.getWidth(), c.getHeight(), 0); });
            std::printf ("      %-13s %4d x %-4d %6.3f ms  %5.1f x\n", moduleNames[module], c.getWidth(), c.getHeight(), ms, ms / ref);
        }
    }

    Options parseOptions (int argc, char** argv)
    {
        Options o;
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const juce::String name (argv[i]);
            const juce::String value (argv[i + 1]);
            if (name == "--seconds")     o.seconds = value.getDoubleValue();
            else if (name == "--warmup") o.warmup = value.getDoubleValue();
            else if (name == "--silence-warmup") o.silenceWarmup = value.getDoubleValue();
            else if (name == "--size")   o.only = value;
            else if (name == "--cases")  o.cases = value;
            else if (name == "--frames") o.frames = juce::jmax (1, value.getIntValue());
            else if (name == "--scale")  o.scale = juce::jlimit (0.5f, 4.0f, value.getFloatValue());
        }
        return o;
    }
}

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("editor drawing at a content scale of %.2f, %.1f s per window case after %.1f s of warm-up\n",
                 (double) options.scale, options.seconds, options.warmup);
    for (auto [w, h] : { std::pair<int, int> { 1100, 620 }, { 2400, 1400 } })
    {
        if (options.only.isNotEmpty() && options.only != juce::String (w) + "x" + juce::String (h))
            continue;
        std::printf ("%d x %d\n", w, h);
        if (options.cases.containsChar ('a')) runEditorWindow (w, h, false, options);
        if (options.cases.containsChar ('s')) runEditorWindow (w, h, true, options);
        if (options.cases.containsChar ('r')) runReferenceWindow (w, h, options);
        if (options.cases.containsChar ('o')) runOffscreen (w, h, options);
    }
    return 0;
}
