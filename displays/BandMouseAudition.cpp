/*
 * Tracks the hovered and the auditioned band of a band display. A press writes the auditioned band
 * into the shared target, and a release or an exit writes -1 into it, meaning nothing is
 * auditioned; each change of either band repaints the owner.
 */
#include "BandMouseAudition.h"

#include <utility>

BandMouseAudition::BandMouseAudition (juce::Component& ownerToRepaint, std::atomic<int>& auditionTarget,
                                      std::function<int (float)> bandNearestX)
    : owner (ownerToRepaint), target (auditionTarget), bandAtX (std::move (bandNearestX))
{
}

BandMouseAudition::~BandMouseAudition()
{
    // Only the band this display set: another display may have taken the audition since.
    int heldBand = auditionBand;
    if (heldBand != -1)
        target.compare_exchange_strong (heldBand, -1);
}

void BandMouseAudition::setAuditionBand (int band)
{
    // The local copy lets mouseUp and the destructor know whether this display holds an audition
    // without reading the shared target.
    auditionBand = band;
    target.store (band);
}

void BandMouseAudition::mouseMove (const juce::MouseEvent& e)
{
    hoverX = (float) e.x;
    const int band = bandAtX (hoverX);
    // Moves within one band repaint nothing.
    if (band != hoverBand)
    {
        hoverBand = band;
        owner.repaint();
    }
}

void BandMouseAudition::mouseExit (const juce::MouseEvent&)
{
    bool changed = false;
    if (auditionBand != -1)
    {
        setAuditionBand (-1);
        changed = true;
    }
    if (hoverBand != -1)
    {
        hoverBand = -1;
        changed = true;
    }
    if (changed)
        owner.repaint();
}

void BandMouseAudition::mouseDown (const juce::MouseEvent& e)
{
    // A right press belongs to the editor's slot menu, which listens to the owner.
    if (e.mods.isPopupMenu())
        return;

    setAuditionBand (bandAtX ((float) e.x));
    owner.repaint();
}

void BandMouseAudition::mouseUp (const juce::MouseEvent& e)
{
    // A release with no audition held, such as after a right press or after the mouse left,
    // changes nothing.
    if (e.mods.isRightButtonDown() || auditionBand == -1)
        return;

    setAuditionBand (-1);
    owner.repaint();
}
