/*
 * These tests load the built VST3 bundle through Vst3TestHost and check what a host sees: the
 * reported description, one stereo bus each way with the bypass as the only parameter, audio
 * passed through unchanged, non-stereo layouts refused, state restored byte for byte, and an
 * editor that opens in a window. Each test builds its own host and stops at once if loading gives
 * a null plug-in. The load call takes a sample rate and a block size.
 */
#include "support/BusLayouts.h"
#include "support/PluginStateRoundTrip.h"
#include "support/host/Vst3TestHost.h"

#include <gtest/gtest.h>

namespace
{
    // Every sample is a uniform value in [-0.9, 0.9), because nextFloat's [0, 1) times 1.8 minus
    // 0.9 gives that range, so the signal stays below full scale. The callers' fixed seeds make
    // every run repeat the same noise.
    void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() * 1.8f - 0.9f);
    }
}

TEST (Vst3Module, ReportsItsClass)
{
    Vst3TestHost host;
    auto descriptions = host.describe();
    // There must be exactly one description, and the bundle path is printed on failure so the
    // scanned bundle can be found.
    ASSERT_EQ (descriptions.size(), 1) << host.bundle().getFullPathName();

    const auto& d = *descriptions[0];
    EXPECT_EQ (d.name, "Tavrik VQS");
    EXPECT_EQ (d.manufacturerName, "Pellacor");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Vst3Module, HasOneStereoBusEachWayAndOnlyTheBypassParameter)
{
    Vst3TestHost host;
    auto plugin = host.load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 1);
    // The only parameter must be the same object the plug-in hands out as its bypass.
    EXPECT_EQ (plugin->getBypassParameter(), parameters[0]);
}

TEST (Vst3Module, PassesAudioBitForBit)
{
    Vst3TestHost host;
    juce::Random random (7);
    // One instance is loaded once and then reconfigured for every rate and block size below, so it
    // has to pass audio unchanged after each change of configuration.
    auto plugin = host.load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int blockSize : { 1, 64, 441, 1024 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize));
            // Channel counts, rate and block size are set before prepareToPlay so that the
            // processor's configuration matches the arguments it is prepared with.
            plugin->setPlayConfigDetails (2, 2, rate, blockSize);
            plugin->prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer (2, blockSize), input (2, blockSize);
            juce::MidiBuffer midi;
            // Each configuration gets about 8192 samples and at least 4 blocks: a block of 1 gives
            // 8192 blocks, 64 gives 128, 441 gives 18 (8192 / 441 = 18.6, truncated) and 1024
            // gives 8.
            const int blocks = juce::jmax (4, 8192 / blockSize);
            for (int b = 0; b < blocks; ++b)
            {
                fillNoise (buffer, random);
                // processBlock works on the buffer in place, so the copy must be taken before the
                // call.
                input.makeCopyOf (buffer);
                plugin->processBlock (buffer, midi);
                // memcmp compares raw bytes, so a float that compares equal but has other bits,
                // such as -0.0 for 0.0, still fails.
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (0, std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch),
                                               sizeof (float) * (size_t) blockSize));
            }
            // Resources are released before the next configuration's prepareToPlay.
            plugin->releaseResources();
        }
    }
}

// The plug-in measures and passes one stereo pair: the host may only give it one stereo bus
// each way, and a refused layout leaves the stereo pair in place and passing audio unchanged.
TEST (Vst3Module, AcceptsOnlyOneStereoBusEachWay)
{
    Vst3TestHost host;
    auto plugin = host.load (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->releaseResources(); // layouts are offered while the plug-in is inactive

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (BusLayouts::stereo()));

    for (const auto& refused : BusLayouts::otherThanStereo())
    {
        SCOPED_TRACE (refused.name);
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (refused.layout));
        EXPECT_FALSE (plugin->setBusesLayout (refused.layout));
        EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    }

    // Once every refusal is done, stereo must still be accepted, and 64 blocks of 256 samples must
    // then pass unchanged.
    ASSERT_TRUE (plugin->setBusesLayout (BusLayouts::stereo()));
    plugin->prepareToPlay (48000.0, 256);
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 256), input (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 64; ++block)
    {
        fillNoise (buffer, random);
        input.makeCopyOf (buffer);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (0, std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * 256));
    }
    plugin->releaseResources();
}

TEST (Vst3Module, RoundTripsItsStateByteForByte)
{
    Vst3TestHost host;
    auto first = host.load (48000.0, 512);
    ASSERT_NE (first, nullptr);

    // The saved state is what a host would store. An empty block would make the round trip below
    // prove nothing.
    const auto saved = PluginStateRoundTrip::stateOf (*first);
    ASSERT_GT (saved.getSize(), 0u);

    // The second instance is prepared at another rate and block size, so the restored bytes must
    // not depend on how the instance was prepared.
    auto second = host.load (44100.0, 256);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (PluginStateRoundTrip::restoreAndReadBack (*second, saved), saved);
}

TEST (Vst3Module, OpensItsEditorInAWindow)
{
    Vst3TestHost host;
    auto plugin = host.load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    // The editor is declared after the plug-in and reset before the test ends, so it is deleted
    // while its processor still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // The message loop runs for 200 ms so the window is created and shown before it is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    EXPECT_TRUE (editor->isOnDesktop());
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 620);
    editor.reset();
}
