#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built "Tavrik VQS.vst3" bundle through JUCE's own VST3 hosting, as a host would.
class Vst3TestHost
{
public:
    // The bundle (on Windows the module binary) to load: the one the build made, unless told.
    explicit Vst3TestHost (juce::File module = moduleFile()) : modulePath (module.getFullPathName()) {}

    // The bundle folder, from the module binary the build made.
    static juce::File bundle()
    {
        return juce::File (VQS_PLUGIN_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    // What a host hands JUCE's VST3 hosting: the bundle folder, except on Windows, where
    // JUCE 7 loads the module binary inside the bundle by its own path.
    static juce::File moduleFile()
    {
       #if JUCE_WINDOWS
        return juce::File (VQS_PLUGIN_BINARY);
       #else
        return bundle();
       #endif
    }

    // The class descriptions the module's factory reports.
    juce::OwnedArray<juce::PluginDescription> describe()
    {
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, modulePath);
        return descriptions;
    }

    // A new instance, prepared for the rate and block size; null when loading failed.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        auto descriptions = describe();
        if (descriptions.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
        if (instance != nullptr)
        {
            instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
        }
        return instance;
    }

private:
    juce::String modulePath;
    juce::VST3PluginFormat format;
};
