// Real encodes through both linked backends, decoded again with libmpg123; the WAV header
// rules; start codes of the real backends; the shared library's exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstring>

#include "outside/gogo/wav_header.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "utils/mp3enc/tests/mp3enc_support.h"

namespace yx::mp3enc::test {
namespace {

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};

// Returns an empty Decoded (rate 0, channels 0, no samples) when no handle can be made or the file
// cannot be opened, so callers see a failed decode as a mismatch rather than a crash.
Decoded decode(const std::string& nativePath) {
    Decoded d;
    mpg123_init();
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return d;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clearing every output format first means only the four listed rates in signed 16-bit are
    // accepted, which is what lets the read buffer be taken as int16_t samples below.
    mpg123_format_none(h);
    for (long rate : {32000L, 44100L, 48000L, 22050L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h, nativePath.c_str()) == MPG123_OK) {
        int enc = 0;
        mpg123_getformat(h, &d.rate, &d.channels, &enc);
        unsigned char buf[16384];
        size_t done = 0;
        for (;;) {
            // Samples are appended before the return code is checked, because a call that ends the
            // loop can still have delivered bytes in done; done / 2 turns bytes into 16-bit
            // samples.
            const int r = mpg123_read(h, buf, sizeof buf, &done);
            const auto* s = reinterpret_cast<const int16_t*>(buf);
            d.samples.insert(d.samples.end(), s, s + done / 2);
            // A format change only restarts the read; any other non-OK answer, end of stream
            // included, ends decoding.
            if (r == MPG123_NEW_FORMAT) continue;
            if (r != MPG123_OK) break;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return d;
}

// The best normalised correlation of channel 0 over lags 0..maxLag.
double bestCorrelation(const std::vector<int16_t>& in, const std::vector<int16_t>& out, int channels, int maxLag) {
    // Counts are in frames; only channel 0 is compared, by stepping through the interleaved
    // samples channels at a time.
    const size_t n = in.size() / static_cast<size_t>(channels);
    const size_t m = out.size() / static_cast<size_t>(channels);
    double best = -1;
    // A lag shifts the output later against the input, so lag 1000 compares input frame i with
    // output frame i + 1000, covering delay that the encode and decode put in front of the signal.
    for (int lag = 0; lag <= maxLag; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        // The sum stops at whichever ends first, the input or the lagged output.
        for (size_t i = 0; i < n && i + static_cast<size_t>(lag) < m; ++i) {
            const double x = in[i * static_cast<size_t>(channels)];
            const double y = out[(i + static_cast<size_t>(lag)) * static_cast<size_t>(channels)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        // Lags where either side has no energy are skipped to avoid dividing by zero; if every lag
        // is skipped the result stays -1.
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

// Keeps the linked table and only marks the gogo entry absent, so the loader skips it and takes
// the BladeEnc-style entry instead.
Environment realBackends(bool gogoPresent) {
    Environment env;
    env.backends.gogo.present = gogoPresent;
    return env;
}

// Any negative progress counts as finished, kNotRunning included, so a failed job also ends the
// wait; callers then check for 1000 themselves.
bool finishes(const Front& f) {
    return eventually([&f] { return f.progress() == 1000 || f.progress() < 0; });
}

TEST_F(FrontTest, RealEncodeDecodesBackToTheInput) {
    for (bool gogoKind : {true, false})
        for (int channels : {2, 1}) {
            SCOPED_TRACE(std::string(gogoKind ? "gogo-style " : "BladeEnc-style ") + (channels == 2 ? "stereo" : "mono"));
            // Three seconds at 44100 Hz: 132300 frames.
            const size_t frames = 3 * 44100;
            const auto samples = toneSamples(frames, channels, 44100);
            WavSpec spec;
            spec.channels = channels;
            spec.frames = frames;
            writeFile(path("tone.wav"), wavBytes(spec, &samples));
            Front f(realBackends(gogoKind));
            ASSERT_EQ(f.loadEncoder(), 1);
            ASSERT_EQ(f.kind(), gogoKind ? kKindGogo : kKindBlade);
            ASSERT_EQ(f.startFile(path("tone.wav").c_str(), path("tone.mp3").c_str(), 128), kSuccess);
            ASSERT_TRUE(finishes(f));
            ASSERT_EQ(f.progress(), 1000);
            EXPECT_EQ(f.result(), kSuccess);
            // Every input byte is counted: stereo gives 132300 × 2 samples × 2 bytes = 529200.
            EXPECT_EQ(f.processedWord(), static_cast<int32_t>(samples.size() * 2));
            EXPECT_EQ(f.stop(), 0);

            const auto native = sys::toNative(path("tone.mp3"));
            ASSERT_TRUE(native);
            const Decoded d = decode(*native);
            EXPECT_EQ(d.rate, 44100);
            ASSERT_EQ(d.channels, channels);
            const size_t decodedFrames = d.samples.size() / static_cast<size_t>(channels);
            // Decoding may add padding but should lose nothing; up to three MP3 frames of 1152
            // samples (3456 frames) beyond the input are allowed.
            EXPECT_GE(decodedFrames, frames);
            EXPECT_LE(decodedFrames, frames + 3 * 1152);
            // Up to 3000 frames of lag are searched so that padding at the start cannot pull the
            // correlation below 0.95.
            EXPECT_GE(bestCorrelation(samples, d.samples, channels, 3000), 0.95);
        }
}

TEST_F(FrontTest, RealBackendsAnswerBadInputWithStartCodes) {
    WavSpec eightBit;
    eightBit.bits = 8;
    WavSpec oddRate;
    oddRate.rate = 12345;
    writeFile(path("text.wav"), "Just some text, certainly no RIFF header.\r\n");
    writeFile(path("eight.wav"), wavBytes(eightBit));
    writeFile(path("odd.wav"), wavBytes(oddRate));
    writeFile(path("good.wav"), wavBytes({}));
    struct Case {
        const char* input;
        const char* output;
        int32_t code;
    };
    const Case cases[] = {
        {"missing.wav", "out.mp3", kNoInput},
        {"text.wav", "out.mp3", kNotWave},
        {"eight.wav", "out.mp3", kNotWave},
        {"odd.wav", "out.mp3", kNotWave},
        {"good.wav", "no folder\\out.mp3", kNoOutput},
    };
    for (bool gogoKind : {true, false}) {
        Front f(realBackends(gogoKind));
        ASSERT_EQ(f.loadEncoder(), 1);
        for (const Case& c : cases) {
            EXPECT_EQ(f.startFile(path(c.input).c_str(), path(c.output).c_str(), 128), c.code)
                << (gogoKind ? "gogo-style " : "BladeEnc-style ") << c.input;
            // A start that fails before the job runs leaves that same code as the result and the
            // front idle, and stop still answers 0.
            EXPECT_EQ(f.result(), c.code);
            EXPECT_EQ(f.progress(), kNotRunning);
            EXPECT_EQ(f.stop(), 0);
        }
    }
}

TEST(WavHeaderTest, ChunksAreWalkedAndTheFormatChecked) {
    WavSpec list;
    list.listChunkBeforeData = true;
    WavSpec mono;
    mono.channels = 1;
    WavSpec eight;
    eight.bits = 8;
    WavSpec floats;
    floats.formatTag = 3;
    floats.bits = 32;
    WavSpec extensible;
    extensible.formatTag = 0xFFFE;
    WavSpec three;
    three.channels = 3;
    std::string dataFirst = wavBytes({});
    // Renaming the "fmt " chunk to "data" puts sample data ahead of any format, which the parser
    // refuses as Unsupported rather than NeedMore.
    std::memcpy(&dataFirst[12], "data", 4);  // the "fmt " chunk renamed: data comes without a format

    struct Case {
        const char* name;
        std::string bytes;
        gogo::WavStatus status;
        uint64_t dataOffset;
    };
    const Case cases[] = {
        {"canonical", wavBytes({}), gogo::WavStatus::Ok, 44},
        {"list chunk", wavBytes(list), gogo::WavStatus::Ok, 44 + 8 + 14},
        {"mono", wavBytes(mono), gogo::WavStatus::Ok, 44},
        {"8-bit", wavBytes(eight), gogo::WavStatus::Unsupported, 0},
        {"float", wavBytes(floats), gogo::WavStatus::Unsupported, 0},
        {"extensible", wavBytes(extensible), gogo::WavStatus::Unsupported, 0},
        {"3 channels", wavBytes(three), gogo::WavStatus::Unsupported, 0},
        {"no format", dataFirst, gogo::WavStatus::Unsupported, 0},
        {"cut in the header", wavBytes({}).substr(0, 30), gogo::WavStatus::NeedMore, 0},
        {"riff only", "RIFF", gogo::WavStatus::NeedMore, 0},
        {"text", "Hello, world", gogo::WavStatus::NotWave, 0},
        {"avi", std::string("RIFF\x10\0\0\0AVI LIST", 16), gogo::WavStatus::NotWave, 0},
    };
    for (const Case& c : cases) {
        const gogo::WavInfo info = gogo::parseWavHeader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(info.status, c.status) << c.name;
        if (c.status == gogo::WavStatus::Ok) {
            EXPECT_EQ(info.dataOffset, c.dataOffset) << c.name;
        }
    }
    // Sixty bytes, a little more than the 44-byte header, are enough for the channels and rate to
    // be read.
    const auto m = gogo::parseWavHeader(wavBytes(mono).data(), 60);
    EXPECT_EQ(m.channels, 1);
    EXPECT_EQ(m.sampleRate, 44100u);
}

TEST_F(FrontTest, SharedLibraryExportsTheFrontAndItsCounter) {
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so every call below goes
    // through dlsym.
    void* lib = dlopen(ZULMP3ENC_SHARED_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"mp3encGetEncoder", "mp3encGetProgress", "mp3encLoadEncoder", "mp3encProcessedBytes",
                             "mp3encSetOutputFormat", "mp3encSetQuality", "mp3encSetReaderCallback", "mp3encStartFile",
                             "mp3encStartStream", "mp3encStop", "mp3encStopStream", "mp3encUnloadEncoder", "mp3encGetResult"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    auto load = reinterpret_cast<int32_t (*)()>(dlsym(lib, "mp3encLoadEncoder"));
    auto progress = reinterpret_cast<int32_t (*)()>(dlsym(lib, "mp3encGetProgress"));
    auto start = reinterpret_cast<int32_t (*)(const char*, const char*, int32_t)>(dlsym(lib, "mp3encStartFile"));
    auto result = reinterpret_cast<int32_t (*)()>(dlsym(lib, "mp3encGetResult"));
    auto stop = reinterpret_cast<int32_t (*)()>(dlsym(lib, "mp3encStop"));
    auto unload = reinterpret_cast<int32_t (*)()>(dlsym(lib, "mp3encUnloadEncoder"));
    const auto* processed = static_cast<const int32_t*>(dlsym(lib, "mp3encProcessedBytes"));
    // The library's one front starts unloaded: progress and start both give -1 (kNoEncoder), and
    // the start never touches the paths.
    EXPECT_EQ(progress(), -1);
    EXPECT_EQ(start("c:\\a.wav", "c:\\a.mp3", 128), -1);
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(progress(), -10);
    // A missing input fails inside the start call with -3, the processed counter stays 0, and
    // unloading brings progress back to -1.
    EXPECT_EQ(start("c:\\missing\\a.wav", "c:\\a.mp3", 128), -3);
    EXPECT_EQ(result(), -3);
    EXPECT_EQ(*processed, 0);
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(unload(), 0);
    EXPECT_EQ(progress(), -1);
    dlclose(lib);
}

}  // namespace
}  // namespace yx::mp3enc::test
