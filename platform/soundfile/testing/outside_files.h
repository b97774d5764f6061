// The sound files a user brings from outside, as a table the tests make with sox and lame:
// a 2 s tone of 440 Hz in every common form, rate and layout, and the broken, cut and empty
// files a user may offer as well. Each entry says what a reader should make of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/soundfile/testing/outside_tools.h"
#include "platform/soundfile/testing/tone_measure.h"

namespace yx::soundfile::testing {

inline constexpr double kToneHz = 440;
inline constexpr double kToneSeconds = 2;

// What a reader makes of a file.
enum class Outcome {
    Plays,         // the whole tone
    PlaysCutShort, // the tone the file holds (kCutSeconds), with a warning that it is cut short
    Empty,
    NotSound,
    Unsupported,
    Damaged,
};
inline constexpr double kCutSeconds = 1;

// How the file is made beyond sox's tone.
enum class Edit {
    None,
    Lame,         // the tone encoded by lame
    Extensible,   // the 16-bit PCM format chunk rewritten in the extensible form
    Broadcast,    // a "bext" chunk before "fmt " and an odd-sized padded chunk before "data"
    CutShort,     // the file ends after kCutSeconds of the sound its header announces
    HeaderCut,    // only the first 30 bytes
    UnknownCodec, // a format tag no reader knows
    Random,       // 20000 random bytes
    NoBytes,      // an empty file
};

struct OutsideFile {
    const char* name;
    std::vector<std::string> format;  // sox's output options (rate, bits, encoding, channels)
    Edit edit;
    Outcome outcome;
    int channels;  // the channels of the library's form (1 or 2)
};

inline const std::vector<OutsideFile>& outsideFiles() {
    static const std::vector<OutsideFile> files{
        {"pcm16_8k.wav", {"-r", "8000", "-b", "16"}, Edit::None, Outcome::Plays, 1},
        {"pcm16_11k.wav", {"-r", "11025", "-b", "16"}, Edit::None, Outcome::Plays, 1},
        {"pcm16_22k.wav", {"-r", "22050", "-b", "16"}, Edit::None, Outcome::Plays, 1},
        {"pcm16_32k.wav", {"-r", "32000", "-b", "16"}, Edit::None, Outcome::Plays, 1},
        {"pcm16_44k.wav", {"-r", "44100", "-b", "16", "-c", "2"}, Edit::None, Outcome::Plays, 2},
        {"pcm16_48k.wav", {"-r", "48000", "-b", "16"}, Edit::None, Outcome::Plays, 1},
        {"pcm16_48k_stereo.wav", {"-r", "48000", "-b", "16", "-c", "2"}, Edit::None, Outcome::Plays, 2},
        {"pcm16_96k.wav", {"-r", "96000", "-b", "16"}, Edit::None, Outcome::Plays, 1},
        {"pcm16_4ch.wav", {"-r", "44100", "-b", "16", "-c", "4"}, Edit::None, Outcome::Plays, 2},
        {"pcm8_22k.wav", {"-r", "22050", "-b", "8", "-e", "unsigned-integer"}, Edit::None, Outcome::Plays, 1},
        {"pcm24_48k.wav", {"-r", "48000", "-b", "24"}, Edit::None, Outcome::Plays, 1},
        {"pcm32_44k.wav", {"-r", "44100", "-b", "32", "-e", "signed-integer"}, Edit::None, Outcome::Plays, 1},
        {"float32_96k.wav", {"-r", "96000", "-b", "32", "-e", "floating-point", "-c", "2"}, Edit::None, Outcome::Plays, 2},
        {"float64_44k.wav", {"-r", "44100", "-b", "64", "-e", "floating-point"}, Edit::None, Outcome::Plays, 1},
        {"alaw_8k.wav", {"-r", "8000", "-e", "a-law"}, Edit::None, Outcome::Plays, 1},
        {"mulaw_8k.wav", {"-r", "8000", "-e", "mu-law"}, Edit::None, Outcome::Plays, 1},
        {"ima_adpcm_22k.wav", {"-r", "22050", "-e", "ima-adpcm"}, Edit::None, Outcome::Plays, 1},
        {"ms_adpcm_44k.wav", {"-r", "44100", "-e", "ms-adpcm"}, Edit::None, Outcome::Plays, 1},
        {"extensible_16.wav", {"-r", "44100", "-b", "16", "-c", "2"}, Edit::Extensible, Outcome::Plays, 2},
        {"broadcast_48k.wav", {"-r", "48000", "-b", "16"}, Edit::Broadcast, Outcome::Plays, 1},
        {"tone.aiff", {"-r", "44100", "-b", "16", "-c", "2"}, Edit::None, Outcome::Plays, 2},
        {"tone.flac", {"-r", "48000", "-b", "24"}, Edit::None, Outcome::Plays, 1},
        {"lame_48k.mp3", {"-r", "48000", "-b", "16", "-c", "2"}, Edit::Lame, Outcome::Plays, 2},
        {"lame_32k.mp3", {"-r", "32000", "-b", "16"}, Edit::Lame, Outcome::Plays, 1},
        {"lame_22k.mp3", {"-r", "22050", "-b", "16", "-c", "2"}, Edit::Lame, Outcome::Plays, 2},
        {"lame_8k.mp3", {"-r", "8000", "-b", "16"}, Edit::Lame, Outcome::Plays, 1},
        {"wav_named.mp3", {"-r", "48000", "-b", "16"}, Edit::None, Outcome::Plays, 1},
        {"cut_short.wav", {"-r", "48000", "-b", "16", "-c", "2"}, Edit::CutShort, Outcome::PlaysCutShort, 2},
        {"header_cut.wav", {"-r", "44100", "-b", "16"}, Edit::HeaderCut, Outcome::Damaged, 0},
        {"unknown_codec.wav", {"-r", "44100", "-b", "16"}, Edit::UnknownCodec, Outcome::Unsupported, 0},
        {"random.wav", {}, Edit::Random, Outcome::NotSound, 0},
        {"random.mp3", {}, Edit::Random, Outcome::NotSound, 0},
        {"empty.wav", {}, Edit::NoBytes, Outcome::Empty, 0},
        {"empty.mp3", {}, Edit::NoBytes, Outcome::Empty, 0},
    };
    return files;
}

// sox and lame, when both are installed.
struct Tools {
    std::string sox, lame;
};
inline std::optional<Tools> findTools() {
    const auto sox = findTool("sox"), lame = findTool("lame");
    if (!sox || !lame) return std::nullopt;
    return Tools{*sox, *lame};
}

namespace detail {

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
inline std::vector<uint8_t> chunk(const char* id, std::vector<uint8_t> body) {
    std::vector<uint8_t> c(id, id + 4);
    c.resize(8);
    put32(c, 4, uint32_t(body.size()));
    if (body.size() % 2) body.push_back(0);
    c.insert(c.end(), body.begin(), body.end());
    return c;
}
// sox's plain 16-bit output: the 16-byte format chunk at 12, the data chunk at 36.
inline bool canonical(const std::vector<uint8_t>& b) {
    return b.size() > 44 && std::memcmp(b.data() + 12, "fmt ", 4) == 0 && b[16] == 16 &&
           std::memcmp(b.data() + 36, "data", 4) == 0;
}
inline std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> b{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& c : chunks) b.insert(b.end(), c.begin(), c.end());
    put32(b, 4, uint32_t(b.size() - 8));
    return b;
}

}  // namespace detail

// Makes the file at a native folder ("/.../in/"); false when a tool failed.
inline bool makeOutsideFile(const Tools& tools, const OutsideFile& f, const std::string& folder) {
    const std::string path = folder + f.name;
    if (f.edit == Edit::NoBytes) return detail::writeBytes(path, {});
    if (f.edit == Edit::Random) {
        std::mt19937 random(20000);
        std::vector<uint8_t> bytes(20000);
        for (uint8_t& b : bytes) b = uint8_t(random());
        return detail::writeBytes(path, bytes);
    }
    const bool viaWav = f.edit != Edit::None || std::string(f.name).ends_with(".mp3");
    const std::string soxOut = viaWav ? path + ".tone.wav" : path;
    std::vector<std::string> args{"-V1", "-n"};
    args.insert(args.end(), f.format.begin(), f.format.end());
    if (viaWav && f.edit != Edit::Lame) args.insert(args.end(), {"-t", "wavpcm"});
    args.insert(args.end(), {soxOut, "synth", "2", "sine", "440", "gain", "-6"});
    if (!runTool(tools.sox, args)) return false;
    if (!viaWav) return true;
    std::vector<uint8_t> b = detail::readBytes(soxOut);
    std::remove(soxOut.c_str());
    if (f.edit == Edit::Lame) {
        detail::writeBytes(soxOut, b);
        // 64 kbit/s: a bit rate every MPEG version offers, and enough for a clean tone.
        const bool ok = runTool(tools.lame, {"--quiet", "-b", "64", soxOut, path});
        std::remove(soxOut.c_str());
        return ok;
    }
    if (f.edit == Edit::None) return detail::writeBytes(path, b);  // a WAV under an MP3's name
    if (!detail::canonical(b)) return false;
    const std::vector<uint8_t> fmt(b.begin() + 20, b.begin() + 36);
    const std::vector<uint8_t> data(b.begin() + 44, b.end());
    switch (f.edit) {
        case Edit::Extensible: {
            std::vector<uint8_t> x = fmt;
            x[0] = 0xFE;
            x[1] = 0xFF;
            const uint8_t tail[] = {22, 0, 16, 0, 3, 0, 0, 0,  // cbSize, valid bits, channel mask
                                    1,  0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
            x.insert(x.end(), std::begin(tail), std::end(tail));
            return detail::writeBytes(path, detail::riff({detail::chunk("fmt ", x), detail::chunk("data", data)}));
        }
        case Edit::Broadcast:
            return detail::writeBytes(path, detail::riff({detail::chunk("bext", std::vector<uint8_t>(602, 0)),
                                                          detail::chunk("fmt ", fmt),
                                                          detail::chunk("junk", {'a', 'b', 'c'}),
                                                          detail::chunk("data", data)}));
        case Edit::CutShort: {
            const size_t held = 44 + size_t(double(b.size() - 44) * kCutSeconds / kToneSeconds);
            b.resize(held);
            return detail::writeBytes(path, b);
        }
        case Edit::HeaderCut:
            b.resize(30);
            return detail::writeBytes(path, b);
        case Edit::UnknownCodec:
            b[20] = 0x34;
            b[21] = 0x12;
            return detail::writeBytes(path, b);
        default:
            return false;
    }
}

// A canonical 16-bit WAV's samples as floats, one channel after the other summed to mono;
// the rate and channels from its header. Empty when the bytes are no such file.
struct Pcm {
    std::vector<float> mono;
    int rate = 0, channels = 0;
};
inline Pcm canonicalPcm(const std::vector<uint8_t>& b) {
    Pcm p;
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0 ||
        std::memcmp(b.data() + 36, "data", 4) != 0 || b[20] != 1 || b[34] != 16)
        return p;
    p.channels = b[22];
    p.rate = int(uint32_t(b[24]) | uint32_t(b[25]) << 8 | uint32_t(b[26]) << 16 | uint32_t(b[27]) << 24);
    if (p.channels < 1) return p;
    const size_t frames = (b.size() - 44) / 2 / size_t(p.channels);
    p.mono.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < p.channels; ++c) {
            const size_t at = 44 + (i * size_t(p.channels) + size_t(c)) * 2;
            sum += float(int16_t(uint16_t(b[at] | b[at + 1] << 8))) / 32768.0f;
        }
        p.mono[i] = sum / float(p.channels);
    }
    return p;
}

// What is wrong with a sound the program stores for an outside file, held against the file's
// tone: not the library's form (44.1 kHz 16-bit PCM with the file's channels), its sounding
// length off by more than 10 ms, or its pitch off by more than 2 cents. Empty when it is right.
inline std::string toneFault(const std::vector<uint8_t>& stored, const OutsideFile& f) {
    const Pcm pcm = canonicalPcm(stored);
    if (pcm.rate != 44100 || pcm.channels != f.channels)
        return "stored at " + std::to_string(pcm.rate) + " Hz with " + std::to_string(pcm.channels) + " channels";
    const double seconds = soundingPart(pcm.mono).seconds(44100);
    const double expected = f.outcome == Outcome::PlaysCutShort ? kCutSeconds : kToneSeconds;
    if (std::fabs(seconds - expected) > 0.010) return "sounds " + std::to_string(seconds) + " s";
    const double off = cents(tonePitch(pcm.mono, 44100), kToneHz);
    if (!(std::fabs(off) <= 2)) return "sounds " + std::to_string(off) + " cents off";
    return {};
}

}  // namespace yx::soundfile::testing
