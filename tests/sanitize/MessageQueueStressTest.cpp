#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Timers whose callbacks take longer than their period, so that the message thread is
    // always behind and the timer thread keeps finding its last round still queued.
    struct SlowTimer : juce::Timer
    {
        SlowTimer() { startTimer (1); }
        ~SlowTimer() override { stopTimer(); }
        void timerCallback() override { std::this_thread::sleep_for (std::chrono::milliseconds (3)); ++ticks; }
        int ticks = 0;
    };
}

// Messages posted from several threads while overrunning timers keep the message thread busy
// and the loop dispatches them call by call: each runs once, in the order its thread posted
// them, and none is left behind once the timers stop and nothing more is posted. The sanitizer
// builds compile this against the message queue the plug-in ships.
TEST (MessageQueueStress, EveryPostedMessageRunsOnceInOrderUnderOverload)
{
    constexpr int numThreads = 4, perThread = 1500;
    std::vector<std::vector<int>> received (numThreads); // touched on the message thread only
    std::atomic<int> numReceived { 0 };

    auto timers = std::make_unique<std::vector<SlowTimer>> (8);
    std::vector<std::thread> posters;
    for (int t = 0; t < numThreads; ++t)
    {
        posters.emplace_back ([&, t]
        {
            for (int i = 0; i < perThread; ++i)
            {
                juce::MessageManager::callAsync ([&, t, i] { received[(size_t) t].push_back (i); ++numReceived; });
                if (i % 64 == 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }

    auto* mm = juce::MessageManager::getInstance();
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
    while (numReceived < numThreads * perThread / 2 && juce::Time::getMillisecondCounter() < giveUp)
        mm->runDispatchLoopUntil (20);
    int ticks = 0;
    for (auto& timer : *timers)
        ticks += timer.ticks;
    EXPECT_GT (ticks, 0);
    timers.reset();

    for (auto& p : posters)
        p.join();
    while (numReceived < numThreads * perThread && juce::Time::getMillisecondCounter() < giveUp)
        mm->runDispatchLoopUntil (20);

    for (int t = 0; t < numThreads; ++t)
    {
        ASSERT_EQ ((int) received[(size_t) t].size(), perThread) << "thread " << t;
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ (received[(size_t) t][(size_t) i], i) << "thread " << t;
    }
}
