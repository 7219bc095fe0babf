#include "ScreenGrab.h"

#include "support/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <cmath>
#include <thread>

namespace
{
    // Runs the plug-in's processBlock on its own thread with music-like audio: two tones that
    // swell and fade over about eight seconds (so that the loudness range has something to
    // measure), noise bursts every half second and a stretch of silence every three seconds.
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}
        ~AudioThread()
        {
            running = false;
            thread.join();
        }

        // Seconds of audio played so far, and whether the latest block was in a silent stretch.
        double secondsPlayed() const { return (double) samplesPlayed.load() / 48000.0; }
        bool isSilentNow() const { return std::fmod (secondsPlayed(), 3.0) > 2.5; }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, 480);
            juce::MidiBuffer midi;
            juce::Random random (3);
            long long n = 0;
            while (running.load())
            {
                for (int i = 0; i < 480; ++i, ++n)
                {
                    const double t = (double) n / 48000.0;
                    const bool silent = std::fmod (t, 3.0) > 2.5;
                    const bool burst = std::fmod (t, 0.5) < 0.05;
                    const double swell = 0.6 + 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.13 * t);
                    const float tone = (float) (swell * (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                                                         + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3300.0 * t)));
                    const float noise = burst ? random.nextFloat() * 0.8f - 0.4f : 0.0f;
                    buffer.setSample (0, i, silent ? 0.0f : tone + noise);
                    buffer.setSample (1, i, silent ? 0.0f : 0.8f * tone - noise);
                }
                plugin.processBlock (buffer, midi);
                samplesPlayed.store (n);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        juce::AudioPluginInstance& plugin;
        std::atomic<bool> running { true };
        std::atomic<long long> samplesPlayed { 0 };
        std::thread thread;
    };

    void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& plugin)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            runMessageLoop (300);
        }
        return editor;
    }

    void resizeTo (juce::AudioProcessorEditor& editor, int w, int h)
    {
        editor.setSize (w, h);
        runMessageLoop (200);
    }

    juce::Image grabEditor (juce::AudioProcessorEditor& editor)
    {
        const auto area = editor.getScreenBounds();
        std::vector<std::uint32_t> pixels;
        if (! grabScreen (area.getX(), area.getY(), area.getWidth(), area.getHeight(), pixels))
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));
        return image;
    }

    // How many different colours a rectangle of the image holds.
    int distinctColours (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::set<juce::uint32> colours;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return (int) colours.size();
    }
}

// The whole editor inside a host: opened on a real (virtual) display while audio runs, resized
// to its limits, closed and reopened, photographed.
TEST (EditorInHost, OpensResizesReopensAndDraws)
{
    Vst3TestHost host;
    auto plugin = host.load (48000.0, 480);
    ASSERT_NE (plugin, nullptr);
    AudioThread audio (*plugin);

    auto editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 620);
    runMessageLoop (3000); // the displays' timers run on the real message loop

    // The README's picture waits until every loudness reading has had time to form (the range
    // needs several short-term windows) and is taken while the music plays, not in a pause.
    const auto screenshotPath = juce::SystemStats::getEnvironmentVariable ("VQS_SCREENSHOT", {});
    if (screenshotPath.isNotEmpty())
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        while ((audio.secondsPlayed() < 20.0 || audio.isSilentNow() || std::fmod (audio.secondsPlayed(), 3.0) < 1.5)
               && juce::Time::getMillisecondCounter() < giveUp)
            runMessageLoop (10);
        runMessageLoop (50);
    }

    const auto screenshot = grabEditor (*editor);
    ASSERT_TRUE (screenshot.isValid());
    if (auto path = screenshotPath; path.isNotEmpty())
    {
        juce::File file (path);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (screenshot, stream);
    }

    // every slot of the default assignment shows a module drawing live data
    const juce::Rectangle<int> slots[] = { { 14, 51, 210, 210 }, { 236, 51, 286, 210 }, { 534, 51, 430, 210 },
                                           { 976, 51, 110, 210 }, { 14, 273, 961, 243 }, { 987, 273, 99, 243 } };
    for (const auto& slot : slots)
        EXPECT_GT (distinctColours (screenshot, slot), 8) << slot.toString();

    resizeTo (*editor, 2400, 1400);
    EXPECT_EQ (editor->getWidth(), 2400);
    EXPECT_EQ (editor->getHeight(), 1400);
    resizeTo (*editor, 300, 200);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 400);
    resizeTo (*editor, 1300, 700);
    EXPECT_EQ (editor->getWidth(), 1300);

    editor.reset();
    runMessageLoop (100);
    editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1300);
    EXPECT_EQ (editor->getHeight(), 700);

    // the size travels in the saved state
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    editor.reset();
    auto restored = host.load (48000.0, 480);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    auto restoredEditor = openEditor (*restored);
    ASSERT_NE (restoredEditor, nullptr);
    EXPECT_EQ (restoredEditor->getWidth(), 1300);
    EXPECT_EQ (restoredEditor->getHeight(), 700);
}

TEST (EditorInHost, OpenAndCloseRepeatedlyWhileAudioRuns)
{
    Vst3TestHost host;
    auto plugin = host.load (48000.0, 480);
    ASSERT_NE (plugin, nullptr);
    AudioThread audio (*plugin);

    for (int round = 0; round < 8; ++round)
    {
        auto editor = openEditor (*plugin);
        ASSERT_NE (editor, nullptr);
        runMessageLoop (100);
    }
}
