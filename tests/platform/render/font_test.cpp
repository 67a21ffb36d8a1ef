// Glyphs made ahead on a thread: the atlas, its version and every laid-out box are the same as
// when each glyph is made where it is first used, whether the thread has finished, is still
// working, or was asked for texts that are never drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/font.h"

namespace {

using platform::FontAtlas;
using platform::FontStyle;
using platform::HorizontalAlign;
using platform::TextBlock;

struct Drawn {
    FontStyle style;
    std::string utf8;
};

// What the first frame lays out, in its order: a word drawn before anything is prepared, a
// missing character (drawn as '?'), spaces, accents and a face asked for only ahead.
const std::vector<Drawn> kDrawn = {
    {FontStyle::Bold, "LEVEL 12"},
    {FontStyle::Normal, "Tap to play \xE2\x98\x83"},
    {FontStyle::Bold, "x2 x3 x10"},
    {FontStyle::Italic, "d\xC3\xA9j\xC3\xA0 vu"},
};

const std::vector<FontAtlas::TextToPrepare> kAhead = {
    {FontStyle::Normal, "Tap to play \xE2\x98\x83"},
    {FontStyle::Bold, "0123456789 x"},
    {FontStyle::Italic, "vu d\xC3\xA9j\xC3\xA0"},
    {FontStyle::BoldItalic, "never drawn"},
};

struct Result {
    std::vector<TextBlock> blocks;
    std::vector<uint8_t> pixels;
    uint64_t version = 0;
};

enum class Ahead { No, Finished, Racing };

Result LayOut(FontAtlas& atlas, Ahead ahead) {
    Result result;
    result.blocks.push_back(atlas.Layout(kDrawn[0].utf8, kDrawn[0].style, 32, 0, HorizontalAlign::Left));
    if (ahead != Ahead::No) atlas.PrepareAhead(kAhead);
    if (ahead == Ahead::Finished) atlas.FinishPreparing();
    for (size_t i = 1; i < kDrawn.size(); ++i) {
        result.blocks.push_back(atlas.Layout(kDrawn[i].utf8, kDrawn[i].style, 32, 200, HorizontalAlign::Center));
    }
    result.pixels = atlas.pixels();
    result.version = atlas.version();
    return result;
}

void ExpectSameBlock(const TextBlock& made, const TextBlock& expected) {
    EXPECT_EQ(made.lines, expected.lines);
    EXPECT_EQ(made.size.x, expected.size.x);
    EXPECT_EQ(made.size.y, expected.size.y);
    ASSERT_EQ(made.glyphs.size(), expected.glyphs.size());
    for (size_t g = 0; g < made.glyphs.size(); ++g) {
        EXPECT_EQ(made.glyphs[g].min.x, expected.glyphs[g].min.x) << "glyph " << g;
        EXPECT_EQ(made.glyphs[g].min.y, expected.glyphs[g].min.y) << "glyph " << g;
        EXPECT_EQ(made.glyphs[g].max.x, expected.glyphs[g].max.x) << "glyph " << g;
        EXPECT_EQ(made.glyphs[g].uvMin.x, expected.glyphs[g].uvMin.x) << "glyph " << g;
        EXPECT_EQ(made.glyphs[g].uvMin.y, expected.glyphs[g].uvMin.y) << "glyph " << g;
        EXPECT_EQ(made.glyphs[g].uvMax.x, expected.glyphs[g].uvMax.x) << "glyph " << g;
        EXPECT_EQ(made.glyphs[g].uvMax.y, expected.glyphs[g].uvMax.y) << "glyph " << g;
    }
}

TEST(FontAtlasTest, GlyphsMadeAheadGiveTheSameAtlasAndLayoutAsGlyphsMadeOnUse) {
    FontAtlas plain;
    ASSERT_TRUE(plain.error(FontStyle::Bold).empty()) << plain.error(FontStyle::Bold);
    const Result expected = LayOut(plain, Ahead::No);
    ASSERT_GT(expected.version, 1u);

    for (const Ahead ahead : {Ahead::Finished, Ahead::Racing}) {
        SCOPED_TRACE(ahead == Ahead::Finished ? "thread finished first" : "thread racing the layout");
        FontAtlas atlas;
        const Result made = LayOut(atlas, ahead);
        EXPECT_EQ(made.version, expected.version);
        EXPECT_TRUE(made.pixels == expected.pixels) << "the atlas's pixels differ";
        ASSERT_EQ(made.blocks.size(), expected.blocks.size());
        for (size_t b = 0; b < made.blocks.size(); ++b) {
            SCOPED_TRACE(kDrawn[b].utf8);
            ExpectSameBlock(made.blocks[b], expected.blocks[b]);
        }
    }
}

TEST(FontAtlasTest, AnAtlasGoesWhileItsThreadIsStillMakingGlyphs) {
    std::vector<FontAtlas::TextToPrepare> many;
    for (int i = 0; i < 4; ++i) {
        std::string text;
        for (uint32_t cp = 0x21; cp < 0x7F; ++cp) text += static_cast<char>(cp);
        many.push_back({static_cast<FontStyle>(i), text});
    }
    auto atlas = std::make_unique<FontAtlas>();
    atlas->PrepareAhead(many);
    // Stops the thread instead of leaving it on freed faces (which the sanitizer build sees).
    atlas.reset();
}

}  // namespace
