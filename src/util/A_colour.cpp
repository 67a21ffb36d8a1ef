// Colours of the utility class: hexadecimal colour text and hue, saturation, value edits.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "util/A.h"

namespace {

struct Hsv {
    float h = 0, s = 0, v = 0;  // each 0..1
};

// The largest channel picks a third of the hue circle, centred on 0, 2 or 4 sixths; the difference
// of the other two shifts the hue by at most one sixth either way.
Hsv ToHsv(const platform::Color& c) {
    const float high = std::max({c.r, c.g, c.b});
    const float low = std::min({c.r, c.g, c.b});
    const float span = high - low;
    Hsv hsv{0, high > 0 ? span / high : 0, high};
    // Greys have no hue and keep 0; leaving here also avoids dividing by a zero span.
    if (span <= 0) return hsv;
    float sixths = 0;
    if (high == c.r) {
        sixths = (c.g - c.b) / span;
    } else if (high == c.g) {
        sixths = 2 + (c.b - c.r) / span;
    } else {
        sixths = 4 + (c.r - c.g) / span;
    }
    hsv.h = sixths / 6;
    // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.5 sixths, which wraps
    // to about 0.917.
    if (hsv.h < 0) hsv.h += 1;
    return hsv;
}

platform::Color FromHsv(Hsv hsv) {
    // A hue is a position on a circle; saturation and value are not, so they are clamped.
    const float h = std::isfinite(hsv.h) ? hsv.h - std::floor(hsv.h) : 0.0f;
    const float s = std::clamp(hsv.s, 0.0f, 1.0f);
    const float v = std::clamp(hsv.v, 0.0f, 1.0f);
    const float sixths = h * 6;
    // A tiny negative hue can round to h = 1 and sixths to 6; the remainder returns it to sector
    // 0.
    const int sector = static_cast<int>(sixths) % 6;
    const float f = sixths - std::floor(sixths);
    // p is the lowest channel, q falls and t rises across a sector. Hue 0.25 at full s and v gives
    // sector 1, f 0.5 and (0.5, 1, 0).
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Channels from the digits after '#': one digit per channel (doubled, "f" is "ff") or two.
bool ParseHex(std::string_view digits, platform::Color& out) {
    const size_t count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8) return false;
    const size_t width = count <= 4 ? 1 : 2;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * width < count; ++i) {
        const int hi = HexValue(digits[i * width]);
        const int lo = width == 1 ? hi : HexValue(digits[i * width + 1]);
        if (hi < 0 || lo < 0) return false;
        // In "#f80" the 8 is doubled to 136, about 0.533. Without alpha digits the fourth channel
        // stays 1.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

platform::Color A::HexToColor(std::string_view st) {
    platform::Color colour{1, 1, 1, 1};
    if (!st.empty() && st.front() == '#' && ParseHex(st.substr(1), colour)) return colour;
    platform::Log::Warning(platform::Concat("HexToColor: \"", st,
                                            "\" is not a colour (#RGB, #RGBA, #RRGGBB or #RRGGBBAA); using white"));
    return {1, 1, 1, 1};
}

platform::Color A::ChangeHSV(const platform::Color& col, float val, int which) {
    // A grey has hue 0, so raising only its saturation tints it red.
    Hsv hsv = ToHsv(col);
    if (which == 0) {
        hsv.h = val;
    } else if (which == 1) {
        hsv.s = val;
    } else {
        hsv.v = val;
    }
    return FromHsv(hsv);
}
