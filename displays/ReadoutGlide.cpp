/*
 * Moves a read-out one tick: a reading at rest re-arms direct following, a rising reading is
 * copied while not gliding, and otherwise the read-out glides by factor.
 */
#include "ReadoutGlide.h"

void ReadoutGlide::advance (float& shown, float reading, float factor) noexcept
{
    if (reading <= restLimit)
    {
        phase = Phase::awaitingRise;
    }
    else if (phase != Phase::gliding && reading >= shown)
    {
        shown = reading;
        phase = Phase::followingRise;
        return;
    }
    else if (phase == Phase::followingRise)
    {
        phase = Phase::gliding; // the reading has stopped rising
    }

    shown += (reading - shown) * factor;
}
