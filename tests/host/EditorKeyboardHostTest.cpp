#include "ScreenGrab.h"
#include "Vst3ComponentState.h"
#include "XTestInput.h"

#include "processor/SavedState.h"
#include "support/PluginStateRoundTrip.h"
#include "support/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    // A steady sine on both channels. Its integrated loudness is the same from the first block
    // on; a loudness reset empties the measurement, and the read-out dips for the 400 ms until
    // the next block before it comes back.
    class SineThread
    {
    public:
        explicit SineThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}
        ~SineThread()
        {
            running = false;
            thread.join();
        }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, 480);
            juce::MidiBuffer midi;
            long long n = 0;
            while (running.load())
            {
                for (int i = 0; i < 480; ++i, ++n)
                {
                    const auto s = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * (double) n / 48000.0);
                    buffer.setSample (0, i, s);
                    buffer.setSample (1, i, s);
                }
                plugin.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (9));
            }
        }

        juce::AudioPluginInstance& plugin;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    // The host's own component that holds the keyboard focus: it takes every key it gets.
    class HostKeyTaker : public juce::Component
    {
    public:
        HostKeyTaker() { setWantsKeyboardFocus (true); }

        bool keyPressed (const juce::KeyPress& key) override
        {
            received.add (key);
            return true;
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

        juce::Array<juce::KeyPress> received;
    };

    // A host's window: the plug-in's editor, and below it a component of the host's own.
    class HostWindow : public juce::Component
    {
    public:
        explicit HostWindow (std::unique_ptr<juce::AudioProcessorEditor> e) : editor (std::move (e))
        {
            addAndMakeVisible (*editor);
            addAndMakeVisible (keys);
            setSize (editor->getWidth(), editor->getHeight() + 40);
        }

        void resized() override
        {
            editor->setTopLeftPosition (0, 0);
            keys.setBounds (0, editor->getHeight(), 200, 40);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        HostKeyTaker keys;
    };

    SavedSettings settingsOf (juce::AudioPluginInstance& plugin)
    {
        const auto component = Vst3ComponentState::componentState (PluginStateRoundTrip::stateOf (plugin));
        SavedSettings settings;
        SavedState::read (component.getData(), (int) component.getSize(), settings);
        return settings;
    }

    std::vector<std::uint32_t> screenPixels (juce::Rectangle<int> area)
    {
        std::vector<std::uint32_t> pixels;
        grabScreen (area.getX(), area.getY(), area.getWidth(), area.getHeight(), pixels);
        return pixels;
    }

    const unsigned long keysAfterClick[] = { XK_Return, XK_space, XK_Up, XK_Down, XK_Tab, XK_Escape };
    const int juceKeyCodes[] = { juce::KeyPress::returnKey, juce::KeyPress::spaceKey, juce::KeyPress::upKey,
                                 juce::KeyPress::downKey, juce::KeyPress::tabKey, juce::KeyPress::escapeKey };
}

// A click on a control of the editor leaves the keyboard with the host: the keys pressed
// afterwards change no setting of the plug-in and reach the host's own focused component.
TEST (EditorKeyboardInHost, KeysAfterAClickGoToTheHostAndChangeNothing)
{
    XTestInput input;
    if (! input.isAvailable())
        GTEST_SKIP() << "no X display with the XTest extension";

    Vst3TestHost host;
    auto plugin = host.load (48000.0, 480);
    ASSERT_NE (plugin, nullptr);
    SineThread audio (*plugin);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getWidth(), 1100);

    HostWindow window (std::move (editor));
    window.setTopLeftPosition (0, 0);
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    runMessageLoop (500);
    window.keys.grabKeyboardFocus();
    runMessageLoop (200);
    ASSERT_TRUE (window.keys.hasKeyboardFocus (false));

    // Screen points of the controls at the default size (editor at the screen's origin): the
    // controls bar lies at (14, 544) and its buttons 26 px below its top.
    const auto origin = window.editor->getScreenPosition();
    const auto at = [origin] (int x, int y) { return origin + juce::Point<int> (x, y); };
    const juce::Rectangle<int> rangeArea (14 + 120, 544 + 26, 68, 18);
    const juce::Rectangle<int> spectrumScale (14, 273, 30, 243);
    // the integrated loudness: the block under the loudness panel's header
    const juce::Rectangle<int> integratedLoudness (976 + 1, 51 + 17, 108, 52);

    // The range box opens its menu under itself (items as high as the box); its first item
    // is "-30 dB".
    const auto rangeBox = at (14 + 154, 544 + 35);
    const auto firstRangeItem = rangeBox + juce::Point<int> (0, 9 + 11);

    struct Case
    {
        const char* name;
        std::vector<juce::Point<int>> clicks;
    };
    const Case cases[] = {
        { "MID", { at (14 + 198 + 16, 544 + 35) } },
        { "SIDE", { at (14 + 232 + 16, 544 + 35) } },
        { "62", { at (14 + 330 + 13, 544 + 35) } },
        { "RESET", { at (14 + 620 + 21, 544 + 35) } },
        { "range box, -30 dB chosen from its menu", { rangeBox, firstRangeItem } },
        { "release knob", { at (14 + 388 + 18, 544 + 15 + 18) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        const auto scaleBeforeClicks = screenPixels (spectrumScale);
        for (auto point : c.clicks)
        {
            input.clickAt (point.x, point.y);
            runMessageLoop (400);
        }
        runMessageLoop (1500); // after RESET, the read-out is back
        if (c.clicks.size() > 1)
            EXPECT_FALSE (screenPixels (spectrumScale) == scaleBeforeClicks) << "the range chosen with the mouse";

        const auto settingsAfterClick = settingsOf (*plugin);
        const auto rangeBefore = screenPixels (rangeArea);
        const auto scaleBefore = screenPixels (spectrumScale);
        const auto loudnessBefore = screenPixels (integratedLoudness);
        window.keys.received.clear();

        // The integrated read-out is watched all along, so that a reset's dip cannot pass unseen.
        int loudnessChanges = 0;
        const auto watchLoudness = [&] (int milliseconds)
        {
            for (int t = 0; t < milliseconds; t += 50)
            {
                runMessageLoop (50);
                loudnessChanges += screenPixels (integratedLoudness) != loudnessBefore ? 1 : 0;
            }
        };

        for (auto key : keysAfterClick)
        {
            input.tapKey (key);
            watchLoudness (150);
        }
        watchLoudness (800);

        const auto settingsAfterKeys = settingsOf (*plugin);
        EXPECT_EQ (settingsAfterKeys.analysisMode, settingsAfterClick.analysisMode);
        EXPECT_EQ (settingsAfterKeys.numBands, settingsAfterClick.numBands);
        EXPECT_TRUE (screenPixels (rangeArea) == rangeBefore) << "the range box changed";
        EXPECT_TRUE (screenPixels (spectrumScale) == scaleBefore) << "the spectrum's scale changed";
        EXPECT_EQ (loudnessChanges, 0) << "the integrated loudness changed";

        juce::StringArray received, pressed;
        for (const auto& key : window.keys.received)
            received.add (key.getTextDescription());
        for (auto code : juceKeyCodes)
            pressed.add (juce::KeyPress (code).getTextDescription());
        EXPECT_EQ (received.joinIntoString (" "), pressed.joinIntoString (" ")) << "the keys that reached the host";
    }

    // The clicks themselves did what they are for.
    const auto settings = settingsOf (*plugin);
    EXPECT_EQ (settings.analysisMode, 3);
    EXPECT_EQ (settings.numBands, 62);
}
