#include "BandAnalyser.h"

void BandAnalyser::design (int bands, double) noexcept { numBands = BandLayout::validBandCount (bands); }
void BandAnalyser::clearStates() noexcept {}
void BandAnalyser::processSample (float, float, int) noexcept {}
void BandAnalyser::publish (BandExchange&, int) const noexcept {}
