#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// JUCE's VST3 hosting wraps the module's component state (the plug-in's own block, then the
// framework's private data) in base64 inside its own XML block. These take it out and put it back.
namespace Vst3ComponentState
{
    inline juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock component;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* child = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (child->getAllSubText());
        return component;
    }

    inline juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* child = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (child == nullptr)
            return {};

        child->deleteAllTextElements();
        child->addTextElement (component.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }
}
