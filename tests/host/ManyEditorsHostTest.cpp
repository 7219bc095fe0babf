#include "support/host/ManyEditorsHost.h"
#include "support/host/ScopedOneCpu.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
    void print (const char* what, const ManyEditorsHost::Figures& f)
    {
        std::printf ("%s: worst wait %.0f ms of %d messages, %.1f s, message thread %.0f %% of a core, "
                     "paints/s per editor %.1f (%.1f to %.1f)\n",
                     what, f.worstWaitMilliseconds, f.messagesPosted, f.seconds, f.messageThreadCorePercent,
                     f.paintsPerSecondMean, f.paintsPerSecondLeast, f.paintsPerSecondMost);
    }

    // Read back from the kernel for every thread there is now, not taken from the request.
    ::testing::AssertionResult everyThreadOnOneCpu (const ScopedOneCpu& oneCpu)
    {
        const auto why = oneCpu.whyNotPinned();
        if (why.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the host is not confined to one CPU, so the case does not test what it says:\n" << why;
    }
}

// A session restored with 32 editors open, all of them drawing music, on a host confined to one
// CPU, so that the editors cannot keep up on any machine: they must drop frames, and the host's
// own messages must still run within a second.
TEST (ManyEditorsInHost, HostMessagesKeepRunningWhenTheEditorsCannotKeepUp)
{
    ScopedOneCpu oneCpu;
    ASSERT_TRUE (everyThreadOnOneCpu (oneCpu));

    ManyEditorsHost host (32);
    ASSERT_TRUE (host.isOpen());

    const auto figures = host.run (8.0);
    print ("32 editors on one CPU", figures);
    EXPECT_TRUE (everyThreadOnOneCpu (oneCpu)) << "with the threads the host started";
    EXPECT_EQ (figures.messagesNeverRun, 0) << "of " << figures.messagesPosted;
    EXPECT_LE (figures.worstWaitMilliseconds, 1000.0);
    EXPECT_LT (figures.seconds, 9.0); // the loop returned when it was asked to
}

// What the host does not change at a load the message thread carries: one editor keeps painting
// at its timers' rate (about 50 frames a second; the bound leaves room for a busy machine).
TEST (ManyEditorsInHost, OneEditorKeepsPaintingAtItsTimerRate)
{
    ManyEditorsHost host (1);
    ASSERT_TRUE (host.isOpen());

    const auto figures = host.run (3.0);
    print ("1 editor", figures);
    EXPECT_EQ (figures.messagesNeverRun, 0);
    ASSERT_TRUE (figures.paintsCounted);
    EXPECT_GE (figures.paintsPerSecondMean, 30.0);
}
