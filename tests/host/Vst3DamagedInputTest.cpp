#include "RawVst3Component.h"
#include "Vst3ComponentState.h"

#include "support/PluginStateRoundTrip.h"
#include "support/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cstdint>

// What a host hands the module when a project file is damaged or when it breaks the processing
// contract. Run in the AddressSanitizer build too, where a read or write outside a block fails.

namespace
{
    constexpr size_t privateDataMarkerSize = 15; // "JUCEPrivateData", last in the component state

    // The plug-in's own block at the start of the component state: magic, 32-bit text length,
    // the text and a zero byte.
    size_t pluginBlockSize (const juce::MemoryBlock& component)
    {
        if (component.getSize() < 8)
            return 0;
        return 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    }

    // The 64-bit size field in front of the trailing marker.
    size_t privateDataSizeOffset (const juce::MemoryBlock& component)
    {
        return component.getSize() - privateDataMarkerSize - sizeof (std::int64_t);
    }

    std::int64_t privateDataSizeField (const juce::MemoryBlock& component)
    {
        return (std::int64_t) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (component.getData())
                                                                  + privateDataSizeOffset (component));
    }

    juce::MemoryBlock withPrivateDataSizeField (juce::MemoryBlock component, std::int64_t size)
    {
        for (size_t i = 0; i < sizeof (size); ++i)
            component[privateDataSizeOffset (component) + i] = (char) (((std::uint64_t) size >> (8 * i)) & 0xff);
        return component;
    }

    // Settings that differ from every default, in the plug-in's own state format.
    juce::MemoryBlock unusualPluginBlock()
    {
        juce::XmlElement state ("VornState");
        state.setAttribute ("editorW", 1733);
        state.setAttribute ("editorH", 911);
        state.setAttribute ("numBands", 62);
        state.setAttribute ("analysisMode", 3);
        state.setAttribute ("transientThr", -24.5);
        const int slots[6] = { 7, 0, 12, 8, 1, 2 };
        for (int i = 0; i < 6; ++i)
            state.setAttribute ("slot" + juce::String (i), slots[i]);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() * 1.8f - 0.9f);
    }

    // The first sample index from `start` on at which the two buffers differ, or -1.
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int start, int end)
    {
        for (int i = start; i < end; ++i)
            if (std::memcmp (a.getReadPointer (channel, i), b.getReadPointer (channel, i), sizeof (float)) != 0)
                return i;
        return -1;
    }
}

// The component state with its private-data size field rewritten, loaded into a fresh instance:
// the plug-in's settings come back and the state reads back as it does with the right size.
TEST (Vst3DamagedInput, PrivateDataSizeFieldThatDoesNotFitIsNoPrivateData)
{
    Vst3TestHost host;
    auto first = host.load (48000.0, 512);
    ASSERT_NE (first, nullptr);

    const auto initial = PluginStateRoundTrip::stateOf (*first);
    const auto initialComponent = Vst3ComponentState::componentState (initial);
    const auto ownBlockSize = pluginBlockSize (initialComponent);
    const auto trailerSize = initialComponent.getSize() - ownBlockSize;
    ASSERT_GT (ownBlockSize, 9u);
    ASSERT_EQ (trailerSize, 8 + 29 + 8 + privateDataMarkerSize) << "zero field, private data, size field, marker";
    ASSERT_EQ (privateDataSizeField (initialComponent), 29);

    // The unusual settings in front of the module's own trailer.
    juce::MemoryBlock component (unusualPluginBlock());
    component.append (static_cast<const char*> (initialComponent.getData()) + ownBlockSize, trailerSize);

    auto reference = host.load (48000.0, 512);
    ASSERT_NE (reference, nullptr);
    const auto expected = PluginStateRoundTrip::restoreAndReadBack (*reference, Vst3ComponentState::withComponentState (initial, component));
    ASSERT_NE (expected, initial) << "the unusual settings load";

    const std::int64_t sizes[] = { 0, 29, 261, 1000, 65536, 2147483647, std::int64_t (1) << 32, std::int64_t (1) << 40, -1 };
    for (auto size : sizes)
    {
        SCOPED_TRACE ("private-data size field " + juce::String (size));
        auto plugin = host.load (48000.0, 512);
        ASSERT_NE (plugin, nullptr);

        const auto damaged = Vst3ComponentState::withComponentState (initial, withPrivateDataSizeField (component, size));
        EXPECT_EQ (PluginStateRoundTrip::restoreAndReadBack (*plugin, damaged), expected);
    }
}

// A block longer than the host announced (or than the 1024 samples the module assumes before the
// host announces anything) passes through bit for bit, and nothing is written past the host's
// buffers: each buffer here carries a guard zone after the block.
TEST (Vst3DamagedInput, BlocksLongerThanAnnouncedPassBitForBit)
{
    struct Case { int announced; int numSamples; };
    const Case cases[] = { { 512, 513 }, { 512, 1024 }, { 512, 8192 }, { 0, 8192 } };
    constexpr int guard = 64;
    constexpr float untouched = 1234.5f;
    juce::Random random (11);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.announced > 0 ? "announced " + juce::String (c.announced) : juce::String ("nothing announced"))
                      + ", block " + juce::String (c.numSamples));

        RawVst3Component raw (VQS_PLUGIN_BINARY);
        ASSERT_TRUE (raw.isReady());
        if (c.announced > 0)
            ASSERT_TRUE (raw.announce (c.announced));

        for (int block = 0; block < 2; ++block)
        {
            juce::AudioBuffer<float> input (2, c.numSamples + guard), output (2, c.numSamples + guard);
            fillNoise (input, random);
            const auto inputBefore = input;
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (output.getWritePointer (ch), untouched, output.getNumSamples());
            juce::AudioBuffer<float> expected (output);
            for (int ch = 0; ch < 2; ++ch)
                expected.copyFrom (ch, 0, input, ch, 0, c.numSamples);

            raw.process (input, output, c.numSamples);

            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_EQ (firstDifference (output, expected, ch, 0, output.getNumSamples()), -1) << "output channel " << ch;
                EXPECT_EQ (firstDifference (input, inputBefore, ch, 0, input.getNumSamples()), -1) << "input channel " << ch;
            }
        }
    }
}
