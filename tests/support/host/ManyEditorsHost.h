#pragma once

#include "HostMessageProbe.h"
#include "support/MusicFeeder.h"
#include "Vst3TestHost.h"
#include "WindowPaintCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A host with a session of many instances of the built module, each with its editor open in a
// window of its own, fed music at real-time pace by one audio thread: what a user restoring a
// project with many plug-in windows open puts the host through. Measures how long the host's
// own posted messages wait, how often each editor paints and how busy the message thread is.
class ManyEditorsHost
{
public:
    // The module is the one the build made, unless another bundle is named.
    explicit ManyEditorsHost (int numEditors, juce::File module = Vst3TestHost::moduleFile());
    ~ManyEditorsHost();

    ManyEditorsHost (const ManyEditorsHost&) = delete;
    ManyEditorsHost& operator= (const ManyEditorsHost&) = delete;

    // Every instance loaded and every editor open.
    bool isOpen() const noexcept { return (int) editors.size() == numEditors && numEditors > 0; }

    struct Figures
    {
        double worstWaitMilliseconds = 0.0;     // of the host's messages posted every 50 ms
        int messagesPosted = 0, messagesNeverRun = 0;
        double paintsPerSecondMean = 0.0, paintsPerSecondLeast = 0.0, paintsPerSecondMost = 0.0; // per editor
        bool paintsCounted = false;             // the X server reported the editors' drawing
        double messageThreadCorePercent = 0.0;  // CPU time of the message thread over wall time
        double seconds = 0.0;                   // wall time measured, more than asked when the loop overran
    };

    // Runs the host's message loop for the given time (and for as long as it is kept from
    // returning) while the probe posts its messages.
    Figures run (double seconds);

private:
    void openEditor (int index);

    const int numEditors;
    Vst3TestHost host;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::unique_ptr<MusicFeeder> audio; // one audio thread for all instances
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
    WindowPaintCounter paintCounter;
};
