/*
 * Tests the editor shell against worked numbers. It covers where the six slots, the top bar, the
 * tab and the controls bar lie, and how the stored window size is clamped. It also covers how
 * points map to slots, how a slot assignment is read and changed through the slot menu, and how
 * the tab, the clip warning, the about overlay, painting and keyboard focus behave. Each test
 * builds its own processor and sets fields such as editorW, editorH or slots before constructing
 * VornEditor, because the editor reads them when it is built. The timer is not left to fire on its
 * own: EditorTestAccess::tick stands in for it, so every state change reaches the editor at a
 * chosen point.
 */
#include "editor/VornEditor.h"
#include "processor/ModuleType.h"
#include "processor/VornAudioProcessor.h"
#include "support/EditorTestAccess.h"
#include "support/PluginStateRoundTrip.h"
#include "support/ProcessorDriver.h"
#include "support/ProcessorTestAccess.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
    using Rect = juce::Rectangle<int>;

    // Expected rectangles for one window size, with the controls bar shown or hidden. The six
    // slots are listed in slot order: four in the top row, then the wide lower slot and the narrow
    // one beside it.
    struct LayoutCase
    {
        int w, h;
        bool hidden;
        Rect slots[6];
        Rect topBar, tab, controls;
    };

    // At 1100 x 620 the numbers add up as follows. Margins are 14 px and gaps 12 px, so slot 1
    // starts at 14 + 210 + 12 = 236, and row two at 51 + 210 + 12 = 273. The tab then sits at 273
    // + 243 + 12 = 528 and is 11 px tall. The controls start at 544 and end at 606, leaving the 14
    // px margin. Hiding the bar grows the lower row by 67 px, to 310, and moves the tab and
    // controls down by the same 67.
    const LayoutCase layoutCases[] = {
        { 1100, 620, false,
          { { 14, 51, 210, 210 }, { 236, 51, 286, 210 }, { 534, 51, 430, 210 }, { 976, 51, 110, 210 }, { 14, 273, 961, 243 }, { 987, 273, 99, 243 } },
          { 0, 0, 1100, 37 }, { 14, 528, 1072, 11 }, { 14, 544, 1072, 62 } },
        { 1100, 620, true,
          { { 14, 51, 210, 210 }, { 236, 51, 286, 210 }, { 534, 51, 430, 210 }, { 976, 51, 110, 210 }, { 14, 273, 961, 310 }, { 987, 273, 99, 310 } },
          { 0, 0, 1100, 37 }, { 14, 595, 1072, 11 }, { 14, 611, 1072, 62 } },
        { 600, 400, false,
          { { 14, 38, 114, 140 }, { 140, 38, 133, 140 }, { 285, 38, 201, 140 }, { 498, 38, 88, 140 }, { 14, 190, 482, 122 }, { 508, 190, 78, 122 } },
          { 0, 0, 600, 24 }, { 14, 324, 572, 11 }, { 14, 340, 572, 46 } },
        { 2400, 1400, false,
          { { 14, 54, 300, 300 }, { 326, 54, 762, 300 }, { 1100, 54, 1144, 300 }, { 2256, 54, 130, 300 }, { 14, 366, 2240, 928 }, { 2266, 366, 120, 928 } },
          { 0, 0, 2400, 40 }, { 14, 1306, 2372, 11 }, { 14, 1322, 2372, 64 } },
    };

}

TEST (EditorShell, LayoutOfTheWorkedExamples)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + (c.hidden ? " bar hidden" : ""));
        VornAudioProcessor processor;
        processor.editorW = c.w;
        processor.editorH = c.h;
        VornEditor editor (processor);
        // The hidden state is applied after construction, so the expected rectangles also check
        // that the layout is redone when it changes.
        EditorTestAccess::setControlsHidden (editor, c.hidden);

        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (EditorTestAccess::slot (editor, i), c.slots[i]) << "slot " << i;
        EXPECT_EQ (EditorTestAccess::topBar (editor).getBounds(), c.topBar);
        EXPECT_EQ (EditorTestAccess::tab (editor), c.tab);
        EXPECT_EQ (EditorTestAccess::controls (editor), c.controls);
        EXPECT_EQ (EditorTestAccess::controlsBar (editor).getBounds(), c.controls);
        EXPECT_EQ (EditorTestAccess::controlsBar (editor).isVisible(), ! c.hidden);
        EXPECT_EQ (EditorTestAccess::about (editor).getBounds(), Rect (0, 0, c.w, c.h));

        // the default assignment: vectorscope, oscilloscope, panorama, loudness, spectrum, VU
        const int modules[] = { 1, 2, 8, 4, 6, 5 };
        // The module numbers match the menu order checked further down: 1 Vectorscope, 2
        // Oscilloscope, 4 Loudness, 5 VU Meter, 6 Spectrum and 8 Panorama. Each one must sit
        // exactly in its slot's rectangle.
        for (int i = 0; i < 6; ++i)
        {
            auto* component = editor.componentForModule (modules[i]);
            EXPECT_TRUE (component->isVisible());
            EXPECT_EQ (component->getBounds(), c.slots[i]);
        }
        // Transient (3) is in no default slot, so its component must be hidden.
        EXPECT_FALSE (editor.componentForModule (ModuleType::transient)->isVisible());
    }
}

// Width 5000 is cut to the maximum 2400 and height 300 is raised to the minimum 400. The clamped
// values go back into the processor, and a later setSize is written back as well, so the stored
// size follows resizes.
TEST (EditorShell, StoredSizeIsClampedAndWrittenBack)
{
    VornAudioProcessor processor;
    processor.editorW = 5000;
    processor.editorH = 300;
    VornEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 2400);
    EXPECT_EQ (editor.getHeight(), 400);
    EXPECT_EQ (processor.editorW.load(), 2400);
    EXPECT_EQ (processor.editorH.load(), 400);

    editor.setSize (900, 500);
    EXPECT_EQ (processor.editorW.load(), 900);
    EXPECT_EQ (processor.editorH.load(), 500);

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1400);
}

// At the default 1100 x 620, slot 0 covers x 14..223 and y 51..260, so (223, 260) is its last
// pixel. x 224 and 230 fall in the 12 px gap and x 236 starts slot 1. y 265 lies between the rows
// (261..272) and y 533 is on the tab. x 980 is between slot 4 (ending at 975) and slot 5 (starting
// at 987). Slot 5 ends at y 515, so 516 misses, and y 40 is below the 37 px top bar but above the
// slots at 51.
TEST (EditorShell, SlotAtGapsMarginsAndTab)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);
    struct Case { juce::Point<int> p; int slot; };
    for (auto c : { Case { { 14, 51 }, 0 }, Case { { 223, 260 }, 0 }, Case { { 224, 100 }, -1 }, Case { { 230, 100 }, -1 },
                    Case { { 236, 100 }, 1 }, Case { { 5, 100 }, -1 }, Case { { 500, 265 }, -1 }, Case { { 500, 533 }, -1 },
                    Case { { 980, 300 }, -1 }, Case { { 1000, 515 }, 5 }, Case { { 1000, 516 }, -1 }, Case { { 500, 40 }, -1 } })
        EXPECT_EQ (editor.slotAt (c.p), c.slot) << c.p.toString();
}

// Slots 0 and 1 both hold Spectrum (6), slot 2 holds 0, slots 3 and 4 hold 9 and -1 (outside
// 1..8), and slot 5 holds VU Meter (5). Only two components end up visible, and Spectrum sits in
// slot 1, the later of its two slots.
TEST (EditorShell, OutOfRangeAndDuplicateSlots)
{
    VornAudioProcessor processor;
    const int values[] = { 6, 6, 0, 9, -1, 5 };
    for (int i = 0; i < 6; ++i)
        processor.slots[(size_t) i] = values[i];
    VornEditor editor (processor);

    int visible = 0;
    for (int module = 1; module <= 8; ++module)
        visible += editor.componentForModule (module)->isVisible() ? 1 : 0;
    EXPECT_EQ (visible, 2);
    EXPECT_EQ (editor.componentForModule (ModuleType::spectrum)->getBounds(), EditorTestAccess::slot (editor, 1));
    EXPECT_EQ (editor.componentForModule (ModuleType::vuMeter)->getBounds(), EditorTestAccess::slot (editor, 5));
    // Any number outside 1..8, including 0, gives no component.
    EXPECT_EQ (editor.componentForModule (0), nullptr);
    EXPECT_EQ (editor.componentForModule (9), nullptr);
    EXPECT_EQ (editor.componentForModule (-1), nullptr);

    // Both menus tick Spectrum, so a menu reflects the stored slot value even though the component
    // can stand in only one of the two slots.
    for (int slot : { 0, 1 })
    {
        auto menu = editor.createSlotMenu (slot);
        juce::PopupMenu::MenuItemIterator it (menu);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().text, "Slot " + juce::String (slot + 1));
        EXPECT_TRUE (it.getItem().isSectionHeader);
        juce::StringArray ticked;
        while (it.next())
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        EXPECT_EQ (ticked, juce::StringArray ("Spectrum"));
    }
}

// Slot 4 holds Spectrum by default. Its menu is a section header followed by all eight modules,
// each enabled, with item ID module + 1, so result 0 stays free to mean a dismissal.
TEST (EditorShell, SlotMenuListsTheModulesAndMovesOne)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);

    auto menu = editor.createSlotMenu (4);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Slot 5");
    const char* names[] = { "Vectorscope", "Oscilloscope", "Transient", "Loudness / LUFS", "VU Meter", "Spectrum",
                            "Multiband Correlator", "Panorama" };
    for (int module = 1; module <= 8; ++module)
    {
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().itemID, module + 1);
        EXPECT_EQ (it.getItem().text, names[module - 1]);
        EXPECT_TRUE (it.getItem().isEnabled);
        EXPECT_EQ (it.getItem().isTicked, module == ModuleType::spectrum);
    }
    EXPECT_FALSE (it.next());

    // The dismissal (0) and the re-choice of the module already shown in slot 4 must both leave
    // the other slots alone.
    editor.onSlotMenuResult (4, 0); // dismissed
    editor.onSlotMenuResult (4, ModuleType::spectrum + 1);
    EXPECT_EQ (processor.slots[4].load(), ModuleType::spectrum);
    EXPECT_EQ (processor.slots[1].load(), ModuleType::oscilloscope);

    // Oscilloscope is taken from slot 1 into slot 4: slot 1 becomes none, and Spectrum, which slot
    // 4 held, is hidden rather than moved.
    editor.onSlotMenuResult (4, ModuleType::oscilloscope + 1);
    EXPECT_EQ (processor.slots[4].load(), ModuleType::oscilloscope);
    EXPECT_EQ (processor.slots[1].load(), ModuleType::none);
    EXPECT_FALSE (editor.componentForModule (ModuleType::spectrum)->isVisible());
    EXPECT_EQ (editor.componentForModule (ModuleType::oscilloscope)->getBounds(), EditorTestAccess::slot (editor, 4));
}

// The tab spans y 528..538 at the default size. A right click on it changes nothing. A left click
// hides the bar, growing slot 4 to 310 and moving the tab to y 595, so the next click at y 600
// lands on the moved tab and shows the bar again.
TEST (EditorShell, TabTogglesTheControlsBarAndClicksElsewhereDoNothing)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);

    editor.mouseDown (SyntheticMouse::eventAt (editor, 500.0f, 533.0f, SyntheticMouse::rightButton())); // right click on the tab
    EXPECT_TRUE (EditorTestAccess::controlsBar (editor).isVisible());

    editor.mouseDown (SyntheticMouse::eventAt (editor, 500.0f, 533.0f, SyntheticMouse::leftButton()));
    EXPECT_FALSE (EditorTestAccess::controlsBar (editor).isVisible());
    EXPECT_EQ (EditorTestAccess::slot (editor, 4).getHeight(), 310);
    EXPECT_EQ (EditorTestAccess::tab (editor).getY(), 595);

    editor.mouseDown (SyntheticMouse::eventAt (editor, 500.0f, 600.0f, SyntheticMouse::leftButton()));
    EXPECT_TRUE (EditorTestAccess::controlsBar (editor).isVisible());
    EXPECT_EQ (EditorTestAccess::slot (editor, 4).getHeight(), 243);

    editor.mouseDown (SyntheticMouse::eventAt (editor, 100.0f, 100.0f, SyntheticMouse::leftButton())); // inside slot 0
    EXPECT_TRUE (EditorTestAccess::controlsBar (editor).isVisible());
}

namespace
{
    // Searches direct children only and returns the first button whose text matches, or nullptr if
    // none does.
    juce::Button* buttonNamed (ControlsBarVorn& bar, const juce::String& text)
    {
        for (auto* child : bar.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }

    // Builds the state on a separate processor, so loading it into the processor under test runs
    // none of that processor's setters.
    juce::MemoryBlock stateWith (int numBands, int analysisMode)
    {
        VornAudioProcessor source;
        source.setNumBands (numBands);
        source.setAnalysisMode (analysisMode);
        return PluginStateRoundTrip::stateOf (source);
    }

    // Gives the index of the highest level among the first numBands levels; on a tie,
    // std::max_element returns the first.
    int loudestBand (const SpectrumDisplayVorn& spectrum)
    {
        return (int) (std::max_element (spectrum.levels, spectrum.levels + spectrum.numBands) - spectrum.levels);
    }
}

// A restored state reaches the controls bar and the spectrum at the first tick, without any
// processor setter running (a setter would clear the published band levels).
TEST (EditorShell, FirstTickSyncsFromTheProcessor)
{
    // The band count and mode are set before the editor exists; the marker of -7 is published
    // after, straight into the band exchange. If the first tick ran a setter, the published levels
    // would be cleared and levels[0] would no longer read -7.
    VornAudioProcessor processor;
    processor.setNumBands (62);
    processor.setAnalysisMode (3);
    VornEditor editor (processor);

    float marker[62];
    std::fill (std::begin (marker), std::end (marker), -7.0f);
    processor.getBandExchange().publishLevels (marker, marker, 62);

    auto& spectrum = EditorTestAccess::spectrum (editor);
    EditorTestAccess::tick (editor);
    EXPECT_EQ (spectrum.numBands, 62);
    EXPECT_EQ (spectrum.analysisMode, 3);

    auto& bar = EditorTestAccess::controlsBar (editor);
    EXPECT_TRUE (buttonNamed (bar, "62")->getToggleState());
    EXPECT_FALSE (buttonNamed (bar, "31")->getToggleState());
    // With analysis mode 3, both MID and SIDE are toggled on; the test further down shows mode 2
    // toggles SIDE alone.
    EXPECT_TRUE (buttonNamed (bar, "MID")->getToggleState());
    EXPECT_TRUE (buttonNamed (bar, "SIDE")->getToggleState());

    float levels[62];
    processor.getBandLevels (levels, 62);
    EXPECT_EQ (levels[0], -7.0f) << "no processor setter ran";
}

// A host restoring a state while the editor is open changes the processor alone; the next
// tick brings the controls bar and the spectrum along, again without a processor setter.
TEST (EditorShell, StateRestoredWhileOpenReachesTheControlsAndTheSpectrum)
{
    // Blocks are 480 samples at 48 kHz. After the restore, 4800 samples (100 ms) run before the
    // setter count is taken, so the baseline already includes whatever the audio side does on its
    // own.
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    VornEditor editor (processor);
    auto& spectrum = EditorTestAccess::spectrum (editor);
    auto& bar = EditorTestAccess::controlsBar (editor);
    EditorTestAccess::tick (editor);
    ASSERT_EQ (spectrum.numBands, 31);

    const auto restored = stateWith (62, 3);
    processor.setStateInformation (restored.getData(), (int) restored.getSize());
    ProcessorDriver driver { processor, 480 };
    const auto tone = [] (long long n, float& l, float& r)
    {
        l = r = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * (double) n / 48000.0);
    };
    driver.run (4800, tone);
    const auto setterCalls = ProcessorTestAccess::bandSetterCalls (processor);

    // Thirty rounds of 800 samples, each followed by the editor tick and then the spectrum's
    // timer. The editor tick is what re-syncs the spectrum's band count before the spectrum reads
    // the levels.
    for (int i = 0; i < 30; ++i)
    {
        driver.run (800, tone);
        EditorTestAccess::tick (editor);
        spectrum.timerCallback();
    }

    EXPECT_EQ (ProcessorTestAccess::bandSetterCalls (processor), setterCalls) << "the re-sync calls no processor setter";
    EXPECT_EQ (spectrum.numBands, 62);
    EXPECT_EQ (spectrum.analysisMode, 3);
    // The tone is 100 Hz, so once the spectrum uses the restored 62 bands, its loudest band must
    // be the one labelled "100".
    EXPECT_STREQ (SpectrumDisplayVorn::bandLabelsFor (62)[loudestBand (spectrum)], "100");
    EXPECT_TRUE (buttonNamed (bar, "62")->getToggleState());
    EXPECT_FALSE (buttonNamed (bar, "31")->getToggleState());
    EXPECT_TRUE (buttonNamed (bar, "MID")->getToggleState());
    EXPECT_TRUE (buttonNamed (bar, "SIDE")->getToggleState());

    // and back: 15 bands, SIDE alone
    const auto back = stateWith (15, 2);
    // This second restore gets a single tick and no audio: the controls and band count follow the
    // processor's stored values, not the published levels.
    processor.setStateInformation (back.getData(), (int) back.getSize());
    EditorTestAccess::tick (editor);
    EXPECT_EQ (spectrum.numBands, 15);
    EXPECT_EQ (spectrum.analysisMode, 2);
    EXPECT_TRUE (buttonNamed (bar, "15")->getToggleState());
    EXPECT_FALSE (buttonNamed (bar, "62")->getToggleState());
    EXPECT_FALSE (buttonNamed (bar, "MID")->getToggleState());
    EXPECT_TRUE (buttonNamed (bar, "SIDE")->getToggleState());
}

// A state restored while the editor is open with another slot assignment: the next tick lays
// the modules out as opening the editor would, so each slot shows the module its menu ticks.
TEST (EditorShell, StateRestoredWhileOpenReachesTheSlots)
{
    // One tick before the restore, so the editor has already laid out the default assignment that
    // the restore must replace.
    VornAudioProcessor processor;
    VornEditor editor (processor);
    EditorTestAccess::tick (editor);

    VornAudioProcessor source;
    const int restoredSlots[] = { ModuleType::spectrum, ModuleType::transient, ModuleType::vectorscope,
                                  ModuleType::multibandCorrelator, ModuleType::oscilloscope, ModuleType::vuMeter };
    for (int i = 0; i < 6; ++i)
        source.slots[(size_t) i] = restoredSlots[i];
    const auto restored = PluginStateRoundTrip::stateOf (source);
    processor.setStateInformation (restored.getData(), (int) restored.getSize());
    EditorTestAccess::tick (editor);

    for (int slot = 0; slot < 6; ++slot)
    {
        SCOPED_TRACE (slot);
        auto menu = editor.createSlotMenu (slot);
        juce::PopupMenu::MenuItemIterator it (menu);
        int tickedModule = -1;
        while (it.next())
            if (it.getItem().isTicked)
                tickedModule = it.getItem().itemID - 1;
        ASSERT_EQ (tickedModule, restoredSlots[slot]);

        const auto* shown = editor.componentForModule (tickedModule);
        EXPECT_TRUE (shown->isVisible());
        EXPECT_EQ (shown->getBounds(), EditorTestAccess::slot (editor, slot));
    }

    // Loudness and Panorama are in none of the restored slots, so the re-layout must hide them,
    // not leave them where the default put them.
    for (const int unnamed : { ModuleType::loudness, ModuleType::panorama })
        EXPECT_FALSE (editor.componentForModule (unnamed)->isVisible()) << unnamed;
}

TEST (EditorShell, ClipWarningFollowsTheVuMeterAndTheSpectrum)
{
    VornAudioProcessor processor;
    // Slot 5 normally shows the VU meter. Clearing it shows that the meter still keeps its clip
    // state and drives the warning when no slot shows it.
    processor.slots[5] = 0; // the VU meter is shown nowhere, and still drives the warning
    VornEditor editor (processor);
    auto& topBar = EditorTestAccess::topBar (editor);
    auto& vu = EditorTestAccess::vuMeter (editor);

    EditorTestAccess::tick (editor);
    EXPECT_FALSE (topBar.clipWarning);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    buffer.clear();
    // A single full-scale sample in the left channel is enough to set clipL.
    buffer.setSample (0, 5, 1.0f);
    processor.processBlock (buffer, midi);
    EditorTestAccess::tick (editor);
    EXPECT_GT (vu.clipL, 0);
    EXPECT_TRUE (topBar.clipWarning);

    buffer.clear();
    processor.processBlock (buffer, midi); // the next publication has no peak in it
    // The silent block alone does not clear the warning: the meter's held clip state has to be
    // reset before the next tick shows the warning off.
    vu.reset();
    EditorTestAccess::tick (editor);
    EXPECT_FALSE (topBar.clipWarning);

    // A spectrum band over -0.3 dB lights its over indicator, and with it the warning, until the
    // indicator goes out 55 ticks after the band dropped.
    auto& spectrum = EditorTestAccess::spectrum (editor);
    const auto spectrumTicks = [&spectrum, &processor] (float level, int ticks)
    {
        float levels[62];
        std::fill (std::begin (levels), std::end (levels), -120.0f);
        levels[7] = level;
        processor.getBandExchange().publishLevels (levels, levels, 62);
        for (int i = 0; i < ticks; ++i)
            spectrum.timerCallback();
    };
    // Band 7 at 0 dB is over the -0.3 dB threshold. With clipL back at 0, the warning seen next
    // can only come from the spectrum.
    spectrumTicks (0.0f, 3);
    EditorTestAccess::tick (editor);
    EXPECT_EQ (vu.clipL, 0);
    EXPECT_TRUE (topBar.clipWarning);

    // Sixty ticks at -120 dB run past the 55-tick hold of the over indicator, so the warning has
    // to go out.
    spectrumTicks (-120.0f, 60);
    EditorTestAccess::tick (editor);
    EXPECT_FALSE (topBar.clipWarning);
}

TEST (EditorShell, TopBarClickShowsTheAboutOverlay)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);
    auto& about = EditorTestAccess::about (editor);
    EXPECT_FALSE (about.isVisible());
    // The top bar's onClick is the only route checked for opening the overlay; toggleAbout then
    // closes it again.
    ASSERT_TRUE (EditorTestAccess::topBar (editor).onClick != nullptr);
    EditorTestAccess::topBar (editor).onClick();
    EXPECT_TRUE (about.isVisible());
    editor.toggleAbout();
    EXPECT_FALSE (about.isVisible());
}

// At every size the panel covers the whole window, a frame rings every slot and the controls
// bar, and the four screws sit in the corners below the top bar.
TEST (EditorShell, PaintsEverySizeWithoutTrouble)
{
    // One processor serves all three sizes. Each pass writes the size and empties slot 2 before
    // building a fresh editor, which reads them when constructed.
    VornAudioProcessor processor;
    const auto sum = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    for (auto size : { juce::Point<int> { 600, 400 }, { 1100, 620 }, { 2400, 1400 } })
    {
        SCOPED_TRACE (size.toString());
        processor.editorW = size.x;
        processor.editorH = size.y;
        processor.slots[2] = ModuleType::none; // an empty slot is framed as well
        VornEditor editor (processor);
        juce::Image image (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }

        int transparent = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                transparent += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
        // Every pixel must be fully opaque, so the panel covers the window, including the empty
        // slot.
        EXPECT_EQ (transparent, 0);

        // Left edge of each frame: a light ring 3 px out, a dark ring 1 px out, against the
        // panel 6 px out.
        std::vector<Rect> framed { EditorTestAccess::controls (editor) };
        for (int i = 0; i < 6; ++i)
            framed.push_back (EditorTestAccess::slot (editor, i));
        for (const auto& r : framed)
        {
            const int y = r.getCentreY();
            const int panel = sum (image.getPixelAt (r.getX() - 6, y));
            // Colours are compared by their summed RGB. The dark ring must be more than 10 below
            // the panel 6 px out, and the light ring more than 4 above it.
            EXPECT_LT (sum (image.getPixelAt (r.getX() - 1, y)), panel - 10) << "dark ring of " << r.toString();
            EXPECT_GT (sum (image.getPixelAt (r.getX() - 3, y)), panel + 4) << "light ring of " << r.toString();
        }

        // Each screw's head is lighter than the panel beside it.
        const int t = EditorTestAccess::topBar (editor).getHeight();
        // Screw centres sit 7 px in from the side edges. The top pair is 7 px below the top bar
        // and the bottom pair 7 px above the bottom edge. Each is sampled 2 px above its centre
        // and compared with the panel 7 px further inward.
        for (auto [cx, cy, inward] : { std::tuple { 7, t + 7, 7 }, { size.x - 7, t + 7, -7 }, { 7, size.y - 7, 7 }, { size.x - 7, size.y - 7, -7 } })
            EXPECT_GT (sum (image.getPixelAt (cx, cy - 2)), sum (image.getPixelAt (cx + inward, cy - 2)) + 20) << cx << ", " << cy;
    }
}

// The editor's tick keeps the window read-out on the processor's current sample rate.
TEST (EditorShell, TickFollowsASampleRateChange)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    VornEditor editor (processor);
    // Takes the first direct child label of the controls bar whose text ends in " ms"; it gives an
    // empty string if there is none.
    auto windowReadout = [&editor]
    {
        for (auto* child : EditorTestAccess::controlsBar (editor).getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().endsWith (" ms"))
                return label->getText();
        return juce::String();
    };
    // At 48 kHz the read-out shows 10.7 ms. After the rate doubles to 96 kHz it shows 5.3 ms, half
    // as long, but only once a tick has run.
    EXPECT_EQ (windowReadout(), "10.7 ms");

    processor.prepareToPlay (96000.0, 480);
    EditorTestAccess::tick (editor);
    EXPECT_EQ (windowReadout(), "5.3 ms");
}

// The keyboard is the host's: no button, combo box, knob or display of the editor, including
// the modules' own buttons and the about overlay's link, takes the focus, by a click or
// otherwise, so no key can work a control.
TEST (EditorShell, NoComponentTakesTheKeyboardFocus)
{
    VornAudioProcessor processor;
    VornEditor editor (processor);

    std::vector<juce::Component*> focusable;
    // Walks every descendant recursively, not only direct children, so buttons inside the modules
    // and the about overlay are checked too. A component counts if it wants the focus or grabs it
    // on a click.
    const std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (c.getWantsKeyboardFocus() || c.getMouseClickGrabsKeyboardFocus())
            focusable.push_back (&c);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (editor);

    juce::StringArray names;
    // Unnamed components are reported by their type name, so a failure still says which components
    // took the focus.
    for (auto* c : focusable)
        names.add (c->getName().isNotEmpty() ? c->getName() : juce::String (typeid (*c).name()));
    EXPECT_TRUE (focusable.empty()) << names.joinIntoString (", ");
}
