#include "ChildProgram.h"
#include "DesktopProbe.h"
#include "KeyWitness.h"
#include "ScreenGrab.h"
#include "Vst3ComponentState.h"
#include "XErrorRecorder.h"
#include "XTestInput.h"

#include "processor/SavedState.h"
#include "support/PluginStateRoundTrip.h"
#include "support/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <unistd.h>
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

    // A component of the host's that records every key reaching it and takes it.
    class KeyRecorder : public juce::Component
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override
        {
            received.add (key);
            return true;
        }

        juce::Array<juce::KeyPress> received;
    };

    // The host's own pane that holds the keyboard focus.
    class HostKeyTaker : public KeyRecorder
    {
    public:
        HostKeyTaker() { setWantsKeyboardFocus (true); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    };

    // A top-level window of the host's: keys that reach it and no child of it stop here. Like
    // the framework's own top-level windows it takes the keyboard focus itself when it is
    // activated and no child of it had the focus before.
    class HostTopLevel : public KeyRecorder
    {
    public:
        HostTopLevel() { setWantsKeyboardFocus (true); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

        unsigned long windowId() const
        {
            auto* peer = getPeer();
            return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
        }
    };

    // The host's windows around the plug-in's editor, in one of two layouts: the editor in the
    // host's window above the host's own pane (at the screen's origin), or the editor in a
    // floating window of its own and the pane in the host's main window.
    class HostDesktop
    {
    public:
        enum class Layout { embedded, floating };

        HostDesktop (std::unique_ptr<juce::AudioProcessorEditor> e, Layout layout, juce::Point<int> paneWindowPosition = { 1200, 500 })
            : editor (std::move (e))
        {
            if (layout == Layout::embedded)
            {
                mainWindow.addAndMakeVisible (*editor);
                mainWindow.addAndMakeVisible (pane);
                editor->setTopLeftPosition (0, 0);
                pane.setBounds (0, editor->getHeight(), 200, 40);
                mainWindow.setBounds (0, 0, editor->getWidth(), editor->getHeight() + 40);
                editorWindow = &mainWindow;
            }
            else
            {
                floatingWindow.addAndMakeVisible (*editor);
                editor->setTopLeftPosition (0, 0);
                floatingWindow.setBounds (0, 0, editor->getWidth(), editor->getHeight());
                mainWindow.addAndMakeVisible (pane);
                pane.setBounds (0, 0, 300, 80);
                mainWindow.setBounds (juce::Rectangle<int> (300, 80).withPosition (paneWindowPosition));
                editorWindow = &floatingWindow;
            }

            for (auto* window : { &mainWindow, &floatingWindow })
            {
                if (window->getNumChildComponents() == 0)
                    continue;
                window->addToDesktop (0);
                window->setVisible (true);
                window->toFront (true);
            }
        }

        ~HostDesktop()
        {
            editor.reset();
            for (auto* window : { &mainWindow, &floatingWindow })
                window->removeFromDesktop();
        }

        // Where a point of the editor lies on the screen, wherever a window manager put the window.
        juce::Point<int> onScreen (const DesktopProbe& probe, juce::Point<int> editorPoint) const
        {
            int x = 0, y = 0;
            probe.screenPositionOf (editorWindow->windowId(), x, y);
            return juce::Point<int> (x, y) + editor->getPosition() + editorPoint;
        }

        juce::Point<int> paneCentre (const DesktopProbe& probe) const
        {
            int x = 0, y = 0;
            probe.screenPositionOf (mainWindow.windowId(), x, y);
            return juce::Point<int> (x, y) + pane.getBounds().getCentre();
        }

        unsigned long mainWindowId() const { return mainWindow.windowId(); }

        // Every key that reached the host, wherever it landed.
        juce::StringArray keysReceived() const
        {
            juce::StringArray keys;
            for (const auto* recorder : { (const KeyRecorder*) &pane, (const KeyRecorder*) &mainWindow, (const KeyRecorder*) &floatingWindow })
                for (const auto& key : recorder->received)
                    keys.add (key.getTextDescription());
            return keys;
        }

        void forgetKeys()
        {
            for (auto* recorder : { (KeyRecorder*) &pane, (KeyRecorder*) &mainWindow, (KeyRecorder*) &floatingWindow })
                recorder->received.clear();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        HostTopLevel mainWindow, floatingWindow;
        HostKeyTaker pane;

    private:
        HostTopLevel* editorWindow = nullptr;
    };

    // The built module loaded as a host loads it, playing a sine, with its editor in the
    // host's windows.
    struct EditorInHost
    {
        explicit EditorInHost (HostDesktop::Layout layout) : plugin (host.load (48000.0, 480))
        {
            if (plugin == nullptr)
                return;
            audio = std::make_unique<SineThread> (*plugin);
            if (auto* editor = plugin->createEditorIfNeeded())
                desktop = std::make_unique<HostDesktop> (std::unique_ptr<juce::AudioProcessorEditor> (editor), layout);
            runMessageLoop (500);
        }

        Vst3TestHost host;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<SineThread> audio;
        std::unique_ptr<HostDesktop> desktop;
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

    // Points of the editor's controls at the default size: the controls bar lies at (14, 544)
    // and its buttons 26 px below its top. The range box opens its menu under itself (items as
    // high as the box); its first item is "-30 dB".
    const juce::Point<int> midButton (14 + 198 + 16, 544 + 35);
    const juce::Point<int> releaseKnob (14 + 388 + 18, 544 + 15 + 18);
    const juce::Point<int> rangeBox (14 + 154, 544 + 35);
    const juce::Point<int> firstRangeItem = rangeBox + juce::Point<int> (0, 9 + 11);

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

    EditorInHost inHost (HostDesktop::Layout::embedded);
    ASSERT_NE (inHost.desktop, nullptr);
    ASSERT_EQ (inHost.desktop->editor->getWidth(), 1100);
    auto& plugin = inHost.plugin;
    auto& window = *inHost.desktop;
    window.pane.grabKeyboardFocus();
    runMessageLoop (200);
    ASSERT_TRUE (window.pane.hasKeyboardFocus (false));

    // Screen points of the controls (the editor lies at the screen's origin).
    const auto origin = window.editor->getScreenPosition();
    const auto at = [origin] (int x, int y) { return origin + juce::Point<int> (x, y); };
    const juce::Rectangle<int> rangeArea (14 + 120, 544 + 26, 68, 18);
    const juce::Rectangle<int> spectrumScale (14, 273, 30, 243);
    // the integrated loudness: the block under the loudness panel's header
    const juce::Rectangle<int> integratedLoudness (976 + 1, 51 + 17, 108, 52);

    struct Case
    {
        const char* name;
        std::vector<juce::Point<int>> clicks;
    };
    const Case cases[] = {
        { "MID", { origin + midButton } },
        { "SIDE", { at (14 + 232 + 16, 544 + 35) } },
        { "62", { at (14 + 330 + 13, 544 + 35) } },
        { "RESET", { at (14 + 620 + 21, 544 + 35) } },
        { "range box, -30 dB chosen from its menu", { origin + rangeBox, origin + firstRangeItem } },
        { "release knob", { origin + releaseKnob } },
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
        window.pane.received.clear();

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
        for (const auto& key : window.pane.received)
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

namespace
{
    // Runs the host's message loop until the condition holds, for at most the given time.
    bool runMessageLoopUntil (const std::function<bool()>& condition, int milliseconds)
    {
        for (int waited = 0; waited < milliseconds; waited += 20)
        {
            if (condition())
                return true;
            runMessageLoop (20);
        }
        return condition();
    }

    // Where the keyboard is before the pointer comes onto the editor.
    enum class FocusBefore
    {
        inOtherApplication,        // the other application has it
        otherApplicationClosed,    // it had it, and closed before the click
        inHost                     // the host's top-level window has it (its pane was clicked)
    };

    struct DesktopCase
    {
        const char* name;
        FocusBefore focusBefore;
        std::vector<juce::Point<int>> clicks; // editor points; none: the pointer only comes onto the editor
        bool hostGetsTheKey;                  // otherwise the other application does
    };

    const DesktopCase desktopCases[] = {
        { "other application, click on MID", FocusBefore::inOtherApplication, { midButton }, true },
        { "other application, click on the release knob", FocusBefore::inOtherApplication, { releaseKnob }, true },
        { "other application, range chosen from the menu", FocusBefore::inOtherApplication, { rangeBox, firstRangeItem }, true },
        { "other application closed, click on MID", FocusBefore::otherApplicationClosed, { midButton }, true },
        { "other application closed, click on the release knob", FocusBefore::otherApplicationClosed, { releaseKnob }, true },
        { "other application closed, range chosen from the menu", FocusBefore::otherApplicationClosed, { rangeBox, firstRangeItem }, true },
        { "host, pointer over the editor", FocusBefore::inHost, {}, true },
        { "host, click on MID", FocusBefore::inHost, { midButton }, true },
        { "other application, pointer over the editor", FocusBefore::inOtherApplication, {}, false },
    };

    struct DesktopSetting
    {
        bool withWindowManager;
        HostDesktop::Layout layout;
    };

    std::string nameOf (const testing::TestParamInfo<DesktopSetting>& info)
    {
        return std::string (info.param.withWindowManager ? "openbox" : "noWindowManager")
             + (info.param.layout == HostDesktop::Layout::embedded ? "_embedded" : "_floating");
    }
}

// The editor on a desktop with another application beside the host, with a click-to-focus
// window manager and without one: after a click in the editor the keys go where a click on the
// host's own window would have sent them, to the host, never to the other application or
// nowhere; with the host's focus on its window, keys typed over the editor reach the host; the
// pointer merely passing over the editor changes nothing.
class EditorKeyboardOnDesktop : public testing::TestWithParam<DesktopSetting>
{
protected:
    void SetUp() override
    {
        if (! input.isAvailable() || ! probe.isAvailable())
            GTEST_SKIP() << "no X display with the XTest extension";

        if (GetParam().withWindowManager)
        {
            ASSERT_FALSE (probe.hasWindowManager()) << "another window manager runs on the test display";
            windowManager = std::make_unique<ChildProgram> (std::vector<std::string> { "openbox", "--sm-disable" });
            ASSERT_TRUE (windowManager->wasStarted()) << "openbox is not installed (scripts/install-deps.sh installs it)";
            ASSERT_TRUE (runMessageLoopUntil ([this] { return probe.hasWindowManager(); }, 5000)) << "openbox did not start";
        }
    }

    void TearDown() override
    {
        if (windowManager != nullptr)
        {
            windowManager->terminate();
            runMessageLoopUntil ([this] { return ! probe.hasWindowManager(); }, 2000);
        }
    }

    // Puts the keyboard where the case starts from.
    void placeFocus (FocusBefore where, HostDesktop& desktop)
    {
        if (where == FocusBefore::inHost)
        {
            // The host's own pane is clicked, and the host keeps the X focus on its top-level
            // window (the framework itself may put it on a helper window inside).
            const auto pane = desktop.paneCentre (probe);
            input.clickAt (pane.x, pane.y);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return probe.isWithin (probe.focusWindow(), desktop.mainWindowId()); }, 3000))
                << "the host's window did not take the focus";
            probe.giveFocusTo (desktop.mainWindowId());
            runMessageLoop (100);
            return;
        }

        if (! witness.isOpen())
            ASSERT_TRUE (witness.open (1200, 100, 400, 300)) << "the other application did not start";
        input.clickAt (witness.centreX(), witness.centreY());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return probe.focusWindow() == witness.window(); }, 3000))
            << "the other application did not take the focus";

        if (where == FocusBefore::otherApplicationClosed)
        {
            witness.close();
            runMessageLoop (300);
        }
    }

    XTestInput input;
    DesktopProbe probe;
    XErrorRecorder errors; // races of the test's own questions about windows must not end it
    std::unique_ptr<ChildProgram> windowManager;
    KeyWitness witness;
};

TEST_P (EditorKeyboardOnDesktop, KeysGoWhereAClickOnTheHostWouldSendThem)
{
    EditorInHost inHost (GetParam().layout);
    ASSERT_NE (inHost.desktop, nullptr);
    auto& desktop = *inHost.desktop;
    desktop.pane.grabKeyboardFocus();

    for (const auto& c : desktopCases)
    {
        SCOPED_TRACE (c.name);
        placeFocus (c.focusBefore, desktop);
        desktop.forgetKeys();
        witness.forgetKeys();

        // Straight from wherever it was onto the editor, then the clicks.
        const auto first = desktop.onScreen (probe, c.clicks.empty() ? midButton : c.clicks.front());
        input.moveTo (first.x, first.y);
        runMessageLoop (200);
        for (auto point : c.clicks)
        {
            const auto onScreen = desktop.onScreen (probe, point);
            input.clickAt (onScreen.x, onScreen.y);
            runMessageLoop (400);
        }

        input.tapKey (XK_space);
        runMessageLoopUntil ([&] { return ! desktop.keysReceived().isEmpty() || ! witness.keysReceived().isEmpty(); }, 1000);
        runMessageLoop (200);

        const auto space = juce::KeyPress (juce::KeyPress::spaceKey).getTextDescription();
        EXPECT_EQ (desktop.keysReceived().joinIntoString (" "), c.hostGetsTheKey ? space : juce::String())
            << "the keys that reached the host";
        EXPECT_EQ (witness.keysReceived().size(), c.hostGetsTheKey ? 0 : 1) << "the keys that reached the other application";
    }
}

INSTANTIATE_TEST_SUITE_P (Desktops, EditorKeyboardOnDesktop,
                          testing::Values (DesktopSetting { false, HostDesktop::Layout::embedded },
                                           DesktopSetting { false, HostDesktop::Layout::floating },
                                           DesktopSetting { true, HostDesktop::Layout::embedded },
                                           DesktopSetting { true, HostDesktop::Layout::floating }),
                          nameOf);

// An X error of the plug-in's own connection (here: a drag whose source window has gone asks
// the plug-in to read that window's type list) never reaches the process's error handler,
// which in a host is the host toolkit's and may end the host; an error of the host's own
// connection still does.
TEST (EditorXErrorsInHost, OnlyTheHostsOwnErrorsReachTheProcessHandler)
{
    DesktopProbe probe;
    if (! probe.isAvailable())
        GTEST_SKIP() << "no X display";

    EditorInHost inHost (HostDesktop::Layout::embedded);
    ASSERT_NE (inHost.desktop, nullptr);

    const auto pluginWindow = probe.findDescendantWithProperty (inHost.desktop->mainWindowId(), "XdndAware");
    ASSERT_NE (pluginWindow, 0u) << "the plug-in's window inside the host's";

    XErrorRecorder handler;
    const auto goneWindow = probe.makeDestroyedWindow();
    probe.sendDragEnter (pluginWindow, goneWindow);
    runMessageLoop (500);
    EXPECT_EQ (handler.errors().size(), 0u) << "errors of the plug-in's connection reached the process's handler";

    EXPECT_FALSE (probe.windowExists (goneWindow));
    const auto errors = handler.errors();
    ASSERT_EQ (errors.size(), 1u) << "the host's own error";
    EXPECT_EQ (errors[0].display, probe.getDisplay());
}

// Open editors share the X connection of the plug-in's framework: none opens one of its own.
TEST (EditorXConnections, EditorsOpenNoConnectionOfTheirOwn)
{
    DesktopProbe probe;
    if (! probe.isAvailable() || probe.countConnectionsOf (getpid()) < 0)
        GTEST_SKIP() << "no X display with the X-Resource extension";

    Vst3TestHost host;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int i = 0; i < 4; ++i)
    {
        plugins.push_back (host.load (48000.0, 480));
        ASSERT_NE (plugins.back(), nullptr);
    }

    const auto before = probe.countConnectionsOf (getpid());
    std::vector<std::unique_ptr<HostDesktop>> desktops;
    const auto openEditor = [&] (int i)
    {
        desktops.push_back (std::make_unique<HostDesktop> (std::unique_ptr<juce::AudioProcessorEditor> (plugins[(size_t) i]->createEditorIfNeeded()),
                                                           HostDesktop::Layout::floating, juce::Point<int> (1200, 100 + 100 * i)));
        runMessageLoop (300);
    };

    openEditor (0);
    const auto withOneEditor = probe.countConnectionsOf (getpid());
    EXPECT_LE (withOneEditor - before, 1) << "the framework's own connection at most";

    for (int i = 1; i < 4; ++i)
        openEditor (i);
    EXPECT_EQ (probe.countConnectionsOf (getpid()), withOneEditor) << "with four editors open";
}
