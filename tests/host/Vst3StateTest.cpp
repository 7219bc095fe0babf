/*
 * These tests edit the component part of a VST3 saved state. componentState takes that part out of
 * a whole state, and withComponentState puts a replacement back while keeping the rest. The
 * processor's own SavedState block must lead the component part, so the tests can swap in new
 * settings and keep the module's trailing bytes. One test checks that edited settings survive
 * restore into the same instance and into a fresh one byte for byte. The other checks that a state
 * with a damaged first byte changes nothing.
 */
#include "Vst3ComponentState.h"

#include "processor/SavedState.h"
#include "processor/VornAudioProcessor.h"
#include "support/PluginStateRoundTrip.h"
#include "support/host/Vst3TestHost.h"

#include <gtest/gtest.h>

namespace
{
    // The plug-in's own block, as the processor writes it.
    juce::MemoryBlock processorBlock (const SavedSettings& settings)
    {
        juce::MemoryBlock block;
        SavedState::write (settings, block);
        return block;
    }

    using Vst3ComponentState::componentState;
    using Vst3ComponentState::withComponentState;

    bool startsWith (const juce::MemoryBlock& data, const juce::MemoryBlock& prefix)
    {
        // The size check comes first and && stops there, so memcmp never reads past the end of the
        // data.
        return data.getSize() >= prefix.getSize() && std::memcmp (data.getData(), prefix.getData(), prefix.getSize()) == 0;
    }
}

// Settings that differ from every default go in through the module, come out of it, travel
// into a fresh instance and come out of that one byte for byte the same.
TEST (Vst3State, SaveRestoreInAFreshInstanceIsByteIdentical)
{
    Vst3TestHost host;
    auto first = host.load (48000.0, 512);
    ASSERT_NE (first, nullptr);

    const auto initial = PluginStateRoundTrip::stateOf (*first);
    const auto initialComponent = componentState (initial);
    const auto newProcessor = processorBlock (SavedSettings {});
    // Because the block for default settings is the prefix, the component splits into that block
    // plus a tail of initialComponent size minus newProcessor size bytes.
    ASSERT_TRUE (startsWith (initialComponent, newProcessor)) << "the module's state starts with the processor's block";

    SavedSettings unusual;
    unusual.editorW = 1733;
    unusual.editorH = 911;
    unusual.numBands = 62;
    unusual.analysisMode = 3;
    unusual.transientThr = -24.5f;
    const int slots[6] = { 7, 0, 12, 8, 1, 2 };
    std::copy (std::begin (slots), std::end (slots), unusual.slots);
    const auto unusualBlock = processorBlock (unusual);

    // The unusual block is followed by the module's own tail from the initial state, so only the
    // processor's part changes, even if the unusual block's size differs.
    juce::MemoryBlock component (unusualBlock);
    component.append (static_cast<const char*> (initialComponent.getData()) + newProcessor.getSize(),
                      initialComponent.getSize() - newProcessor.getSize());
    const auto edited = withComponentState (initial, component);
    // An empty result means the component state could not be put back into the whole state.
    ASSERT_FALSE (edited.isEmpty());
    // Restoring into the same instance and reading back yields the state the module actually
    // keeps, which then becomes the reference for the fresh instance.
    const auto saved = PluginStateRoundTrip::restoreAndReadBack (*first, edited);
    EXPECT_TRUE (startsWith (componentState (saved), unusualBlock)) << componentState (saved).toString();

    auto second = host.load (44100.0, 256);
    ASSERT_NE (second, nullptr);
    const auto restored = PluginStateRoundTrip::restoreAndReadBack (*second, saved);
    EXPECT_EQ (restored, saved);
    EXPECT_TRUE (startsWith (componentState (restored), unusualBlock));
}

// A damaged state handed over by the host changes nothing.
TEST (Vst3State, DamagedStateLeavesTheInstanceAsItWas)
{
    Vst3TestHost host;
    auto plugin = host.load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    const auto before = PluginStateRoundTrip::stateOf (*plugin);

    auto component = componentState (before);
    ASSERT_GT (component.getSize(), 20u);
    static_cast<char*> (component.getData())[0] = 'X'; // wrong magic
    const auto damaged = withComponentState (before, component);
    // If the damaged state is refused, reading back after the restore gives exactly the state from
    // before.
    EXPECT_EQ (PluginStateRoundTrip::restoreAndReadBack (*plugin, damaged), before);
}
