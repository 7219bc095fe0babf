#include "SavedState.h"

void SavedState::write (const SavedSettings&, juce::MemoryBlock& destination) { destination.reset(); }
bool SavedState::read (const void*, int, SavedSettings&) { return false; }
