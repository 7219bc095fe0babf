#include "processor/VornAudioProcessor.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, FixedAnswers)
{
    VornAudioProcessor p;
    EXPECT_EQ (p.getName(), "Tavrik VQS");
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
}
