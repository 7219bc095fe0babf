#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VornAudioProcessor;

// The plug-in's editor window.
class VornEditor : public juce::AudioProcessorEditor
{
public:
    explicit VornEditor (VornAudioProcessor& processor);
    ~VornEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    VornAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornEditor)
};
