#pragma once

#include <juce_core/juce_core.h>

// The settings that travel in the host's project.
struct SavedSettings
{
    int slots[6] = { 1, 2, 8, 4, 6, 5 };
    int editorW = 1100;
    int editorH = 620;
    int numBands = 31;
    int analysisMode = 0;
    float transientThr = -18.0f;
};

// The "VornState" element in JUCE's binary XML block: the magic "VC2!", the text length
// (little-endian), the XML text on one line and a zero byte.
class SavedState
{
public:
    static constexpr const char* elementName = "VornState";

    static void write (const SavedSettings& settings, juce::MemoryBlock& destination);

    // Reads a block; false (and `settings` untouched) when it is not a readable
    // "VornState" block. Missing attributes take their load defaults. Values are stored as
    // read, without range tests: whoever uses one as an index checks it there.
    static bool read (const void* data, int sizeInBytes, SavedSettings& settings);
};
