#include "VornEditor.h"

#include "Palette.h"
#include "processor/VornAudioProcessor.h"

VornEditor::VornEditor (VornAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // Setting the limits resizes the still empty editor, and resized() stores the size, so
    // the stored size is read first.
    const int width = juce::jlimit (600, 2400, processor.editorW.load());
    const int height = juce::jlimit (400, 1400, processor.editorH.load());
    setSize (width, height);
    setResizable (true, true);
    setResizeLimits (600, 400, 2400, 1400);
}

VornEditor::~VornEditor() = default;

void VornEditor::paint (juce::Graphics& g) { g.fillAll (displayBackground); }

void VornEditor::resized()
{
    processor.editorW.store (getWidth());
    processor.editorH.store (getHeight());
}
