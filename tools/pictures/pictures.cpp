// Reads the game's screenshots for review: how much of each is pure white, how smooth its
// edges are, and one contact sheet with every picture scaled into a grid under its name.
//
//   pictures white A.png [B.png ...]            prints "fraction name" per picture
//   pictures edges A.png [B.png ...]            prints "mixed-fraction strong-edges name" per
//                                               picture (see platform/render/edge_measure.h)
//   pictures sheet OUT.png COLUMNS A.png [...]  writes the contact sheet
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_easy_font.h>

#include "platform/render/edge_measure.h"

namespace {

// Loads pictures and either prints how much of each is pure white or draws them all into one PNG
// grid. main picks White or Sheet, and both read files through Load into a Picture, whose pixels
// are packed three bytes each with no padding between rows; Fill and Blit index on that basis.
// Sheet sizes the picture and paints the background first, then draws a label and a picture into
// each cell. An unreadable picture is reported and skipped and makes the exit status 1, while
// wrong usage gives 2.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows top-down
};

bool Load(const char* file, Picture& out) {
    int channels = 0;
    // The last argument makes stb deliver RGB whatever the file holds; channels receives the
    // file's own count and is not needed further. The buffer belongs to stb, so it is copied and
    // then freed.
    unsigned char* data = stbi_load(file, &out.width, &out.height, &channels, 3);
    if (!data) {
        std::fprintf(stderr, "pictures: %s: cannot read the picture (%s)\n", file, stbi_failure_reason());
        return false;
    }
    out.rgb.assign(data, data + static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
    stbi_image_free(data);
    return true;
}

// Only 255 in all three channels counts; 254 does not. One such pixel out of four gives 0.25, and
// a picture without pixels gives 0 rather than dividing by zero.
double WhiteFraction(const Picture& p) {
    size_t white = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        if (p.rgb[i] == 255 && p.rgb[i + 1] == 255 && p.rgb[i + 2] == 255) ++white;
    }
    const size_t pixels = p.rgb.size() / 3;
    return pixels ? static_cast<double>(white) / static_cast<double>(pixels) : 0.0;
}

// Loads each file and prints its line; 1 when any of them does not load (it says why).
template <class PrintLine>
int EachPicture(int count, char** files, const PrintLine& printLine) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        Picture p;
        if (!Load(files[i], p)) {
            status = 1;
            continue;
        }
        printLine(p, files[i]);
    }
    return status;
}

int White(int count, char** files) {
    return EachPicture(count, files, [](const Picture& p, const char* file) { std::printf("%.4f %s\n", WhiteFraction(p), file); });
}

int Edges(int count, char** files) {
    return EachPicture(count, files, [](const Picture& p, const char* file) {
        const platform::EdgeMeasure m = platform::MeasureEdges(p.rgb.data(), p.width, p.height, 3);
        std::printf("%.4f %zu %s\n", m.MixedFraction(), m.strongEdges, file);
    });
}

// With the gap, a column takes 270 + 8 = 278 pixels and a row 480 + 22 + 8 = 510.
constexpr int kCellWidth = 270, kCellHeight = 480, kLabelHeight = 22, kGap = 8;
constexpr unsigned char kBackground[3] = {30, 34, 48};

// Covers x0 to x1 and y0 to y1 without the end values. Clipping to the sheet lets a long label run
// off the right edge without writing outside the pixels.
void Fill(Picture& sheet, int x0, int y0, int x1, int y1, const unsigned char* color) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, sheet.width), y1 = std::min(y1, sheet.height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) std::memcpy(&sheet.rgb[(static_cast<size_t>(y) * sheet.width + x) * 3], color, 3);
    }
}

// The picture scaled to fit the cell, keeping its shape, by averaging the source pixels under
// each target pixel (a box filter: thin edges stay visible).
void Blit(Picture& sheet, const Picture& p, int cellX, int cellY) {
    // The smaller ratio wins so that both sides fit: 1920 x 1080 gives 270 / 1920 = 0.140625 and
    // becomes 270 x 151, centred 164 below the cell's top. The lower limit of 1 keeps a very thin
    // picture from vanishing.
    const double scale = std::min(static_cast<double>(kCellWidth) / p.width, static_cast<double>(kCellHeight) / p.height);
    const int w = std::max(1, static_cast<int>(p.width * scale)), h = std::max(1, static_cast<int>(p.height * scale));
    const int left = cellX + (kCellWidth - w) / 2, top = cellY + (kCellHeight - h) / 2;
    for (int y = 0; y < h; ++y) {
        // Source rows under target row y: 1080 rows into 151 give 0 to 7 for y = 0 and 7 to 14 for
        // y = 1. When a picture is enlarged the range could be empty, so at least one row is
        // taken, which also keeps n above zero.
        const int sy0 = y * p.height / h, sy1 = std::max(sy0 + 1, (y + 1) * p.height / h);
        for (int x = 0; x < w; ++x) {
            const int sx0 = x * p.width / w, sx1 = std::max(sx0 + 1, (x + 1) * p.width / w);
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx, ++n) {
                    const unsigned char* s = &p.rgb[(static_cast<size_t>(sy) * p.width + sx) * 3];
                    for (int c = 0; c < 3; ++c) sum[c] += s[c];
                }
            }
            // Not clipped as Fill is: the caller must pass a cell that lies wholly inside the
            // sheet.
            unsigned char* d = &sheet.rgb[(static_cast<size_t>(top + y) * sheet.width + left + x) * 3];
            for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(sum[c] / n);
        }
    }
}

// stb_easy_font gives the text as quads of four corners (x, y, z, colour) a pixel apart.
void Label(Picture& sheet, const std::string& text, int x, int y) {
    // Static to keep it off the stack, so each call overwrites the last text. A quad takes 64
    // bytes, which leaves room for 937 of them.
    static char buffer[60000];
    const int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer, sizeof buffer);
    const unsigned char white[3] = {240, 240, 240};
    for (int q = 0; q < quads; ++q) {
        // A corner is 16 bytes, three floats and a colour. The first and third corners are
        // opposite each other, so these two give the whole rectangle.
        const float* v = reinterpret_cast<const float*>(buffer + q * 4 * 16);
        const float* far = reinterpret_cast<const float*>(buffer + q * 4 * 16 + 2 * 16);
        // Doubled, so names read on a sheet viewed at half size.
        Fill(sheet, x + static_cast<int>(v[0] * 2), y + static_cast<int>(v[1] * 2), x + static_cast<int>(far[0] * 2),
             y + static_cast<int>(far[1] * 2), white);
    }
}

int Sheet(const char* out, int columns, int count, char** files) {
    if (columns < 1 || count < 1) {
        std::fprintf(stderr, "pictures: a sheet needs at least one column and one picture\n");
        return 2;
    }
    // Rounds up: 7 pictures in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    Picture sheet;
    // One gap before the first column and one after each: 3 columns are 8 + 3 * 278 = 842 wide.
    sheet.width = kGap + columns * (kCellWidth + kGap);
    sheet.height = kGap + rows * (kCellHeight + kLabelHeight + kGap);
    sheet.rgb.resize(static_cast<size_t>(sheet.width) * sheet.height * 3);
    Fill(sheet, 0, 0, sheet.width, sheet.height, kBackground);
    int status = 0;
    for (int i = 0; i < count; ++i) {
        const int x = kGap + (i % columns) * (kCellWidth + kGap);
        const int y = kGap + (i / columns) * (kCellHeight + kLabelHeight + kGap);
        // Drawn before the picture is loaded, so a file that cannot be read still shows its name
        // above an empty cell.
        Label(sheet, std::filesystem::path(files[i]).stem().string(), x + 2, y + 3);
        Picture p;
        if (!Load(files[i], p)) {
            status = 1;
            continue;
        }
        Blit(sheet, p, x, y + kLabelHeight);
    }
    if (!stbi_write_png(out, sheet.width, sheet.height, 3, sheet.rgb.data(), sheet.width * 3)) {
        std::fprintf(stderr, "pictures: %s: cannot write the contact sheet\n", out);
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "white") == 0) return White(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "edges") == 0) return Edges(argc - 2, argv + 2);
    if (argc >= 5 && std::strcmp(argv[1], "sheet") == 0) return Sheet(argv[2], std::atoi(argv[3]), argc - 4, argv + 4);
    std::fprintf(stderr, "usage: pictures white A.png [B.png ...]\n       pictures edges A.png [B.png ...]\n       pictures sheet OUT.png COLUMNS A.png [B.png ...]\n");
    return 2;
}
