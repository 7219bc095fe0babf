/*
 * Feeds damaged saved-state blocks to the state reader and to a running processor. Seed blocks
 * (two from SavedState::write, two hand-built around markup text) are copied and changed by mutate
 * under fixed Random seeds, so every run replays the same blocks. The first test checks each
 * outcome against a sentinel and a save-and-load round trip; the second loads blocks on one thread
 * while another processes audio and checks that its output stays finite and bounded.
 */
#include "processor/SavedState.h"
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    using Bytes = std::vector<unsigned char>;

    Bytes bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const unsigned char*> (block.getData());
        return Bytes (data, data + block.getSize());
    }

    // Serialises through SavedState::write, giving the round trip in the first test a block the
    // reader should take back.
    Bytes stateOf (const SavedSettings& settings)
    {
        juce::MemoryBlock block;
        SavedState::write (settings, block);
        return bytesOf (block);
    }

    // A four-byte tag, the text's length as a 32-bit little-endian count, the text, then one zero
    // byte not counted in that length. A 300-character text gives the length bytes 0x2C, 0x01, 0,
    // 0.
    Bytes blockAround (const std::string& text)
    {
        const auto n = (juce::uint32) text.size();
        Bytes b { 'V', 'C', '2', '!', (unsigned char) n, (unsigned char) (n >> 8), (unsigned char) (n >> 16),
                  (unsigned char) (n >> 24) };
        for (char c : text)
            b.push_back ((unsigned char) c);
        b.push_back (0);
        return b;
    }

    // Default settings, settings with unusual values (a negative editor height among them), and
    // two texts: one with a lower-case root tag, references, CDATA, a comment and a threshold of
    // 1e39, beyond float range; one whose band count comes from a DOCTYPE entity.
    std::vector<Bytes> seedBlocks()
    {
        SavedSettings unusual;
        unusual.editorW = 2400;
        unusual.editorH = -1;
        unusual.numBands = 62;
        unusual.analysisMode = 7;
        unusual.transientThr = -24.5f;
        unusual.slots[2] = 12;

        return { stateOf (SavedSettings {}), stateOf (unusual),
                 blockAround ("<?xml version=\"1.0\"?> <vornstate numBands=\"15\" slot0=\"&#55;\" "
                              "transientThr=\"1e39\"><a b=\"&amp;&lt;\"/><![CDATA[x]]><!-- c --></vornstate>"),
                 blockAround ("<!DOCTYPE VornState [<!ENTITY e \"62\">]><VornState numBands=\"&e;\"/>") };
    }

    // One random change of a kind a damaged or hostile host file could show.
    void mutate (Bytes& b, juce::Random& random)
    {
        static const unsigned char interesting[] = { '<', '>', '/', '"', '\'', '=', '&', ';', '#', ' ', '?', '!',
                                                     0, 0x80, 0xbf, 0xc3, 0xe2, 0xf0, 0xff, '-', '9' };
        // Index 0 for an empty block is only used by insertion; every other indexed case checks
        // for emptiness first.
        const auto at = [&] { return b.empty() ? 0 : (size_t) random.nextInt ((int) b.size()); };

        // Seven edits, picked evenly: truncate, flip one to eight bits, rewrite the length field,
        // overwrite a byte, insert a byte, delete a byte, or scramble the body.
        switch (random.nextInt (7))
        {
            case 0: b.resize ((size_t) random.nextInt ((int) b.size() + 1)); break;
            case 1:
                for (int i = random.nextInt (8) + 1; --i >= 0 && ! b.empty();)
                    b[at()] ^= (unsigned char) (1 << random.nextInt (8));
                break;
            case 2:
                if (b.size() >= 8)
                {
                    // Edge lengths: zero, one, the bytes after the header, the whole size, both
                    // sides of the sign bit, the maximum and one random value, written into bytes
                    // 4 to 7 where blockAround keeps its length.
                    const juce::uint32 lengths[] = { 0u, 1u, (juce::uint32) b.size() - 8, (juce::uint32) b.size(),
                                                     0x7fffffffu, 0x80000000u, 0xffffffffu, (juce::uint32) random.nextInt() };
                    const auto n = lengths[random.nextInt (8)];
                    for (int i = 0; i < 4; ++i)
                        b[4 + (size_t) i] = (unsigned char) (n >> (8 * i));
                }
                break;
            case 3:
                if (! b.empty())
                    b[at()] = interesting[random.nextInt ((int) sizeof (interesting))];
                break;
            case 4: b.insert (b.begin() + (std::ptrdiff_t) at(), interesting[random.nextInt ((int) sizeof (interesting))]); break;
            case 5:
                if (! b.empty())
                    b.erase (b.begin() + (std::ptrdiff_t) at());
                break;
            default:
                // With more than eight bytes the header survives and only the rest is scrambled;
                // otherwise every byte is replaced.
                for (auto i = b.size() > 8 ? (size_t) 8 : (size_t) 0; i < b.size(); ++i)
                    b[i] = (unsigned char) random.nextInt (256);
                break;
        }
    }

    // Byte-for-byte, so a change to any field counts.
    bool sameSettings (const SavedSettings& a, const SavedSettings& b)
    {
        return std::memcmp (&a, &b, sizeof (SavedSettings)) == 0;
    }

    // A set value in each field, so a rejected read that wrote any of them fails sameSettings.
    SavedSettings sentinel()
    {
        SavedSettings s;
        s.editorW = 12345;
        s.editorH = 54321;
        s.numBands = -99;
        s.analysisMode = 77;
        s.transientThr = 3.5f;
        for (int i = 0; i < 6; ++i)
            s.slots[i] = 100 + i;
        return s;
    }
}

// Many thousands of damaged blocks: a rejected block leaves the settings untouched, an
// accepted one is also found by the framework's reader, holds a finite threshold and
// survives a save and load unchanged. Under the address and undefined-behaviour sanitizers
// this also shows that no block reads outside its data.
TEST (StateFuzz, DamagedBlocksAreRejectedOrReadSafely)
{
    juce::Random random (20240611);
    const auto seeds = seedBlocks();
    int accepted = 0, rejected = 0;

    for (int iteration = 0; iteration < 20000; ++iteration)
    {
        auto block = seeds[(size_t) random.nextInt ((int) seeds.size())];
        for (int m = random.nextInt (4) + 1; --m >= 0;)
            mutate (block, random);

        // An exact-size heap copy, so a read past the end is caught.
        std::unique_ptr<unsigned char[]> exact (new unsigned char[block.size() + 1]);
        std::memcpy (exact.get(), block.data(), block.size());
        const int size = (int) block.size();

        auto settings = sentinel();
        // The target starts as the sentinel so the rejected branch can see whether read touched
        // it.
        const bool read = SavedState::read (exact.get(), size, settings);

        if (! read)
        {
            ASSERT_TRUE (sameSettings (settings, sentinel())) << "iteration " << iteration;
            ++rejected;
            continue;
        }

        // The framework's own reader finds the same element. (It is only asked about text
        // already found well-formed: on malformed UTF-8 its parser reads past the text.)
        const auto framework = juce::AudioProcessor::getXmlFromBinary (exact.get(), size);
        ASSERT_TRUE (framework != nullptr && framework->getTagName().equalsIgnoreCase ("VornState")) << "iteration " << iteration;

        ++accepted;
        // A seed carries 1e39, beyond float range, so an accepted read of it must not pass that
        // value through as infinity.
        ASSERT_TRUE (std::isfinite (settings.transientThr)) << "iteration " << iteration;

        // Whatever was accepted must write and read back to the same bytes, starting again from
        // the sentinel.
        const auto saved = stateOf (settings);
        SavedSettings again = sentinel();
        ASSERT_TRUE (SavedState::read (saved.data(), (int) saved.size(), again));
        ASSERT_TRUE (sameSettings (again, settings)) << "iteration " << iteration;
    }

    // Both outcomes were exercised in numbers.
    EXPECT_GT (accepted, 1000);
    // Guards against seeds or edits that make nearly every block pass or fail, which would leave
    // one branch barely exercised.
    EXPECT_GT (rejected, 1000);
}

// Loads arrive on the host's thread while audio runs and the displays press and release
// bands; the audio thread keeps producing bounded output and never waits.
TEST (StateFuzz, LoadsWhileAudioRuns)
{
    VornAudioProcessor p;
    p.prepareToPlay (44100.0, 256);

    std::atomic<bool> running { true };
    std::atomic<bool> allFinite { true };

    // Noise in [-0.5, 0.5) in 256-sample stereo blocks; any output sample not finite or above 8 in
    // magnitude clears allFinite, read only after join.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)) || std::fabs (buffer.getSample (ch, i)) > 8.0f)
                        allFinite = false;
        }
    });

    juce::Random random (4);
    const auto seeds = seedBlocks();
    for (int iteration = 0; iteration < 400; ++iteration)
    {
        // Half the loads use an edited block, so both intact and damaged data reach
        // setStateInformation.
        auto block = seeds[(size_t) random.nextInt ((int) seeds.size())];
        if (random.nextBool())
            mutate (block, random);
        p.setStateInformation (block.data(), (int) block.size());

        // Values from -2 to 67, so some lie outside the indices 0 to 61 of a 62-band layout.
        p.auditionBand = random.nextInt (70) - 2;
        p.transientListen = random.nextBool();

        juce::MemoryBlock out;
        p.getStateInformation (out);
        std::this_thread::yield();
    }

    running = false;
    audio.join();
    EXPECT_TRUE (allFinite.load());
}
