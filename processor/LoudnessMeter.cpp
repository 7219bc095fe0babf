#include "LoudnessMeter.h"

void LoudnessMeter::prepare (double) noexcept { loudnessBlockCounter = 0; reset(); }
void LoudnessMeter::reset() noexcept {}
bool LoudnessMeter::processSample (float, float) noexcept
{
    if (++loudnessBlockCounter < loudnessBlockSize)
        return false;
    loudnessBlockCounter = 0;
    return true;
}
