/*
 * Turns UTF-8 text into positioned glyph boxes and keeps the distance-field atlas those boxes
 * sample. Layout and MeasureLine decode text with NextCodepoint, get a face from FaceOf, which
 * opens its file on first request, and look characters up through GlyphOf. GlyphOf caches the
 * metrics and, on a first meeting, takes a field the worker thread has made or makes one itself,
 * then packs it into the atlas. Metrics stay in ems until the end, where they are multiplied by
 * the font size. The worker adds only to each face's prepared map, under preparedMutex_; faces_,
 * the glyph caches and the atlas belong to the calling thread and have no lock.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/core/log.h"

namespace platform {

// The stb_truetype info points into data, so those bytes must stay in place and unchanged once the
// face is open. A non-empty error marks a face that cannot be used.
struct FontAtlas::Face {
    std::string file;
    std::string error;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units to ems
    float ascent = 0, descent = 0, lineGap = 0;  // ems
    std::map<uint32_t, Glyph> glyphs;
    std::map<uint32_t, Field> prepared;  // made ahead, not yet packed (under preparedMutex_)
};

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

const char* FileOf(FontStyle style) {
    switch (style) {
        case FontStyle::Normal: return "DejaVuSans.ttf";
        case FontStyle::Bold: return "DejaVuSans-Bold.ttf";
        case FontStyle::Italic: return "DejaVuSans-Oblique.ttf";
        case FontStyle::BoldItalic: return "DejaVuSans-BoldOblique.ttf";
    }
    return "DejaVuSans.ttf";
}

// In one read of the file's size: a face is over 700 KB, and copying it a character at a time
// through a stream iterator took a millisecond of the start.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    // Opening at the end makes tellg give the size, which is why the position goes back to 0
    // before the read. An empty file and a failed tellg (-1) are both refused.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}

void OpenFace(FontAtlas::Face& face, FontStyle style) {
    face.file = std::string(STAIRRUN_FONT_DIR) + "/" + FileOf(style);
    if (!ReadFile(face.file, face.data)) {
        face.error = face.file + ": cannot read the font file (Debian package fonts-dejavu-core)";
        return;
    }
    if (!stbtt_InitFont(&face.info, face.data.data(), stbtt_GetFontOffsetForIndex(face.data.data(), 0))) {
        face.error = face.file + ": not a font stb_truetype can read";
        return;
    }
    // This is one over the font's units per em: with 2048 units, an advance of 1024 becomes 0.5
    // em.
    face.emScale = stbtt_ScaleForMappingEmToPixels(&face.info, 1.0f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
    face.ascent = static_cast<float>(ascent) * face.emScale;
    face.descent = static_cast<float>(descent) * face.emScale;
    face.lineGap = static_cast<float>(gap) * face.emScale;
}

float LineHeightOf(const FontAtlas::Face& face) { return face.ascent - face.descent + face.lineGap; }

// A character the face lacks is drawn as its question mark.
int GlyphIndexOf(const FontAtlas::Face& face, uint32_t codepoint) {
    // stb_truetype gives index 0 for a character the face lacks. U+FFFD itself keeps that index,
    // so broken text shows the font's own missing-glyph shape and not a question mark.
    const int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(codepoint));
    return index == 0 && codepoint != kReplacement ? stbtt_FindGlyphIndex(&face.info, '?') : index;
}

// Reads the face only, so it may run on another thread than the atlas's.
FontAtlas::Field MakeField(const FontAtlas::Face& face, uint32_t codepoint) {
    FontAtlas::Field field;
    const float pixelScale = face.emScale * FontAtlas::kGlyphEm;
    // With a range of 5 the padding is 6 pixels, one more than the distances reach, so the field
    // falls to 0 before its border. The edge is stored as 128 and each pixel of distance changes
    // it by 25.6: 2.5 pixels outside gives 64, and 5 pixels outside gives 0.
    const int padding = static_cast<int>(FontAtlas::kDistanceRange) + 1;
    unsigned char* sdf = stbtt_GetGlyphSDF(&face.info, pixelScale, GlyphIndexOf(face, codepoint), padding, 128,
                                           128.0f / FontAtlas::kDistanceRange, &field.width, &field.height, &field.xoff,
                                           &field.yoff);
    if (!sdf) return field;  // blank: a space
    field.pixels.assign(sdf, sdf + static_cast<size_t>(field.width) * static_cast<size_t>(field.height));
    stbtt_FreeSDF(sdf, nullptr);
    return field;
}

// Where threads are missing (a page built without them) nothing is made ahead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kCanPrepareAhead = false;
#else
constexpr bool kCanPrepareAhead = true;
#endif

struct Line {
    std::vector<uint32_t> codepoints;
    float width = 0;  // ems
};

}  // namespace

// Needs `at` to be inside the text, and moves it by at least one byte, so the callers' loops end.
uint32_t NextCodepoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    // A byte that cannot lead a sequence, or a sequence cut off by the end of the text, costs one
    // byte. The bytes left over are then read on their own and may give further U+FFFD.
    if (extra < 0 || at + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++at;
        return kReplacement;
    }
    // The mask keeps the lead byte's payload: five bits with one following byte, four with two,
    // three with three. E2 82 AC starts as 2, becomes 130, then 0x20AC.
    uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + static_cast<size_t>(i));
        if ((next & 0xC0) != 0x80) {
            // Stops on the offending byte, not past it, since it may start a character: C3 41
            // gives U+FFFD and then "A".
            at += static_cast<size_t>(i);
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    at += static_cast<size_t>(extra) + 1;
    return cp;
}

FontAtlas& FontAtlas::Shared() {
    static FontAtlas atlas;
    return atlas;
}

FontAtlas::FontAtlas() : pixels_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {
    // A solid white corner: untextured UI shapes sample it.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) pixels_[static_cast<size_t>(y * kAtlasSize + x)] = 255;
    }
    // Leaves two blank columns after the white corner. The shelf height need not count the corner,
    // because a packed field is taller than 4 pixels through its padding alone.
    shelfX_ = 6;
}

FontAtlas::~FontAtlas() { StopPreparing(); }

void FontAtlas::StopPreparing() {
    // The worker looks at the flag between glyphs, so the join waits for at most the field in
    // hand. The flag is cleared only after the join; otherwise the next worker would quit at once.
    stopPreparing_ = true;
    if (preparing_.joinable()) preparing_.join();
    stopPreparing_ = false;
}

void FontAtlas::FinishPreparing() {
    if (preparing_.joinable()) preparing_.join();
}

// An earlier run is stopped first. Fields it finished stay available, while those it had not
// reached are dropped unless asked for again.
void FontAtlas::PrepareAhead(const std::vector<TextToPrepare>& texts) {
    if (!kCanPrepareAhead) return;
    StopPreparing();
    // In the order given, each glyph once: the texts needed soonest come first.
    std::vector<std::pair<Face*, uint32_t>> wanted;
    std::set<std::pair<Face*, uint32_t>> seen;
    for (const TextToPrepare& text : texts) {
        Face* face = FaceOf(text.style);  // opened here: the thread must not change faces_
        if (!face) continue;
        for (size_t at = 0; at < text.utf8.size();) {
            const std::pair<Face*, uint32_t> glyph(face, NextCodepoint(text.utf8, at));
            // The key is the face actually used, so a style that fell back to another face shares
            // its entries with that face's own style.
            if (face->glyphs.count(glyph.second) == 0 && seen.insert(glyph).second) wanted.push_back(glyph);
        }
    }
    if (wanted.empty()) return;
    // The list moves into the thread because the local one ends with this call. The face pointers
    // stay good even if faces_ grows, since each face is held by its own unique_ptr.
    preparing_ = std::thread([this, wanted = std::move(wanted)] {
        for (const auto& [face, codepoint] : wanted) {
            if (stopPreparing_) return;
            // Made outside the lock, so a caller in TakePrepared waits only for a map insertion
            // and not for a whole field.
            Field field = MakeField(*face, codepoint);
            const std::lock_guard<std::mutex> lock(preparedMutex_);
            face->prepared.emplace(codepoint, std::move(field));
        }
    });
}

bool FontAtlas::TakePrepared(Face& face, uint32_t codepoint, Field& field) {
    const std::lock_guard<std::mutex> lock(preparedMutex_);
    const auto found = face.prepared.find(codepoint);
    if (found == face.prepared.end()) return false;
    field = std::move(found->second);
    // Once taken, a field is not needed here again: GlyphOf caches the glyph and the atlas holds
    // its pixels.
    face.prepared.erase(found);
    return true;
}

FontAtlas::Face* FontAtlas::FaceOf(FontStyle style) {
    const auto index = static_cast<size_t>(style);
    if (faces_.size() <= index) faces_.resize(index + 1);
    // A face that failed to open is kept with its error, so its file is tried and logged once.
    // Later requests go straight to the fallback.
    if (!faces_[index]) {
        faces_[index] = std::make_unique<Face>();
        OpenFace(*faces_[index], style);
        if (!faces_[index]->error.empty()) Log::Error(faces_[index]->error);
    }
    Face* face = faces_[index].get();
    if (face->error.empty()) return face;
    // A missing oblique face falls back to the upright one of the same weight, then to any.
    if (style == FontStyle::BoldItalic) return FaceOf(FontStyle::Bold);
    if (style != FontStyle::Normal) return FaceOf(FontStyle::Normal);
    return nullptr;
}

std::string FontAtlas::error(FontStyle style) {
    // Makes sure the entry for this style exists. The error returned is the style's own, even when
    // another face stands in for it.
    FaceOf(style);
    const auto index = static_cast<size_t>(style);
    return faces_[index] ? faces_[index]->error : std::string();
}

// Fills the atlas in shelves from left to right, each as high as its tallest field, and does not
// return to a closed shelf. At x 1000 a field 30 wide needs 1031 columns of 1024, so a new shelf
// starts. On failure x and y are left unset.
bool FontAtlas::Pack(int width, int height, int& x, int& y) {
    constexpr int kGap = 1;
    if (shelfX_ + width + kGap > kAtlasSize) {
        shelfY_ += shelfHeight_ + kGap;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height > kAtlasSize || width > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + kGap;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

const FontAtlas::Glyph& FontAtlas::GlyphOf(Face& face, uint32_t codepoint) {
    const auto found = face.glyphs.find(codepoint);
    if (found != face.glyphs.end()) return found->second;
    // Cached before packing, so a glyph that finds no room is not tried again: it keeps its
    // advance and a zero size, and Layout leaves a gap for it. References returned stay valid
    // because map nodes do not move.
    Glyph& glyph = face.glyphs[codepoint];
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, GlyphIndexOf(face, codepoint), &advance, &bearing);
    glyph.present = true;
    glyph.advance = static_cast<float>(advance) * face.emScale;
    Field field;
    if (!TakePrepared(face, codepoint, field)) field = MakeField(face, codepoint);
    if (field.pixels.empty()) return glyph;  // blank: a space
    const int w = field.width, h = field.height;
    int x = 0, y = 0;
    if (Pack(w, h, x, y)) {
        for (int row = 0; row < h; ++row) {
            std::copy_n(field.pixels.begin() + static_cast<std::ptrdiff_t>(row * w), w,
                        pixels_.begin() + static_cast<std::ptrdiff_t>((y + row) * kAtlasSize + x));
        }
        const float inv = 1.0f / kAtlasSize;
        // Field rows run from the top down while glyph boxes have y up, so uvMin, the bottom-left
        // corner, takes the larger v.
        glyph.uvMin = {static_cast<float>(x) * inv, static_cast<float>(y + h) * inv};
        glyph.uvMax = {static_cast<float>(x + w) * inv, static_cast<float>(y) * inv};
        // yoff counts down from the baseline to the field's top. With yoff -35 and height 41 the
        // bottom lies 6 pixels below it, an offset of -0.15 em.
        glyph.offset = {static_cast<float>(field.xoff) / kGlyphEm, -static_cast<float>(field.yoff + h) / kGlyphEm};
        glyph.size = {static_cast<float>(w) / kGlyphEm, static_cast<float>(h) / kGlyphEm};
        ++version_;
    } else if (!fullReported_) {
        fullReported_ = true;
        Log::Error(Concat("the font atlas (", kAtlasSize, " x ", kAtlasSize, ") is full; further new characters are not drawn"));
    }
    return glyph;
}

float FontAtlas::LineHeight(FontStyle style, float fontSize) {
    Face* face = FaceOf(style);
    return face ? LineHeightOf(*face) * fontSize : fontSize;
}

// Measuring makes and packs glyphs not met before, so it can change the atlas version.
float FontAtlas::MeasureLine(std::string_view utf8, FontStyle style, float fontSize) {
    Face* face = FaceOf(style);
    if (!face) return 0;
    float width = 0;
    for (size_t at = 0; at < utf8.size();) width += GlyphOf(*face, NextCodepoint(utf8, at)).advance;
    return width * fontSize;
}

namespace {

// Greedy word wrap of one paragraph into lines no wider than `limit` ems (a single word that
// is wider stays whole on its own line).
template <class Advance>
void WrapParagraph(const std::vector<uint32_t>& text, float limit, Advance advance, std::vector<Line>& lines) {
    Line line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        float wordWidth = 0;
        while (end < text.size() && text[end] != ' ') wordWidth += advance(text[end++]);
        const float spaceWidth = line.codepoints.empty() ? 0 : advance(' ');
        // With a limit of 10, a line of 6, a space of 0.3 and a word of 4 come to 10.3, so the
        // word starts a new line. An empty line takes its word whatever the width.
        if (limit > 0 && !line.codepoints.empty() && line.width + spaceWidth + wordWidth > limit) {
            lines.push_back(std::move(line));
            // Moving a Line leaves its width behind, so it must be reset.
            line = Line{};
        } else if (!line.codepoints.empty()) {
            line.codepoints.push_back(' ');
            line.width += spaceWidth;
        }
        line.codepoints.insert(line.codepoints.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                               text.begin() + static_cast<std::ptrdiff_t>(end));
        line.width += wordWidth;
        i = end;
        while (i < text.size() && text[i] == ' ') {
            // The first space after a word is held back until the next word joins the line, and is
            // lost at a break or the paragraph's end. Further spaces are added here, so runs keep
            // their width within a line.
            if (i > end) {
                line.codepoints.push_back(' ');
                line.width += advance(' ');
            }
            ++i;
        }
    }
    // Runs for an empty paragraph too, which is how a blank line keeps its height.
    lines.push_back(std::move(line));
}

}  // namespace

TextBlock FontAtlas::Layout(std::string_view utf8, FontStyle style, float fontSize, float wrapWidth,
                            HorizontalAlign align) {
    TextBlock block;
    Face* face = FaceOf(style);
    if (!face || fontSize <= 0) return block;
    auto advance = [&](uint32_t cp) { return GlyphOf(*face, cp).advance; };

    std::vector<Line> lines;
    std::vector<uint32_t> paragraph;
    for (size_t at = 0; at <= utf8.size();) {
        // One pass beyond the end supplies a final line break that flushes the last paragraph.
        // Even empty text therefore gives one line, and the size() - 1 below cannot wrap around.
        const uint32_t cp = at < utf8.size() ? NextCodepoint(utf8, at) : (++at, '\n');
        if (cp == '\n') {
            WrapParagraph(paragraph, wrapWidth > 0 ? wrapWidth / fontSize : 0, advance, lines);
            paragraph.clear();
        } else if (cp != '\r') {
            paragraph.push_back(cp);
        }
    }
    float widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    const float boxWidth = wrapWidth > 0 ? wrapWidth / fontSize : widest;
    const float lineHeight = LineHeightOf(*face);
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        // In a box of 10 ems, a line of 6 starts at 2 when centred and at 4 when aligned right.
        float penX = align == HorizontalAlign::Left ? 0 : (boxWidth - line.width) * (align == HorizontalAlign::Center ? 0.5f : 1.0f);
        const float baseline = -(face->ascent + lineHeight * static_cast<float>(n));
        for (size_t i = 0; i < line.codepoints.size(); ++i) {
            const Glyph& g = GlyphOf(*face, line.codepoints[i]);
            // Blank glyphs and those that found no room have no box, but still move the pen.
            if (g.size.x > 0) {
                const Vector2 min(penX + g.offset.x, baseline + g.offset.y);
                block.glyphs.push_back({min * fontSize, (min + g.size) * fontSize, g.uvMin, g.uvMax});
            }
            penX += g.advance;
            if (i + 1 < line.codepoints.size()) {
                penX += static_cast<float>(stbtt_GetCodepointKernAdvance(&face->info, static_cast<int>(line.codepoints[i]),
                                                                          static_cast<int>(line.codepoints[i + 1]))) *
                        face->emScale;
            }
        }
    }
    block.lines = static_cast<int>(lines.size());
    block.size = {boxWidth * fontSize, (face->ascent - face->descent + lineHeight * static_cast<float>(lines.size() - 1)) * fontSize};
    return block;
}

}  // namespace platform
