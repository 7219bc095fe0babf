#include "LoudnessMeter.h"

void LoudnessMeter::prepare (double) noexcept { reset(); }
void LoudnessMeter::reset() noexcept {}
bool LoudnessMeter::processSample (float, float) noexcept { return false; }
