/*
 * Turns WAV bytes into a mono 16-bit clip. ReadWav checks the file's size, loads it and names the
 * clip, then ParseWav walks the chunks, remembering the format until the samples turn up.
 * CheckFormat must accept that format before Decode runs, because Decode divides by the channel
 * count and treats whatever is not mu-law as 16-bit.
 */
#include "platform/audio/wav.h"

#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace platform {
namespace {

// Little-endian, so 44 AC 00 00 in hex gives 44100. The caller must have checked that four bytes
// exist at this offset.
uint32_t Read32(std::string_view bytes, size_t at) {
    // Through unsigned char first, or a byte of 0x80 and up could sign-extend into the higher
    // bits.
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

uint16_t Read16(std::string_view bytes, size_t at) {
    const auto b = [&](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at + i])); };
    return static_cast<uint16_t>(b(0) | b(1) << 8);
}

struct Format {
    uint16_t encoding = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bits = 0;
};

constexpr uint16_t kPcm = 1;
constexpr uint16_t kMuLaw = 7;

// Expects why to be empty on entry, since an empty why is what counts as acceptance.
bool CheckFormat(const Format& f, std::string& why) {
    if (f.encoding != kPcm && f.encoding != kMuLaw) {
        why = Concat("is neither PCM nor mu-law (format code ", f.encoding, ")");
    } else if (f.encoding == kPcm && f.bits != 16) {
        why = Concat("has ", f.bits, "-bit PCM samples; only 16-bit ones play");
    } else if (f.encoding == kMuLaw && f.bits != 8) {
        why = Concat("has ", f.bits, "-bit mu-law samples; mu-law has 8");
    }
    if (!why.empty()) return false;
    if (f.channels != 1 && f.channels != 2) why = Concat("has ", f.channels, " channels; only mono or stereo play");
    else if (f.sampleRate < 4000 || f.sampleRate > 96000) why = Concat("has a sample rate of ", f.sampleRate, " Hz");
    return why.empty();
}

// G.711 mu-law: sign, a 3-bit exponent and a 4-bit mantissa, stored inverted.
int16_t FromMuLaw(uint8_t byte) {
    // Byte 0x80 inverts to 0x7f: (120 + 132) << 7 is 32256, less 132 gives 32124. Byte 0x00
    // differs only in the sign bit and gives -32124.
    const int code = ~byte & 0xff;
    const int magnitude = ((((code & 0x0f) << 3) + 0x84) << ((code >> 4) & 0x07)) - 0x84;
    return static_cast<int16_t>(code & 0x80 ? -magnitude : magnitude);
}

int BytesPerSample(const Format& f) { return f.encoding == kMuLaw ? 1 : 2; }

// The index counts single samples across interleaved channels, not frames.
int16_t SampleAt(std::string_view data, const Format& f, size_t index) {
    if (f.encoding == kMuLaw) return FromMuLaw(static_cast<uint8_t>(data[index]));
    return static_cast<int16_t>(Read16(data, index * 2));
}

void Decode(std::string_view data, const Format& f, SoundClip& clip) {
    // Rounds down, dropping a cut-off last frame: 10 bytes of 16-bit stereo make 2 frames.
    const size_t frames = data.size() / (static_cast<size_t>(BytesPerSample(f)) * f.channels);
    clip.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        // An int holds the sum of two channels that int16_t could not: 30000 and 20000 average to
        // 25000.
        int sum = 0;
        for (int c = 0; c < f.channels; ++c) sum += SampleAt(data, f, i * f.channels + c);
        clip.samples[i] = static_cast<int16_t>(sum / f.channels);
    }
    clip.sampleRate = static_cast<int>(f.sampleRate);
}

}  // namespace

bool ParseWav(std::string_view bytes, std::string_view where, SoundClip& clip, std::string& error) {
    const auto fail = [&](const std::string& why) {
        error = Concat("sound ", where, ": ", why);
        return false;
    };
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return fail("is not a WAV file (no RIFF/WAVE header)");
    }
    Format format;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const uint32_t size = Read32(bytes, at + 4);
        const size_t body = at + 8;
        // Subtracting cannot wrap, as the loop condition keeps body within the bytes, whereas body
        // + size could where size_t has 32 bits.
        if (size > bytes.size() - body) return fail(Concat("its '", id, "' chunk runs past the end of the file"));
        if (id == "fmt ") {
            if (size < 16) return fail("its format chunk is too short");
            format = {Read16(bytes, body), Read16(bytes, body + 2), Read32(bytes, body + 4), Read16(bytes, body + 14)};
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("has its samples before its format");
            std::string why;
            if (!CheckFormat(format, why)) return fail(why);
            // Less than one whole frame would decode to an empty clip.
            if (size < static_cast<uint32_t>(BytesPerSample(format)) * format.channels) return fail("has no samples");
            Decode(bytes.substr(body, size), format, clip);
            return true;
        }
        // A 5-byte chunk at 12 has its body at 20 and the next chunk at 26.
        at = body + size + (size & 1u);  // chunks are padded to an even length
    }
    return fail(haveFormat ? "has no samples (no data chunk)" : "has no format chunk");
}

bool ReadWav(const std::filesystem::path& file, SoundClip& clip, std::string& error) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = Concat("sound ", file.string(), ": cannot be read: ", ec.message());
        return false;
    }
    if (size > kMaxWavBytes) {
        error = Concat("sound ", file.string(), ": is ", size, " bytes, more than the ", kMaxWavBytes, " a sound may have");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file gets past this and is refused by ParseWav for its missing header.
    if (!in) {
        error = Concat("sound ", file.string(), ": cannot be read");
        return false;
    }
    clip.name = file.stem().string();
    return ParseWav(bytes.str(), file.string(), clip, error);
}

}  // namespace platform
