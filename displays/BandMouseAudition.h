#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

// The mouse handling the band displays share: hovering marks the band under the mouse, and
// holding a mouse button (not the right one, which belongs to the editor's slot menu)
// auditions the band nearest to the press until its release or until the mouse leaves.
// The owner forwards its mouse overrides here; the owner is repainted whenever the hovered
// or auditioned band changes. The spectrum, which keeps the hover over its plot itself,
// forwards only the presses in its plot, the releases and the exits.
class BandMouseAudition
{
public:
    // `target` is the processor's audition band; `bandAtX` gives the band nearest to an x.
    BandMouseAudition (juce::Component& owner, std::atomic<int>& target, std::function<int (float)> bandAtX);

    // An audition still held when the owner goes (the editor closed with the button down)
    // ends as a release would.
    ~BandMouseAudition();

    void mouseMove (const juce::MouseEvent& e);
    void mouseExit (const juce::MouseEvent& e);
    void mouseDown (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);

    int getAuditionBand() const noexcept { return auditionBand; }
    int getHoverBand() const noexcept { return hoverBand; }
    float getHoverX() const noexcept { return hoverX; }

private:
    void setAuditionBand (int band);

    juce::Component& owner;
    std::atomic<int>& target;
    std::function<int (float)> bandAtX;
    int auditionBand = -1;
    int hoverBand = -1;
    float hoverX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (BandMouseAudition)
};
