#include "editor/VornEditor.h"
#include "processor/ModuleType.h"
#include "processor/VornAudioProcessor.h"
#include "support/EditorOnScreen.h"
#include "support/EditorTestAccess.h"
#include "support/OffscreenRender.h"
#include "support/ProcessorTestAccess.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
    void runMessageLoop (int milliseconds = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    std::array<int, 6> slotsOf (const VornAudioProcessor& p)
    {
        std::array<int, 6> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = p.slots[i].load();
        return values;
    }

    // The texts drawn by every open popup menu window.
    juce::StringArray openMenuTexts (const juce::Component* except)
    {
        juce::StringArray texts;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != except && window->isVisible())
                for (const auto& t : TextRecorder::record (*window).texts)
                    texts.add (t.text);
        return texts;
    }
}

// A right click on any module, or on a button inside it, opens the menu of the slot it sits in.
TEST (EditorWiring, RightClickOnAModuleOpensItsSlotMenu)
{
    EditorOnScreen screen;
    auto& editor = *screen.editor;
    const auto slotsBefore = slotsOf (screen.processor);

    for (int slot = 0; slot < 6; ++slot)
    {
        const auto* module = editor.componentForModule (screen.processor.slots[(size_t) slot].load());
        ASSERT_NE (module, nullptr);
        // a point inside the module clear of its own buttons, and the first child it has
        std::vector<juce::Point<int>> points { module->getBounds().getCentre().translated (0, module->getHeight() / 4) };
        for (auto* child : module->getChildren())
            if (child->isVisible())
            {
                points.push_back (module->getPosition() + child->getBounds().getCentre());
                break;
            }

        for (auto point : points)
        {
            SCOPED_TRACE ("slot " + juce::String (slot) + " at " + point.toString());
            screen.rightPress (point);
            runMessageLoop();
            const auto texts = openMenuTexts (&editor);
            EXPECT_TRUE (texts.contains ("Slot " + juce::String (slot + 1))) << texts.joinIntoString (", ");
            EXPECT_TRUE (texts.contains ("Multiband Correlator")) << texts.joinIntoString (", ");
            EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
            screen.release (point);
            runMessageLoop();
        }
    }
    EXPECT_EQ (slotsOf (screen.processor), slotsBefore) << "dismissed menus change nothing";
}

// Closing the editor while its slot menu is open takes the menu with it, and no slot changes.
TEST (EditorWiring, SlotMenuGoesWithItsEditor)
{
    EditorOnScreen screen;
    const auto slotsBefore = slotsOf (screen.processor);
    const auto point = screen.editor->componentForModule (ModuleType::spectrum)->getBounds().getCentre();

    screen.rightPress (point);
    runMessageLoop();
    ASSERT_TRUE (openMenuTexts (screen.editor.get()).contains ("Slot 5"));

    screen.release (point);
    screen.editor.reset();
    runMessageLoop (100);
    EXPECT_TRUE (openMenuTexts (nullptr).isEmpty()) << "a menu outlived its editor";
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    runMessageLoop();
    EXPECT_EQ (slotsOf (screen.processor), slotsBefore);
}

// The tab's arrow points down while the controls bar is shown and up while it is hidden.
TEST (EditorWiring, TabArrowPointsTheWayTheBarWillGo)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);

    for (const bool hidden : { false, true, false })
    {
        SCOPED_TRACE (hidden ? "hidden" : "shown");
        EditorTestAccess::setControlsHidden (editor, hidden);
        const auto tab = EditorTestAccess::tab (editor);
        const auto image = OffscreenRender::render (editor);

        // Width of the dark arrow on a row of the tab.
        const auto arrowWidth = [&] (int y)
        {
            int n = 0;
            for (int x = tab.getCentreX() - 8; x <= tab.getCentreX() + 8; ++x)
                n += image.getPixelAt (x, y).getGreen() < 100 ? 1 : 0;
            return n;
        };
        const int cy = tab.getY() + tab.getHeight() / 2;
        const int upper = arrowWidth (cy - 2), lower = arrowWidth (cy + 2);
        EXPECT_GT (upper + lower, 4) << "the arrow is drawn";
        if (hidden)
            EXPECT_GT (lower, upper + 3) << "points up";
        else
            EXPECT_GT (upper, lower + 3) << "points down";
    }
}

// Every tick updates the VU meter and the loudness panel, shown in a slot or not.
TEST (EditorWiring, EachTickUpdatesBothMetersShownOrNot)
{
    for (const bool shown : { true, false })
    {
        SCOPED_TRACE (shown ? "shown" : "in no slot");
        VornAudioProcessor processor;
        if (! shown)
            processor.slots[3] = processor.slots[5] = ModuleType::none;
        VornEditor editor (processor);
        auto& vu = EditorTestAccess::vuMeter (editor);
        auto& loudness = EditorTestAccess::loudnessPanel (editor);
        EXPECT_EQ (vu.isVisible(), shown);
        EXPECT_EQ (loudness.isVisible(), shown);

        LevelReadings level {};
        level.peakL = level.peakR = -10.0f;
        level.rmsL = level.rmsR = -20.0f;
        LoudnessReadings readings {};
        readings.momentary = readings.shortTerm = -16.0f;
        readings.integrated = -14.0f;
        readings.truePeakL = -3.5f;
        readings.truePeakR = -4.5f;
        readings.loudnessRange = 6.0f;
        ProcessorTestAccess::publishReadings (processor, level, readings);

        EditorTestAccess::tick (editor);
        EXPECT_EQ (vu.peakL, -10.0f);
        EXPECT_EQ (loudness.integratedDisplay, -14.0f);
        EXPECT_EQ (loudness.truePeakR, -4.5f);
        EXPECT_EQ (loudness.loudnessRange, 6.0f);
    }
}

// An owner of a look-and-feel member takes it off itself before the member goes: while its
// children are being destroyed (they go before the look-and-feel member) the owner already
// draws with the framework's default again. JUCE's debug builds assert on a look-and-feel
// deleted while a component still uses it; this catches the same fault in every build.
TEST (EditorWiring, LookAndFeelIsTakenOffBeforeItGoes)
{
    struct Watch : juce::ComponentListener
    {
        juce::Component* owner = nullptr;
        int childrenGone = 0, stillInstalled = 0;

        void componentBeingDeleted (juce::Component& child) override
        {
            ++childrenGone;
            if (&owner->getLookAndFeel() != &juce::LookAndFeel::getDefaultLookAndFeel())
                ++stillInstalled;
            child.removeComponentListener (this);
        }

        void watch (juce::Component& c)
        {
            owner = &c;
            for (auto* child : c.getChildren())
                child->addComponentListener (this);
        }
    };

    VornAudioProcessor processor;
    {
        SCOPED_TRACE ("controls bar");
        auto editor = std::make_unique<VornEditor> (processor);
        auto& bar = EditorTestAccess::controlsBar (*editor);
        editor->removeChildComponent (&bar); // on its own, so that it inherits nothing
        Watch watch;
        watch.watch (bar);
        ASSERT_NE (&bar.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
        editor.reset();
        EXPECT_GT (watch.childrenGone, 10);
        EXPECT_EQ (watch.stillInstalled, 0);
    }
    {
        SCOPED_TRACE ("editor");
        auto editor = std::make_unique<VornEditor> (processor);
        Watch watch;
        watch.watch (*editor);
        ASSERT_NE (&editor->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
        editor.reset();
        EXPECT_GT (watch.childrenGone, 5);
        EXPECT_EQ (watch.stillInstalled, 0);
    }
}
