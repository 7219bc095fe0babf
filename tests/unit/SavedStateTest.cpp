/*
 * Tests how the processor's settings are saved to and loaded from a binary block: a 4-byte
 * little-endian magic, a 4-byte little-endian text length, the XML text, and a zero byte. blockOf
 * builds such blocks by hand so the magic, length and text can be varied separately. settingsOf
 * captures every saved setting, and makeUnusual sets each one to a value that differs from both
 * default sets, so any setting a load changes, or leaves alone, can be told apart. savedText
 * strips the header and zero byte to leave only the XML. The tests cover exact output, round
 * trips, accepted and refused blocks, truncation and lengths past the data.
 */
#include "processor/SavedState.h"
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace
{
    // The exact text a fresh processor writes, without header or zero byte, so its whole block is
    // this length plus 9.
    const std::string newProcessorText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VornState editorW=\"1100\" editorH=\"620\" numBands=\"31\" "
        "analysisMode=\"0\" transientThr=\"-18.0\" slot0=\"1\" slot1=\"2\" slot2=\"8\" slot3=\"4\" slot4=\"6\" slot5=\"5\"/>";

    // Least significant byte first, matching how the length is read back in
    // NewProcessorWritesTheExactBlock.
    void appendLittleEndian (juce::MemoryBlock& block, juce::uint32 value)
    {
        const juce::uint8 bytes[4] = { (juce::uint8) value, (juce::uint8) (value >> 8), (juce::uint8) (value >> 16),
                                       (juce::uint8) (value >> 24) };
        block.append (bytes, 4);
    }

    // A state block around `text`, with its true length unless another is given.
    juce::MemoryBlock blockOf (const std::string& text, std::optional<juce::uint32> length = {},
                               juce::uint32 magic = 0x21324356)
    {
        // The header is written first: magic, then the length, which counts only the text.
        juce::MemoryBlock block;
        appendLittleEndian (block, magic);
        appendLittleEndian (block, length.value_or ((juce::uint32) text.size()));
        block.append (text.data(), text.size());
        // The trailing zero byte is not counted in the length, matching a written block whose size
        // is the text length plus 9.
        block.append ("", 1);
        return block;
    }

    // Puts an XML declaration in front of an element, then wraps it with its true length.
    juce::MemoryBlock elementBlock (const std::string& element)
    {
        return blockOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + element);
    }

    // A plain copy of every saved setting, so the state before and after a load can be compared.
    struct Settings
    {
        std::array<int, 6> slots;
        int editorW, editorH, numBands, analysisMode;
        float transientThr;

        bool operator== (const Settings& o) const
        {
            // transientThr is compared by its bytes, so a NaN equals itself and -0 differs from
            // +0, where float == would never match a NaN.
            return slots == o.slots && editorW == o.editorW && editorH == o.editorH && numBands == o.numBands
                   && analysisMode == o.analysisMode && std::memcmp (&transientThr, &o.transientThr, sizeof (float)) == 0;
        }
    };

    // Lets gtest print both Settings when an EXPECT_EQ on them fails.
    std::ostream& operator<< (std::ostream& os, const Settings& s)
    {
        os << "slots";
        for (int v : s.slots)
            os << ' ' << v;
        return os << ", editor " << s.editorW << 'x' << s.editorH << ", bands " << s.numBands << ", mode "
                  << s.analysisMode << ", thr " << s.transientThr;
    }

    Settings settingsOf (const VornAudioProcessor& p)
    {
        Settings s {};
        for (int i = 0; i < 6; ++i)
            s.slots[(size_t) i] = p.slots[(size_t) i].load();
        s.editorW = p.editorW.load();
        s.editorH = p.editorH.load();
        s.numBands = p.getNumBands();
        s.analysisMode = p.getAnalysisMode();
        s.transientThr = p.transientThr.load();
        return s;
    }

    // A processor whose every setting differs from both the new-processor and the load defaults.
    void makeUnusual (VornAudioProcessor& p)
    {
        const int slots[6] = { 7, 0, 3, 8, 1, 2 };
        for (int i = 0; i < 6; ++i)
            p.slots[(size_t) i] = slots[i];
        p.editorW = 1733;
        p.editorH = 911;
        // The band count and mode go through their setters; the other settings are written
        // straight to their atomics.
        p.setNumBands (62);
        p.setAnalysisMode (3);
        p.transientThr = -31.25f;
    }

    std::string savedText (VornAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        // Skips the 8 header bytes and drops the final zero byte; for a fresh processor the result
        // equals newProcessorText.
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    void load (VornAudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // The values a load uses for attributes missing from the element. They differ from a fresh
    // processor's only in slot 2 (3 here, 8 there), which is why the bare-element case expects
    // slot2="3" in the saved text.
    const Settings loadDefaults { { 1, 2, 3, 4, 6, 5 }, 1100, 620, 31, 0, -18.0f };

    // Returns a modified copy; the capture-free lambdas in the cases convert to this function
    // pointer.
    Settings with (Settings s, void (*change) (Settings&))
    {
        change (s);
        return s;
    }
}

//==============================================================================
TEST (SavedState, NewProcessorWritesTheExactBlock)
{
    VornAudioProcessor p;
    juce::MemoryBlock block;
    // Stale bytes go in first; the size check below shows getStateInformation replaces the block's
    // content rather than appending to it.
    block.append ("stale", 5);
    p.getStateInformation (block);

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    ASSERT_EQ (block.getSize(), newProcessorText.size() + 9);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // Rebuilds the little-endian length; the top byte is widened to uint32 before the 24-bit
    // shift.
    const juce::uint32 length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, newProcessorText.size());
    EXPECT_EQ (std::string ((const char*) bytes + 8, newProcessorText.size()), newProcessorText);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
}

TEST (SavedState, RoundTripReproducesEverySetting)
{
    VornAudioProcessor a, b;
    makeUnusual (a);
    juce::MemoryBlock saved;
    a.getStateInformation (saved);

    load (b, saved);
    EXPECT_EQ (settingsOf (b), settingsOf (a));

    juce::MemoryBlock again;
    b.getStateInformation (again);
    // The reloaded processor writes a byte-identical block, so nothing is lost or reformatted in
    // the round trip.
    EXPECT_EQ (again, saved);
}

// Thresholds at the ends of the float range come back as themselves, and save the same text
// again. The text of the largest float reads as a double a hair above it.
TEST (SavedState, ExtremeThresholdsRoundTrip)
{
    using limits = std::numeric_limits<float>;
    // Largest float of each sign, smallest denormal of each sign, and smallest normal.
    for (float threshold : { limits::max(), -limits::max(), limits::denorm_min(), -limits::denorm_min(), limits::min() })
    {
        VornAudioProcessor a, b;
        a.transientThr = threshold;
        juce::MemoryBlock saved;
        a.getStateInformation (saved);

        load (b, saved);
        // On failure the saved text is printed, to show how the number was written.
        EXPECT_EQ (b.transientThr.load(), threshold) << savedText (a);

        juce::MemoryBlock again;
        b.getStateInformation (again);
        EXPECT_EQ (again, saved);
    }
}

// Accepted blocks: what each one loads, and for some the text it is written back with.
TEST (SavedState, AcceptedElementsLoadAsRead)
{
    struct Case
    {
        std::string element;
        Settings expected;
        std::string savedAttribute;
    };

    // savedAttribute must appear in what the loaded processor writes back; an empty one is found
    // at position 0, so those cases check only the settings.
    const Case cases[] = {
        { "<VornState numBands=\"62\"/>", with (loadDefaults, [] (Settings& s) { s.numBands = 62; }), "numBands=\"62\"" },
        { "<VORNSTATE/>", loadDefaults, "slot2=\"3\"" },
        { "<vornstate analysisMode=\"2\"/>", with (loadDefaults, [] (Settings& s) { s.analysisMode = 2; }), "" },
        { "<VornState numBands=\"40\"/>", loadDefaults, "numBands=\"31\"" },
        { "<VornState numBands=\"15\"/>", with (loadDefaults, [] (Settings& s) { s.numBands = 15; }), "" },
        { "<VornState analysisMode=\"5\"/>", with (loadDefaults, [] (Settings& s) { s.analysisMode = 5; }), "analysisMode=\"5\"" },
        { "<VornState slot2=\"12\"/>", with (loadDefaults, [] (Settings& s) { s.slots[2] = 12; }), "slot2=\"12\"" },
        { "<VornState slot5=\"-3\" slot0=\"0\"/>", with (loadDefaults, [] (Settings& s) { s.slots[5] = -3; s.slots[0] = 0; }), "" },
        { "<VornState editorW=\"99999\" editorH=\"-4\"/>", with (loadDefaults, [] (Settings& s) { s.editorW = 99999; s.editorH = -4; }), "editorW=\"99999\" editorH=\"-4\"" },
        { "<VornState transientThr=\"-24.5\"/>", with (loadDefaults, [] (Settings& s) { s.transientThr = -24.5f; }), "transientThr=\"-24.5\"" },
        // Non-finite thresholds load as the default.
        { "<VornState transientThr=\"nan\"/>", loadDefaults, "transientThr=\"-18.0\"" },
        { "<VornState transientThr=\"inf\"/>", loadDefaults, "transientThr=\"-18.0\"" },
        { "<VornState transientThr=\"-inf\"/>", loadDefaults, "" },
        { "<VornState transientThr=\"1e300\"/>", loadDefaults, "" },
        { "<VornState transientThr=\"-3.5e38\"/>", loadDefaults, "" },
        { "<VornState transientThr=\"3.40282357e38\"/>", loadDefaults, "" }, // rounds to infinity as a float
        // Integers as the framework reads them: present without digits is 0, not the default.
        { "<VornState editorW=\"  640px\" editorH=\"abc\" analysisMode=\"+1\" slot3=\"-0007\"/>",
          with (loadDefaults, [] (Settings& s) { s.editorW = 640; s.editorH = 0; s.analysisMode = 1; s.slots[3] = -7; }), "" },
        { "<VornState numBands=\"62.9\"/>", with (loadDefaults, [] (Settings& s) { s.numBands = 62; }), "" },
        // Multi-byte text is fine.
        { "<VornState numBands=\"15\" note=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"/>",
          with (loadDefaults, [] (Settings& s) { s.numBands = 15; }), "" },
        // Unknown attributes and children are ignored.
        { "<VornState numBands=\"15\" colour=\"red\"><child slot0=\"7\"/></VornState>",
          with (loadDefaults, [] (Settings& s) { s.numBands = 15; }), "" },
    };

    // Each case starts from makeUnusual, so every attribute the element omits must be reset to
    // loadDefaults rather than kept.
    for (const auto& c : cases)
    {
        VornAudioProcessor p;
        makeUnusual (p);
        load (p, elementBlock (c.element));
        EXPECT_EQ (settingsOf (p), c.expected) << c.element;
        EXPECT_NE (savedText (p).find (c.savedAttribute), std::string::npos) << c.element << "\n" << savedText (p);
    }
}

// Unreadable blocks and foreign elements leave every setting as it was.
TEST (SavedState, UnreadableBlocksChangeNothing)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VornState numBands=\"15\"/>";
    const auto good = blockOf (text);

    std::vector<std::pair<std::string, juce::MemoryBlock>> blocks;
    // 0 bytes, the magic alone, and the full header with no text.
    for (size_t size : { (size_t) 0, (size_t) 4, (size_t) 8 })
        blocks.push_back ({ "size " + std::to_string (size), juce::MemoryBlock (good.getData(), size) });
    blocks.push_back ({ "wrong magic", blockOf (text, {}, 0x21324357) });
    blocks.push_back ({ "magic byte-swapped", blockOf (text, {}, 0x56433221) });
    // A zero length, a length with the top bit set and an all-ones length are all refused, even
    // though the text itself is good.
    blocks.push_back ({ "length 0", blockOf (text, 0u) });
    blocks.push_back ({ "length with top bit", blockOf (text, 0x80000000u | (juce::uint32) text.size()) });
    blocks.push_back ({ "length -1", blockOf (text, 0xffffffffu) });
    blocks.push_back ({ "not xml", blockOf ("numBands=15") });
    // Tag names that only resemble the expected one are refused; case alone does not matter, as
    // the accepted cases show.
    blocks.push_back ({ "other element", elementBlock ("<VornStates numBands=\"15\"/>") });
    blocks.push_back ({ "namespaced", elementBlock ("<x:VornState numBands=\"15\"/>") });
    blocks.push_back ({ "empty text", blockOf ("") });
    // Text that ends inside the element's start tag.
    for (const auto* cut : { "<VornState editorW=", "<VornState editorW=\"", "<VornState editorW='",
                             "<VornState editorW=\"1100\"", "<VornState editorW=\"1100\" ", "<VornState",
                             "<VornState ", "<VornState editorW=\"1100\"/", "<VornState numBands=\"62\" <!--",
                             "<VornState numBands=\"62\" <?x" })
        blocks.push_back ({ cut, blockOf (cut) });
    // Malformed UTF-8 would make the XML parser read past the text.
    blocks.push_back ({ "cut multi-byte sequence", blockOf ("<VornState numBands=\"15\" x=\"\xf0") });
    // A multi-byte lead byte followed at once by the closing quote.
    blocks.push_back ({ "lead byte before the quote", blockOf ("<VornState numBands=\"15\" x=\"\xf0\"/>") });
    blocks.push_back ({ "stray continuation byte", blockOf ("<VornState numBands=\"15\" x=\"\x80\"/>") });
    // Each block is loaded into an unusual processor, which must come out with exactly the
    // settings it had.
    for (const auto& [name, block] : blocks)
    {
        VornAudioProcessor p;
        makeUnusual (p);
        const auto before = settingsOf (p);
        load (p, block);
        EXPECT_EQ (settingsOf (p), before) << name;
    }

    VornAudioProcessor p;
    makeUnusual (p);
    const auto before = settingsOf (p);
    // A null pointer with a non-zero size must also change nothing.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (settingsOf (p), before);
}

// A block cut anywhere: text that ends before the element is complete changes nothing
// (the framework's own reader takes many such cuts as an element with some or none of the
// attributes); the complete text, with or without its zero byte, loads the whole block.
TEST (SavedState, TruncatedBlocksChangeNothing)
{
    VornAudioProcessor defaults, unusual;
    makeUnusual (unusual);

    // The default block is cut into a processor whose every setting differs, and the other way round.
    for (auto* source : { &defaults, &unusual })
    {
        juce::MemoryBlock good;
        source->getStateInformation (good);
        VornAudioProcessor complete;
        load (complete, good);

        // accepted counts cuts that changed any setting; frameworkAccepted counts cuts that the
        // framework's getXmlFromBinary reads as a VornState element.
        int accepted = 0, frameworkAccepted = 0;
        // Cuts run from 0 up to the full size inclusive, so the last two are the text without and
        // with its zero byte.
        for (size_t cut = 0; cut <= good.getSize(); ++cut)
        {
            VornAudioProcessor p;
            if (source == &defaults)
                makeUnusual (p);
            const auto before = settingsOf (p);
            // The copy keeps only the first cut bytes of the good block.
            load (p, juce::MemoryBlock (good.getData(), cut));

            const bool changed = ! (settingsOf (p) == before);
            // Any change at all must be the complete load; a partial set of attributes would fail
            // here.
            if (changed)
                EXPECT_EQ (settingsOf (p), settingsOf (complete)) << "cut at " << cut;
            accepted += changed ? 1 : 0;

            const auto frameworkElement = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) cut);
            frameworkAccepted += frameworkElement != nullptr && frameworkElement->getTagName() == "VornState" ? 1 : 0;
        }

        // Only those last two cuts may change anything.
        EXPECT_EQ (accepted, 2);
        // Shows that the framework's reader would take many of these cuts, so the count of 2 above
        // is not trivially met.
        EXPECT_GT (frameworkAccepted, 20) << "the cuts this guards against";
    }
}

// A stored length beyond the data: the text ends with the data and is still read.
TEST (SavedState, LengthBeyondTheDataIsCut)
{
    const std::string text = "<?xml version=\"1.0\"?> <VornState numBands=\"62\" slot1=\"7\"/>";
    // One byte past the text, a large length and the largest value with the top bit clear, all of
    // them beyond the data.
    for (auto length : { (juce::uint32) text.size() + 1, 10000u, 0x7fffffffu })
    {
        for (bool withZero : { true, false })
        {
            auto block = blockOf (text, length);
            // Dropping the zero byte leaves the text running to the very end of the data.
            if (! withZero)
                block.setSize (block.getSize() - 1);

            VornAudioProcessor p;
            load (p, block);
            EXPECT_EQ (settingsOf (p), with (loadDefaults, [] (Settings& s) { s.numBands = 62; s.slots[1] = 7; }))
                << length << (withZero ? " with" : " without") << " the zero byte";
        }
    }
}

TEST (SavedState, NonFiniteThresholdIsSavedAsTheDefault)
{
    // NaN and infinity are saved as the default threshold, so the text matches a fresh processor's
    // exactly.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        VornAudioProcessor p;
        p.transientThr = bad;
        EXPECT_EQ (savedText (p), newProcessorText);
    }
}

// Loading goes through the band hand-over: the next block runs with the loaded layout.
TEST (SavedState, LoadedBandCountReachesTheAudioThread)
{
    VornAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    // Band 40 exists only in the 62-band layout, so at 31 bands no band is auditioned.
    p.auditionBand = 40; // only a band with 62 bands

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    // A single impulse at sample 0: unchanged output means nothing is auditioned, a changed one
    // means a band is.
    buffer.setSample (0, 0, 1.0f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 0), 1.0f); // 31 bands: no audition

    // The load changes only the band count; the next processBlock must already run with 62 bands
    // and audition band 40.
    load (p, elementBlock ("<VornState numBands=\"62\"/>"));
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    p.processBlock (buffer, midi);
    EXPECT_NE (buffer.getSample (0, 0), 1.0f);
}
