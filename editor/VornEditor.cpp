/*
 * Builds the plug-in editor: a top bar, a controls bar at the bottom, and a grid of slots, each of
 * which shows the analysis module named by the processor's slot array. The constructor adds every
 * module hidden. layoutSlots computes all the rectangles from the size, shows the module each slot
 * names, and drops the cached panel picture. A 16 ms timer brings the controls, spectrum and
 * layout back in line with the processor, updates the meters and drives the top bar's clip
 * warning. A popup-menu click on a slot moves a module into it, and a click on the tab hides or
 * shows the controls bar.
 */
#include "VornEditor.h"

#include "HostKeyboardFocus.h"
#include "OpaqueLayer.h"
#include "Palette.h"
#include "processor/DspMath.h"
#include "processor/ModuleType.h"
#include "processor/VornAudioProcessor.h"

namespace
{
    int clampInt (int v, int lo, int hi) { return DspMath::clampTo (v, lo, hi); }
}

VornEditor::VornEditor (VornAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      vectorscope (p),
      oscilloscope (p),
      transient (p),
      loudnessPanel (p),
      vuMeter (p),
      spectrum (p),
      multibandCorr (p),
      panorama (p),
      controlsBar (spectrum, p, vuMeter, oscilloscope, multibandCorr, panorama)
{
    setOpaque (true);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (topBar);
    addAndMakeVisible (controlsBar);

    // Every module starts hidden until layoutSlots shows the ones the slots name; the editor
    // listens to each module and its children so that a right-click over a module reaches
    // mouseDown here.
    for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
    {
        auto* component = componentForModule (module);
        addChildComponent (*component);
        component->addMouseListener (this, true);
    }

    addChildComponent (aboutOverlay);
    topBar.onClick = [this] { toggleAbout(); };
    setInterceptsMouseClicks (true, true);

    // The stored size is clamped into the resize limits; setSize then triggers resized, which
    // stores the clamped size back and lays out the slots.
    setSize (clampInt (audioProcessor.editorW.load(), minWidth, maxWidth),
             clampInt (audioProcessor.editorH.load(), minHeight, maxHeight));
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    // This comes after every addChildComponent call, so each child is covered; a child added later
    // would keep its default focus behaviour.
    HostKeyboardFocus::keepFocusOff (*this); // the keys are the host's
    startTimer (16);
}

// A slot menu still open would call back into a destroyed editor: dismiss it first (its
// callback also checks a safe pointer).
VornEditor::~VornEditor()
{
    // The timer stops first so that no tick can run while members are being torn down, and the
    // look-and-feel is detached before the member it points to is destroyed.
    stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
    setLookAndFeel (nullptr);
}

juce::Component* VornEditor::componentForModule (int module)
{
    // Returns null for none or for any value outside the listed modules, so a caller holding a
    // stored slot value must check the result.
    switch (module)
    {
        case ModuleType::vectorscope:         return &vectorscope;
        case ModuleType::oscilloscope:        return &oscilloscope;
        case ModuleType::transient:           return &transient;
        case ModuleType::loudness:            return &loudnessPanel;
        case ModuleType::vuMeter:             return &vuMeter;
        case ModuleType::spectrum:            return &spectrum;
        case ModuleType::multibandCorrelator: return &multibandCorr;
        case ModuleType::panorama:            return &panorama;
        default:                              return nullptr;
    }
}

int VornEditor::slotAt (juce::Point<int> point) const
{
    // The first slot that contains the point wins; -1 means the point lies in a gap, on a bar or
    // on the tab.
    for (int i = 0; i < numSlots; ++i)
        if (slotBounds[i].contains (point))
            return i;
    return -1;
}

//==============================================================================
void VornEditor::resized()
{
    // The size is stored so that a reopened editor starts at this size.
    audioProcessor.editorW.store (getWidth());
    audioProcessor.editorH.store (getHeight());
    layoutSlots();
}

void VornEditor::layoutSlots()
{
    const int w = getWidth();
    const int h = getHeight();

    // t is the top bar height, c the controls bar height, r the upper row height and d the lower;
    // the upper row is s, a, f - a and q wide with 12 px gaps, the lower row one wide slot and one
    // p wide. At 900 x 600: t 36, r 204, upper widths 174, 228, 344 and 90, lower row at y 266,
    // 779 and 81 wide, 232 high.
    const int t = clampInt (h * 6 / 100, 24, 40);
    const int c = clampInt (h * 10 / 100, 46, 64);
    const int r = clampInt (h * 34 / 100, 140, 300);
    const int q = clampInt (w * 10 / 100, 88, 130);
    const int s = juce::jmin ((w - 28) / 5, r);
    const int f = w - 28 - q - s - 36;
    const int a = juce::jmax (80, (2 * f) / 5);
    // With the controls hidden, b becomes the full height, so the lower row grows and the tab
    // moves to 25 px above the bottom.
    const int b = controlsHidden ? h : h - c - 5;
    const int d = juce::jmax (b - r - t - 63, 40);
    const int p = clampInt (w * 9 / 100, 78, 120);

    slotBounds[0] = { 14, t + 14, s, r };
    slotBounds[1] = { s + 26, t + 14, a, r };
    slotBounds[2] = { s + a + 38, t + 14, f - a, r };
    slotBounds[3] = { w - q - 14, t + 14, q, r };
    slotBounds[4] = { 14, t + r + 26, w - p - 40, d };
    slotBounds[5] = { w - p - 14, t + r + 26, p, d };
    topBarBounds = { 0, 0, w, t };
    controlsToggleBounds = { 14, b - 25, w - 28, 11 };
    controlsBounds = { 14, b - 9, w - 28, c };

    // All modules are hidden first, so a module that no slot names any longer disappears.
    for (int module = ModuleType::vectorscope; module <= ModuleType::panorama; ++module)
        componentForModule (module)->setVisible (false);

    for (int i = 0; i < numSlots; ++i)
    {
        // shownSlots records what was laid out; the timer compares it with the processor to notice
        // slots changed from outside the editor.
        shownSlots[i] = audioProcessor.slots[(size_t) i].load();
        if (auto* component = componentForModule (shownSlots[i]))
        {
            component->setBounds (slotBounds[i]);
            component->setVisible (true);
        }
    }

    topBar.setBounds (topBarBounds);
    controlsBar.setBounds (controlsBounds);
    controlsBar.setVisible (! controlsHidden);
    aboutOverlay.setBounds (getLocalBounds());
    // The frame positions may have changed, so the cached panel is dropped and rendered again on
    // the next paint.
    panel.clear();
}

//==============================================================================
void VornEditor::mouseDown (const juce::MouseEvent& e)
{
    // Events from module components arrive through the mouse listener in their own coordinates, so
    // the position is converted to the editor's coordinates first.
    const auto point = e.getEventRelativeTo (this).getPosition();

    // A popup-menu click opens a slot's menu only over a slot; anywhere else it does nothing, not
    // even toggle the controls.
    if (e.mods.isPopupMenu())
    {
        const int slot = slotAt (point);
        if (slot >= 0)
            showSlotMenu (slot, e.getScreenPosition());
        return;
    }

    if (controlsToggleBounds.contains (point))
    {
        controlsHidden = ! controlsHidden;
        layoutSlots();
        repaint();
    }
}

void VornEditor::addModuleItem (juce::PopupMenu& menu, int module, const char* text, int current)
{
    // Item IDs are module + 1 because a menu result of 0 means dismissed; the slot's current
    // module is ticked.
    menu.addItem (module + 1, text, true, current == module);
}

juce::PopupMenu VornEditor::createSlotMenu (int slot)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addSectionHeader ("Slot " + juce::String (slot + 1));

    const int current = audioProcessor.slots[(size_t) slot].load();
    addModuleItem (menu, ModuleType::vectorscope, "Vectorscope", current);
    addModuleItem (menu, ModuleType::oscilloscope, "Oscilloscope", current);
    addModuleItem (menu, ModuleType::transient, "Transient", current);
    addModuleItem (menu, ModuleType::loudness, "Loudness / LUFS", current);
    addModuleItem (menu, ModuleType::vuMeter, "VU Meter", current);
    addModuleItem (menu, ModuleType::spectrum, "Spectrum", current);
    addModuleItem (menu, ModuleType::multibandCorrelator, "Multiband Correlator", current);
    addModuleItem (menu, ModuleType::panorama, "Panorama", current);
    return menu;
}

void VornEditor::showSlotMenu (int slot, juce::Point<int> screenPoint)
{
    auto menu = createSlotMenu (slot);
    // The result arrives later, when the editor may already be destroyed, so the callback holds a
    // SafePointer and drops the result if the editor is gone.
    juce::Component::SafePointer<VornEditor> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 }),
                        [safeThis, slot] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->onSlotMenuResult (slot, result);
                        });
}

void VornEditor::onSlotMenuResult (int slot, int result)
{
    // A result of 0 (dismissed) or a slot out of range changes nothing.
    if (result <= 0 || slot < 0 || slot >= numSlots)
        return;

    const int module = result - 1;
    // A module lives in only one slot: any other slot holding it is emptied, so choosing a module
    // shown elsewhere moves it here and leaves the old slot empty.
    for (int i = 0; i < numSlots; ++i)
        if (i != slot && audioProcessor.slots[(size_t) i].load() == module)
            audioProcessor.slots[(size_t) i].store (ModuleType::none);

    audioProcessor.slots[(size_t) slot].store (module);
    layoutSlots();
    repaint();
}

void VornEditor::toggleAbout() { aboutOverlay.setVisible (! aboutOverlay.isVisible()); }

//==============================================================================
void VornEditor::timerCallback()
{
    // Syncs once on the first tick, then again whenever the bar or spectrum has drifted from the
    // processor, such as after a host restores a state.
    if (! controlsSynced || ! showsProcessorSettings())
    {
        controlsSynced = true;
        syncFromProcessor();
    }
    // Called on every tick, since the sample rate can change while the editor is open.
    controlsBar.followSampleRate();

    // A relayout happens only when the slots differ from what was laid out, not on every tick.
    if (! showsProcessorSlots())
    {
        layoutSlots();
        repaint();
    }

    vuMeter.update();
    loudnessPanel.update();

    // The glitch title is drawn anew on every paint, so it is repainted on every tick while
    // the warning lasts; the plain title only when the warning ends.
    const bool warning = vuMeter.clipL > 0 || vuMeter.clipR > 0 || spectrum.anyOverLed;
    // When neither the new nor the old warning is set, nothing repaints, so an idle plain title
    // costs nothing per tick.
    if (warning || topBar.clipWarning)
    {
        topBar.clipWarning = warning;
        topBar.repaint();
    }
}

// The controls bar and the spectrum show the processor's band count and analysis mode; a
// state the host restores while the editor is open changes the processor alone.
bool VornEditor::showsProcessorSettings() const
{
    return controlsBar.showsProcessorSettings()
        && spectrum.numBands == audioProcessor.getNumBands()
        && spectrum.analysisMode == audioProcessor.getAnalysisMode();
}

// The modules sit where the processor's slots say; a state the host restores while the editor
// is open changes the slots alone.
bool VornEditor::showsProcessorSlots() const
{
    for (int i = 0; i < numSlots; ++i)
        if (shownSlots[i] != audioProcessor.slots[(size_t) i].load())
            return false;
    return true;
}

// Brings the controls bar and the spectrum in line with the processor without calling any
// processor setter (a setter would clear the band analysis).
void VornEditor::syncFromProcessor()
{
    controlsBar.syncFromProcessor();
    spectrum.setNumBands (audioProcessor.getNumBands());
    spectrum.setAnalysisMode (audioProcessor.getAnalysisMode());
}

//==============================================================================
// The panel changes only with the layout, so it is rendered once per layout (and display
// scale) and copied.
void VornEditor::paint (juce::Graphics& g)
{
    // The lambda paints into whatever context it is given, whether that is the window on a cache
    // miss or the offscreen image.
    panel.paint (g, getWidth(), getHeight(), [this] (juce::Graphics& layer) { paintPanel (layer); });
}

void VornEditor::paintPanel (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    juce::ColourGradient background (juce::Colour (0xFF14211F), 0.0f, 0.0f, juce::Colour (0xFF060F0E), 0.0f, h, false);
    background.addColour (0.5, juce::Colour (0xFF0C1817));
    g.setGradientFill (background);
    g.fillAll();

    g.setColour (Palette::white.withAlpha (0.012f));
    // A faint line is drawn on every second row down the full height.
    for (int y = 0; (float) y < h; y += 2)
        g.drawHorizontalLine (y, 0.0f, w);

    // The radial gradient runs from transparent at the centre to 30 % black at the distance of the
    // top-left corner, so every corner darkens equally.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, w / 2.0f, h / 2.0f,
                                   Palette::black.withAlpha (0.3f), 0.0f, 0.0f, true);
    g.setGradientFill (vignette);
    g.fillAll();

    // Every slot rectangle gets a frame, even one whose slot is empty.
    for (const auto& slot : slotBounds)
        drawPanelFrame (g, slot);

    // With the controls hidden, their frame is skipped along with the bar.
    if (! controlsHidden)
        drawPanelFrame (g, controlsBounds);

    drawControlsTab (g);

    const auto t = (float) topBarBounds.getHeight();
    // The screws sit 7 px in from each side, with the top pair just below the top bar.
    for (auto [x, y] : { std::pair<float, float> { 7.0f, t + 7.0f }, { w - 7.0f, t + 7.0f }, { 7.0f, h - 7.0f }, { w - 7.0f, h - 7.0f } })
        drawScrew (g, x, y, 4.0f);
}

void VornEditor::drawControlsTab (juce::Graphics& g)
{
    const auto r = controlsToggleBounds.toFloat();
    // The rectangle is inset by half a pixel so that the 1 px outline lands on whole pixels, and
    // its size is kept from going negative.
    const auto inner = juce::Rectangle<float> (r.getX() + 0.5f, r.getY() + 0.5f,
                                               juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f));

    g.setGradientFill (juce::ColourGradient (withAlphaByte (Palette::accent, 217), r.getX(), r.getY(),
                                             withAlphaByte (Palette::accent.darker (0.35f), 217), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (inner, 2.0f);
    g.setColour (Palette::accent.brighter (0.3f));
    g.drawRoundedRectangle (inner, 2.0f, 1.0f);

    const auto cx = r.getCentreX();
    const auto cy = r.getCentreY();
    juce::Path arrow;
    // The arrow points up while the controls are hidden and down while they are shown.
    if (controlsHidden)
        arrow.addTriangle (cx - 4.5f, cy + 2.25f, cx + 4.5f, cy + 2.25f, cx, cy - 2.7f);
    else
        arrow.addTriangle (cx - 4.5f, cy - 2.25f, cx + 4.5f, cy - 2.25f, cx, cy + 2.7f);
    g.setColour (withAlphaByte (Palette::black, 199));
    g.fillPath (arrow);
}

void VornEditor::drawPanelFrame (juce::Graphics& g, juce::Rectangle<int> r)
{
    // Skips a rectangle with no area, such as a slot whose computed width comes out zero or
    // negative at an extreme size.
    if (r.getWidth() < 1 || r.getHeight() < 1)
        return;

    const auto f = r.toFloat();
    g.setColour (withAlphaByte (Palette::white, 15));
    // Both outlines lie outside the rectangle, 3 px and 1 px out, so the module drawn inside
    // covers neither of them.
    g.drawRoundedRectangle (f.expanded (3.0f), 4.0f, 1.4f);
    g.setColour (withAlphaByte (Palette::black, 140));
    g.drawRoundedRectangle (f.expanded (1.0f), 3.0f, 1.6f);
}

void VornEditor::drawScrew (juce::Graphics& g, float cx, float cy, float radius)
{
    const juce::Rectangle<float> head (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

    g.setColour (withAlphaByte (Palette::black, 128));
    // The shadow is the head shape shifted 1 px down, drawn under the gradient-filled head.
    g.fillEllipse (head.translated (0.0f, 1.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF24332F), cx, cy - radius,
                                             juce::Colour (0xFF0A1413), cx, cy + radius, false));
    g.fillEllipse (head);
    g.setColour (Palette::outline);
    g.drawEllipse (head, 0.8f);

    const float x0 = cx - 0.55f * radius, y0 = cy - 0.18f * radius;
    const float x1 = cx + 0.55f * radius, y1 = cy + 0.18f * radius;
    g.setColour (withAlphaByte (Palette::black, 153));
    g.drawLine (x0, y0, x1, y1, 1.2f);
    g.setColour (withAlphaByte (Palette::white, 26));
    g.drawLine (x0, y0 + 1.0f, x1, y1 + 1.0f, 0.7f);
}
