/*
 * Builds bus layouts of one input bus and one output bus for the tests: plain stereo, and a named
 * list of six other pairings.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Bus layouts a host may offer: one bus in and one out.
namespace BusLayouts
{
    // Exactly one bus on each side, so a layout differs from another only by its channel sets.
    inline juce::AudioProcessor::BusesLayout oneBusEachWay (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }

    inline juce::AudioProcessor::BusesLayout stereo()
    {
        return oneBusEachWay (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    }

    struct Named
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
    };

    // Layouts other than stereo in and out that hosts offer an effect.
    inline std::vector<Named> otherThanStereo()
    {
        using Set = juce::AudioChannelSet;
        // Mono and stereo in either direction, mono to mono, 5.1, 7.1, and stereo into 5.1.
        return { { "mono to stereo", oneBusEachWay (Set::mono(), Set::stereo()) },
                 { "stereo to mono", oneBusEachWay (Set::stereo(), Set::mono()) },
                 { "mono to mono", oneBusEachWay (Set::mono(), Set::mono()) },
                 { "5.1", oneBusEachWay (Set::create5point1(), Set::create5point1()) },
                 { "7.1", oneBusEachWay (Set::create7point1(), Set::create7point1()) },
                 { "stereo to 5.1", oneBusEachWay (Set::stereo(), Set::create5point1()) } };
    }
}
