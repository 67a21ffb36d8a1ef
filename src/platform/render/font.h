#pragma once
// The game's font, DejaVu Sans, rasterised with stb_truetype into signed-distance glyphs that
// stay crisp at any size (the edge is found per pixel when drawing, not baked at one size).
// Glyphs are made on first use and packed into one atlas shared by every style; a backend
// uploads the atlas again whenever its version changes.
//
// Layout units: a font size is the height of the em square; lines are laid out downwards from
// the top of the block, y pointing up, so a block's glyphs have y <= 0.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/text.h"

namespace platform {

enum class HorizontalAlign { Left, Center, Right };

struct LaidOutGlyph {
    Vector2 min, max;  // the glyph's box, in the block's units
    Vector2 uvMin, uvMax;
};

struct TextBlock {
    std::vector<LaidOutGlyph> glyphs;
    Vector2 size{0, 0};  // width of the widest line (or the wrap width), height of all lines
    int lines = 0;
};

class FontAtlas {
public:
    static constexpr int kAtlasSize = 1024;  // [Units: pixels] square, one byte per pixel
    // How far the atlas's distances reach either side of an edge. [Units: atlas pixels]
    static constexpr float kDistanceRange = 5;
    // The em size glyphs are rasterised at. [Units: atlas pixels]
    static constexpr float kGlyphEm = 40;

    // The process's atlas (fonts are files; every engine uses the same).
    static FontAtlas& Shared();

    // Lays text out: "\n" breaks lines; with wrapWidth > 0, words wrap to stay within it.
    TextBlock Layout(std::string_view utf8, FontStyle style, float fontSize, float wrapWidth, HorizontalAlign align);
    // The width of one line of text (no breaks). [Units: as fontSize]
    float MeasureLine(std::string_view utf8, FontStyle style, float fontSize);
    // The height of one line. [Units: as fontSize]
    float LineHeight(FontStyle style, float fontSize);

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Changes whenever a glyph is added.
    uint64_t version() const { return version_; }
    // Why a style could not be loaded; empty when it could.
    std::string error(FontStyle style);

    // Starts making the distance fields of these texts' characters on a thread, so that a
    // caller with other work to do (a window and its GL context being made) finds them done
    // when it lays the texts out. Only the fields are made ahead: a glyph still joins the atlas
    // when it is first used, so the atlas is the same whether or not this ran. A glyph asked
    // for before the thread has got to it is made where it is asked for, as without this.
    struct TextToPrepare {
        FontStyle style;
        std::string utf8;
    };
    void PrepareAhead(const std::vector<TextToPrepare>& texts);
    // Waits until every field asked for ahead is made.
    void FinishPreparing();

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    struct Face;
    struct Glyph {
        bool present = false;
        Vector2 offset{0, 0};  // the box's bottom-left from the pen, per unit of em, y up
        Vector2 size{0, 0};    // per unit of em
        float advance = 0;     // per unit of em
        Vector2 uvMin{0, 0}, uvMax{0, 0};
    };

    // A glyph's distance field as stb_truetype makes it, before it is packed.
    struct Field {
        int width = 0, height = 0, xoff = 0, yoff = 0;
        std::vector<unsigned char> pixels;  // empty for a blank glyph (a space)
    };

private:
    Face* FaceOf(FontStyle style);
    bool TakePrepared(Face& face, uint32_t codepoint, Field& field);
    void StopPreparing();
    const Glyph& GlyphOf(Face& face, uint32_t codepoint);
    bool Pack(int width, int height, int& x, int& y);

    std::vector<std::unique_ptr<Face>> faces_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool fullReported_ = false;
    // Fields made ahead, per face, guarded by preparedMutex_; the thread only reads the faces.
    std::mutex preparedMutex_;
    std::atomic<bool> stopPreparing_{false};
    std::thread preparing_;
};

// The next code point of UTF-8 text at `at`, which moves past it; U+FFFD for a broken sequence.
uint32_t NextCodepoint(std::string_view text, size_t& at);

}  // namespace platform
