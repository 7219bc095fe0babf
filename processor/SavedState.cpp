#include "SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
    constexpr std::uint32_t blockMagic = 0x21324356; // "VC2!" read little-endian
    constexpr int headerSize = 8;

    // Load defaults; the third slot differs from a new processor's.
    constexpr int loadDefaultSlots[6] = { 1, 2, 3, 4, 6, 5 };
    constexpr float defaultThreshold = -18.0f;

    juce::String slotAttributeName (int index) { return "slot" + juce::String (index); }

    // A non-finite threshold is written as the default: the text form of inf or nan would
    // not read back as a number a host could rely on.
    float usableThreshold (float value) noexcept { return std::isfinite (value) ? value : defaultThreshold; }

    // JUCE's parser takes text that ends inside an element's start tag as the element with
    // the attributes read up to there (none at all for a cut inside the first attribute).
    // Such an element is not complete, so the text is parsed once more with an ending that
    // no start tag can take in: its quote marks close an attribute value that was cut open
    // or meet a parser that expects '=' or the end of the tag, and its "-->" and "?>" close
    // a comment or processing instruction that was cut open, so whatever the parser was
    // reading when the text ended, it then fails on a stray character. A parser that
    // completes the element never reads that far: text holding a complete element reads
    // exactly as the framework reads it.
    std::unique_ptr<juce::XmlElement> completeElementIn (const juce::String& text)
    {
        auto element = juce::parseXML (text);
        if (element == nullptr || juce::parseXML (text + "\"x-->?>\"x") == nullptr)
            return {};
        return element;
    }

    // The element held by a block, read like JUCE's getXmlFromBinary: the text is the
    // smaller of the stored length and the bytes actually present, up to its first zero
    // byte; but an element that the text ends in is not read.
    std::unique_ptr<juce::XmlElement> elementFromBlock (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= headerSize)
            return {};

        const auto* bytes = static_cast<const char*> (data);
        if (juce::ByteOrder::littleEndianInt (bytes) != blockMagic)
            return {};

        const auto storedLength = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (storedLength <= 0)
            return {};

        const int textLength = juce::jmin (sizeInBytes - headerSize, (int) storedLength);
        const auto* text = bytes + headerSize;
        const auto* textEnd = std::find (text, text + textLength, '\0');

        // JUCE's XML parser steps over a multi-byte sequence by its lead byte alone, so a
        // truncated sequence makes it read past the end of the text: such text is unreadable.
        if (! juce::CharPointer_UTF8::isValidString (text, (int) (textEnd - text)))
            return {};

        return completeElementIn (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (textEnd)));
    }

    // Anything that is not a finite float (nan, inf, or beyond the float range) loads as the
    // default. The text of the largest float reads a hair above it, as a double that still
    // rounds to it: only values that round to infinity lie beyond the range.
    float thresholdAttribute (const juce::XmlElement& element)
    {
        constexpr double largest = (double) std::numeric_limits<float>::max();
        constexpr double roundsToInfinity = 0x1.ffffffp127; // halfway from the largest float to 2^128

        const double value = element.getDoubleAttribute ("transientThr", defaultThreshold);
        if (! std::isfinite (value) || std::fabs (value) >= roundsToInfinity)
            return defaultThreshold;
        return (float) std::clamp (value, -largest, largest);
    }
}

void SavedState::write (const SavedSettings& settings, juce::MemoryBlock& destination)
{
    juce::XmlElement element (elementName);
    element.setAttribute ("editorW", settings.editorW);
    element.setAttribute ("editorH", settings.editorH);
    element.setAttribute ("numBands", settings.numBands);
    element.setAttribute ("analysisMode", settings.analysisMode);
    element.setAttribute ("transientThr", (double) usableThreshold (settings.transientThr));
    for (int i = 0; i < 6; ++i)
        element.setAttribute (slotAttributeName (i), settings.slots[i]);

    destination.reset();
    juce::AudioProcessor::copyXmlToBinary (element, destination);
}

bool SavedState::read (const void* data, int sizeInBytes, SavedSettings& settings)
{
    const auto element = elementFromBlock (data, sizeInBytes);
    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (elementName))
        return false;

    settings.editorW = element->getIntAttribute ("editorW", 1100);
    settings.editorH = element->getIntAttribute ("editorH", 620);
    settings.numBands = element->getIntAttribute ("numBands", 31);
    settings.analysisMode = element->getIntAttribute ("analysisMode", 0);
    settings.transientThr = thresholdAttribute (*element);
    for (int i = 0; i < 6; ++i)
        settings.slots[i] = element->getIntAttribute (slotAttributeName (i), loadDefaultSlots[i]);

    return true;
}
