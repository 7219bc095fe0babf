#include "ManyEditorsHost.h"

#include "support/MusicFeeder.h"
#include "support/ThreadClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
}

ManyEditorsHost::ManyEditorsHost (int n, juce::File module) : numEditors (n), host (module)
{
    std::vector<juce::AudioProcessor*> plugins;
    for (int i = 0; i < numEditors; ++i)
    {
        instances.push_back (host.load (MusicFeeder::sampleRate, MusicFeeder::blockSize));
        if (instances.back() == nullptr)
            return;
        plugins.push_back (instances.back().get());
    }
    audio = std::make_unique<MusicFeeder> (plugins);

    // All windows in one go, as a host restoring a session opens them: every editor's first
    // frames fall due together.
    for (int i = 0; i < numEditors; ++i)
        openEditor (i);
    if (! isOpen())
        return;

    for (auto& editor : editors)
        if (auto* peer = editor->getPeer())
            paintCounter.watch (WindowPaintCounter::innermostWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()));
    paintCounter.start();
}

ManyEditorsHost::~ManyEditorsHost()
{
    audio.reset();
    editors.clear();
    runMessageLoop (50);
    instances.clear();
}

void ManyEditorsHost::openEditor (int index)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instances[(size_t) index]->createEditorIfNeeded());
    if (editor == nullptr)
        return;

    // Side by side where the screen has room (so that the X server reports all of each
    // window's drawing), overlapping where it has not.
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    const int columns = juce::jmax (1, screen.getWidth() / editor->getWidth());
    const int rows = juce::jmax (1, screen.getHeight() / editor->getHeight());
    const int cell = index % (columns * rows), layer = index / (columns * rows);
    editor->setTopLeftPosition ((cell % columns) * editor->getWidth() + 24 * layer,
                                (cell / columns) * editor->getHeight() + 24 * layer);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editors.push_back (std::move (editor));
}

ManyEditorsHost::Figures ManyEditorsHost::run (double seconds)
{
    Figures figures;
    const auto paintsBefore = paintCounter.counts();
    const double cpuBefore = ThreadClock::cpuSeconds();
    const double wallBefore = ThreadClock::wallSeconds();
    {
        HostMessageProbe probe (seconds);

        // A loop kept from returning for long after the time is up is freed by silence: the
        // editors then come to rest and give the loop back. The music resumes afterwards.
        std::atomic<bool> returned { false };
        std::thread watchdog ([&]
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds + 5.0);
            while (! returned && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            if (! returned)
                audio->setSilent (true);
        });
        // A little longer than the probe posts, so that its last message has its turn.
        runMessageLoop ((int) (seconds * 1000.0) + 200);
        returned = true;
        watchdog.join();
        audio->setSilent (false);
        figures.seconds = ThreadClock::wallSeconds() - wallBefore;
        figures.messageThreadCorePercent = 100.0 * (ThreadClock::cpuSeconds() - cpuBefore) / figures.seconds;
        figures.worstWaitMilliseconds = probe.worstWaitMilliseconds();
        figures.messagesPosted = probe.numPosted();
        figures.messagesNeverRun = probe.numPosted() - probe.numRun();
    }

    const auto paintsAfter = paintCounter.counts();
    figures.paintsCounted = paintCounter.isWorking() && ! paintsAfter.empty();
    if (figures.paintsCounted)
    {
        figures.paintsPerSecondLeast = 1.0e9;
        for (size_t i = 0; i < paintsAfter.size(); ++i)
        {
            const double rate = (double) (paintsAfter[i] - paintsBefore[i]) / figures.seconds;
            figures.paintsPerSecondMean += rate / (double) paintsAfter.size();
            figures.paintsPerSecondLeast = juce::jmin (figures.paintsPerSecondLeast, rate);
            figures.paintsPerSecondMost = juce::jmax (figures.paintsPerSecondMost, rate);
        }
    }
    return figures;
}
