#include "editor/VornEditor.h"
#include "processor/ModuleType.h"
#include "processor/VornAudioProcessor.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // An audio thread that plays noise through the processor in 256-sample blocks for as long
    // as it lives.
    struct NoiseAudioThread
    {
        explicit NoiseAudioThread (VornAudioProcessor& p) : processor (p) {}

        ~NoiseAudioThread()
        {
            running = false;
            thread.join();
        }

        void run()
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (9);
            while (running.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        VornAudioProcessor& processor;
        std::atomic<bool> running { true };
        std::thread thread { [this] { run(); } };
    };
}

// Editors opened and closed again and again while the audio thread runs, their timers ticking
// on the message loop in between: under ThreadSanitizer no race, under AddressSanitizer no leak
// or use after free.
TEST (EditorLifecycle, OpenAndCloseWhileAudioRuns)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    NoiseAudioThread audio { processor };

    for (int round = 0; round < 6; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
}

// Editors closed while a press on a display still holds an audition or the transient listen,
// the audio thread reading both all the while: each close ends what its display held.
TEST (EditorLifecycle, CloseDuringAHeldAuditionWhileAudioRuns)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const int shown[] = { ModuleType::spectrum, ModuleType::multibandCorrelator, ModuleType::panorama,
                          ModuleType::transient, ModuleType::vuMeter, ModuleType::loudness };
    for (int i = 0; i < 6; ++i)
        processor.slots[(size_t) i] = shown[i];
    NoiseAudioThread audio { processor };

    for (int round = 0; round < 8; ++round)
    {
        auto editor = std::make_unique<VornEditor> (processor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);

        auto* display = editor->componentForModule (shown[round % 4]);
        const auto centre = display->getLocalBounds().getCentre().toFloat();
        display->mouseDown (SyntheticMouse::eventAt (*display, centre.x, centre.y, SyntheticMouse::leftButton()));
        ASSERT_TRUE (processor.auditionBand.load() >= 0 || processor.transientListen.load()) << round;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);

        editor.reset();
        EXPECT_EQ (processor.auditionBand.load(), -1) << round;
        EXPECT_FALSE (processor.transientListen.load()) << round;
    }
}
