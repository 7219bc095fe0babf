#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ThreadStress, Placeholder) { SUCCEED(); }
