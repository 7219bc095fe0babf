#include "VornEditor.h"

#include "Palette.h"
#include "processor/VornAudioProcessor.h"

VornEditor::VornEditor (VornAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setResizable (true, true);
    setResizeLimits (600, 400, 2400, 1400);
    setSize (juce::jlimit (600, 2400, processor.editorW.load()), juce::jlimit (400, 1400, processor.editorH.load()));
}

VornEditor::~VornEditor() = default;

void VornEditor::paint (juce::Graphics& g) { g.fillAll (displayBackground); }

void VornEditor::resized()
{
    processor.editorW.store (getWidth());
    processor.editorH.store (getHeight());
}
