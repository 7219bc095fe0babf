#include "editor/VornEditor.h"
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Editors opened and closed again and again while the audio thread runs, their timers ticking
// on the message loop in between: under ThreadSanitizer no race, under AddressSanitizer no leak
// or use after free.
TEST (EditorLifecycle, OpenAndCloseWhileAudioRuns)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };

    std::thread audio ([&] {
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
    });

    for (int round = 0; round < 6; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    running = false;
    audio.join();
}
