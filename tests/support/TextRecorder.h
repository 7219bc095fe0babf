#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// Paints a component offscreen and records every text it draws: for each run of glyphs on one
// baseline the characters, the ink box and the clip it was drawn under, all in image pixels.
// The characters are read back from the glyph numbers through the typeface, so a test can ask
// whether "-10.1" was drawn whole, or only "10.1", or "-...".
namespace TextRecorder
{
    struct DrawnText
    {
        juce::String text;
        juce::Rectangle<float> ink;  // union of the glyph outlines
        juce::Rectangle<int> clip;   // the clip of the first glyph (the component or less)
        juce::Rectangle<int> box;    // the box the text was laid out in, where drawText gave one
        float height = 0;            // font height

        // Ink that reaches more than the tolerance past the clip is cut off on screen.
        bool isCut (float tolerance = 0.5f) const
        {
            return ink.getX() < (float) clip.getX() - tolerance || ink.getY() < (float) clip.getY() - tolerance
                || ink.getRight() > (float) clip.getRight() + tolerance
                || ink.getBottom() > (float) clip.getBottom() + tolerance;
        }

        // The layout box, where there is one, lies inside the clip.
        bool boxFits() const { return box.isEmpty() || clip.contains (box); }

        bool overlaps (const DrawnText& other, float tolerance = 0.0f) const
        {
            return ink.reduced (tolerance).intersects (other.ink.reduced (tolerance));
        }
    };

    struct Recording
    {
        juce::Image image;
        std::vector<DrawnText> texts;

        const DrawnText* find (const juce::String& text) const
        {
            for (auto& t : texts)
                if (t.text == text)
                    return &t;
            return nullptr;
        }

        const DrawnText* findContaining (const juce::String& part) const
        {
            for (auto& t : texts)
                if (t.text.contains (part))
                    return &t;
            return nullptr;
        }

        // Every pair of texts whose ink boxes overlap by more than the tolerance on each side.
        std::vector<std::pair<const DrawnText*, const DrawnText*>> overlappingPairs (float tolerance = 0.0f) const
        {
            std::vector<std::pair<const DrawnText*, const DrawnText*>> pairs;
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j)
                    if (texts[i].overlaps (texts[j], tolerance))
                        pairs.emplace_back (&texts[i], &texts[j]);
            return pairs;
        }

        std::vector<const DrawnText*> cutTexts (float tolerance = 0.5f) const
        {
            std::vector<const DrawnText*> cut;
            for (auto& t : texts)
                if (t.isCut (tolerance))
                    cut.push_back (&t);
            return cut;
        }

        // One line per text, for failure messages.
        juce::String describe() const
        {
            juce::String s;
            for (auto& t : texts)
                s << describe (t) << "\n";
            return s;
        }

        static juce::String describe (const DrawnText& t)
        {
            return "\"" + t.text + "\" ink " + t.ink.toString() + " box " + t.box.toString() + " clip " + t.clip.toString();
        }
    };

    // The software renderer, noting each glyph before drawing it.
    class RecordingContext final : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        explicit RecordingContext (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

        void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
        {
            if (stack->clip != nullptr)
                note (glyphNumber, t);
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
        }

        // Graphics::drawText and drawFittedText ask this of their box before laying out the
        // text, so it starts a new text; so does any change of colour or any other drawing.
        bool clipRegionIntersects (const juce::Rectangle<int>& r) override
        {
            closeRun();
            pendingBox = r.toFloat().transformedBy (stack->transform.getTransform()).getSmallestIntegerContainer();
            return juce::LowLevelGraphicsSoftwareRenderer::clipRegionIntersects (r);
        }

        void setFill (const juce::FillType& f) override
        {
            closeRun();
            juce::LowLevelGraphicsSoftwareRenderer::setFill (f);
        }

        void fillRect (const juce::Rectangle<int>& r, bool replace) override
        {
            closeRun();
            juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
        }

        void fillRect (const juce::Rectangle<float>& r) override
        {
            closeRun();
            juce::LowLevelGraphicsSoftwareRenderer::fillRect (r);
        }

        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
        {
            closeRun();
            juce::LowLevelGraphicsSoftwareRenderer::fillPath (p, t);
        }

        void drawImage (const juce::Image& im, const juce::AffineTransform& t) override
        {
            closeRun();
            juce::LowLevelGraphicsSoftwareRenderer::drawImage (im, t);
        }

        std::vector<DrawnText> takeTexts()
        {
            closeRun();
            return std::move (texts);
        }

    private:
        void note (int glyphNumber, const juce::AffineTransform& t)
        {
            const auto& font = getFont();
            auto typeface = font.getTypefacePtr();
            const float h = font.getHeight();
            const auto glyphToDevice = stack->transform.getTransformWith (
                juce::AffineTransform::scale (h * font.getHorizontalScale(), h).followedBy (t));

            juce::Path outline;
            typeface->getOutlineForGlyph (glyphNumber, outline);
            const auto ink = outline.getBoundsTransformed (glyphToDevice);
            const auto origin = stack->transform.getTransformWith (t);
            const float x = origin.getTranslationX(), baseline = origin.getTranslationY();
            const float deviceHeight = h * std::abs (stack->transform.getTransform().mat11);
            const auto c = characterOf (*typeface, glyphNumber);

            // Glyphs of one text follow each other at exactly their advances, with whole spaces
            // between words; a text drawn on its own lands anywhere else.
            const float spaceWidth = typeface->getStringWidth (" ") * deviceHeight * font.getHorizontalScale();
            const float gap = x - runNextX, tolerance = 0.05f * deviceHeight;
            const int spaces = spaceWidth > 0 ? juce::roundToInt (gap / spaceWidth) : 0;
            const bool continuesRun = ! run.text.isEmpty() && typeface.get() == runTypeface
                                      && std::abs (deviceHeight - run.height) < 0.01f
                                      && std::abs (baseline - runBaseline) < 0.5f && spaces >= 0 && spaces <= 3
                                      && std::abs (gap - (float) spaces * spaceWidth) < tolerance;
            if (! continuesRun)
            {
                closeRun();
                run.box = pendingBox;
                pendingBox = {};
                run.clip = stack->clip->getClipBounds();
                run.height = deviceHeight;
                run.ink = ink;
                runTypeface = typeface.get();
                runBaseline = baseline;
            }
            else
            {
                run.text << juce::String::repeatedString (" ", spaces);
                run.ink = ink.isEmpty() ? run.ink : run.ink.getUnion (ink);
            }
            run.text << juce::String::charToString (c);
            const float advance = typeface->getStringWidth (juce::String::charToString (c)) * deviceHeight
                                  * font.getHorizontalScale();
            runNextX = x + advance;
        }

        void closeRun()
        {
            if (run.text.isNotEmpty())
                texts.push_back (run);
            run = {};
        }

        // The character a glyph number stands for in this typeface, or '?' for one outside the
        // characters the displays use.
        juce::juce_wchar characterOf (juce::Typeface& typeface, int glyphNumber)
        {
            auto& map = glyphMaps[&typeface];
            if (map.empty())
            {
                juce::String chars;
                for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
                    chars << juce::String::charToString (c);
                chars << juce::String (juce::CharPointer_UTF8 ("\xcf\x81\xe2\x80\xa6\xc2\xb7\xc2\xb0\xc2\xb5\xce\x94\xc2\xb1\xe2\x80\x94\xe2\x80\x93\xc3\x97"));
                for (auto c : chars)
                {
                    juce::Array<int> glyphs;
                    juce::Array<float> offsets;
                    typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
                    if (glyphs.size() == 1 && map.count (glyphs[0]) == 0)
                        map[glyphs[0]] = c;
                }
            }
            auto it = map.find (glyphNumber);
            return it != map.end() ? it->second : (juce::juce_wchar) '?';
        }

        std::vector<DrawnText> texts;
        DrawnText run;
        juce::Rectangle<int> pendingBox;
        const juce::Typeface* runTypeface = nullptr;
        float runBaseline = 0, runNextX = 0;
        std::map<const juce::Typeface*, std::map<int, juce::juce_wchar>> glyphMaps;
    };

    // The component with its children painted into a fresh transparent image of at least
    // minW x minH, and the texts that painting drew.
    inline Recording record (juce::Component& c, int minW = 1, int minH = 1)
    {
        Recording r;
        r.image = juce::Image (juce::Image::ARGB, std::max (c.getWidth(), minW), std::max (c.getHeight(), minH), true,
                               juce::SoftwareImageType());
        RecordingContext context (r.image);
        {
            juce::Graphics g (context);
            c.paintEntireComponent (g, true);
        }
        r.texts = context.takeTexts();
        return r;
    }
}
