#include "OutputStage.h"

void OutputStage::prepare (double) noexcept {}
void OutputStage::process (float*, float*, int, int, bool, int) noexcept {}
