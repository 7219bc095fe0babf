#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Reads a hosted instance's state and hands state back to it, as a host saving and loading a
// session would.
namespace PluginStateRoundTrip
{
    inline juce::MemoryBlock stateOf (juce::AudioProcessor& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    // Restores the state into the instance and returns the state it then reports.
    inline juce::MemoryBlock restoreAndReadBack (juce::AudioProcessor& instance, const juce::MemoryBlock& state)
    {
        instance.setStateInformation (state.getData(), (int) state.getSize());
        return stateOf (instance);
    }
}
