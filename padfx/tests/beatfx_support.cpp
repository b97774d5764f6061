/*
 * Builds the shared fixtures of the pad effect tests: deterministic 16-bit test signals, runners
 * that initialise the chain from a constants file inside a new thread and then render or compute a
 * float reference there, a reverb-only impulse response, the 32-sample tail fade, and a SHA-256
 * digest for comparing output. BeatfxTest creates a private temporary root, points the system
 * paths at it and writes the generated constants into its WINDOWS/SYSTEM folder before any test
 * calls DPFX_init. Each runner uses its own thread, so every run starts from the same per-thread
 * random state and two runs with the same set-up can be compared sample for sample.
 */
#include "padfx/tests/beatfx_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "content/padfx/pattern_content.h"
#include "padfx/arith.h"
#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/reverb/reverb_fx.h"
#include "platform/sys/paths.h"

namespace yx::padfx::test {

// Joining before returning lets callers capture locals by reference; an ASSERT that fails inside
// fn only returns from fn, and the caller carries on.
void inFreshThread(const std::function<void()>& fn) {
    std::thread t(fn);
    t.join();
}

std::string defaultConstantsText() {
    // The function-local static builds the text on the first call only; later calls return copies
    // of it.
    static const std::string text = yx::content::makePatternText();
    return text;
}

std::vector<int16_t> noise(size_t n, uint32_t seed, int amplitude) {
    std::vector<int16_t> out(n);
    for (auto& s : out) {
        // Linear congruential step modulo 2^32, so the same seed always gives the same buffer.
        seed = seed * 1664525u + 1013904223u;
        // Takes bits 8..23 of the state and centres them on zero, giving -32768..32767.
        const int v = static_cast<int>((seed >> 8) % 65536u) - 32768;
        // The 64-bit product cannot overflow; the division truncates toward zero, e.g. v = -32768
        // with amplitude 32767 gives -32767.
        s = static_cast<int16_t>(static_cast<int64_t>(v) * amplitude / 32768);
    }
    return out;
}

std::vector<int16_t> constant(size_t n, int16_t value) { return std::vector<int16_t>(n, value); }

std::vector<int16_t> impulse(size_t n, int16_t value, size_t at) {
    std::vector<int16_t> out(n, 0);
    // at must be below n.
    out[at] = value;
    return out;
}

std::vector<int16_t> drumHit(size_t n) {
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        // The frequency term starts at 180 Hz for t = 0 and falls toward 60 Hz as exp(-30 t)
        // decays.
        const double body = std::sin(2 * 3.141592653589793 * (60.0 + 120.0 * std::exp(-t * 30.0)) * t);
        // A 200-sample click whose level ramps linearly from 1 down to 0.
        const double click = (i < 200) ? std::sin(static_cast<double>(i) * 1.7) * (1.0 - i / 200.0) : 0.0;
        // The mix stays within ±1, so peaks stay at or below 30000; the whole hit then decays as
        // exp(-6 t).
        out[i] = static_cast<int16_t>(std::lround((body * 0.8 + click * 0.2) * 30000.0 * std::exp(-t * 6.0)));
    }
    return out;
}

// in is taken by value and rendered in place, so the caller's buffer is untouched; if DPFX_init
// fails, the ASSERT leaves the lambda and in comes back unrendered.
std::vector<int16_t> renderFresh(const std::string& path, std::vector<int16_t> in, const std::function<void()>& setup) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(path.c_str()), 0);
        setup();
        EXPECT_EQ(DPFX_render(in.data(), static_cast<int32_t>(in.size())), 0);
    });
    return in;
}

std::vector<int16_t> floatReferenceFresh(const std::string& path, const std::vector<int16_t>& in,
                                         const std::function<void()>& setup,
                                         const std::function<void(std::vector<float>&)>& stages) {
    std::vector<int16_t> out(in.size());
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(path.c_str()), 0);
        setup();
        // 16-bit values convert to float exactly; stages then run once over the whole buffer.
        std::vector<float> f(in.begin(), in.end());
        stages(f);
        for (size_t i = 0; i < f.size(); ++i) out[i] = floatToSample(f[i]);
    });
    // Applies the same tail fade the renderer applies, so the result can be compared directly with
    // renderFresh.
    return faded(out);
}

pattern::Constants ourConstants() {
    pattern::ReadResult r = pattern::parseAndValidate(yx::content::makePatternText());
    EXPECT_TRUE(r.constants.has_value()) << r.error;
    return *r.constants;
}


std::vector<float> wetResponse(int preset, int32_t time, int32_t preDelay, size_t length, float amplitude) {
    std::vector<float> wet(length);
    inFreshThread([&] {
        auto fx = cReverbFx::create(ourConstants());
        ASSERT_TRUE(fx);
        // Integer scaling of the host decay value, e.g. 1000 becomes 800 and 7 becomes 5.
        fx->setTime(time * 8 / 10);
        fx->setPreDelay(preDelay);
        fx->setFxVolume(1000);
        fx->setColour(preset);
        fx->reset();
        std::vector<float> in(length, 0.0f);
        in[0] = amplitude;
        fx->process(in.data(), wet.data(), static_cast<int32_t>(length));
        // Only in[0] is non-zero, so only wet[0] changes when the dry input is removed.
        for (size_t i = 0; i < length; ++i) wet[i] -= in[i];
    });
    return wet;
}


std::vector<int16_t> faded(std::vector<int16_t> s) {
    const int32_t count = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < 32; ++i) {
        const int32_t pos = count - 32 + i;
        // Scales the last 32 samples by 31/32 down to 0/32, so the final sample becomes 0; with
        // only 20 samples, i = 12 maps to pos 0 with factor 19/32, and earlier i fall before the
        // buffer and are skipped.
        if (pos >= 0) s[pos] = static_cast<int16_t>((31 - i) * s[pos] / 32);
    }
    return s;
}

void BeatfxTest::SetUp() {
    std::string templ = (std::filesystem::temp_directory_path() / "beatfx_test_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so templ then holds the created folder's name.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    ASSERT_TRUE(yx::sys::configureRoot(root_.string()));
    std::filesystem::create_directories(root_ / "WINDOWS" / "SYSTEM");
    writeConstants(defaultConstantsText());
    // Called in both SetUp and TearDown, so each test starts from and leaves behind the same
    // library load state.
    restoreLoadState();
}

void BeatfxTest::TearDown() {
    restoreLoadState();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(root_, ec);
}

void BeatfxTest::writeConstants(const std::string& text) {
    // trunc makes a shorter text replace the old file completely.
    std::ofstream out(root_ / "WINDOWS" / "SYSTEM" / "pattern.dat", std::ios::binary | std::ios::trunc);
    out << text;
}

std::string BeatfxTest::constantsPath() const { return yx::sys::systemFolder() + "pattern.dat"; }

}  // namespace yx::padfx::test

namespace yx::padfx::test {

std::string sha256Hex(const void* data, size_t size) {
    static const uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::vector<uint8_t> msg(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    // Padding: one 0x80 byte, zeros until the length is 56 mod 64, then the bit length big-endian,
    // so e.g. 3 bytes pad to one 64-byte block and 56 bytes pad to two.
    msg.push_back(0x80);
    while (msg.size() % 64 != 56) msg.push_back(0);
    const uint64_t bits = static_cast<uint64_t>(size) * 8;
    for (int i = 7; i >= 0; --i) msg.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (size_t off = 0; off < msg.size(); off += 64) {
        uint32_t w[64];
        // Loads the block's first 16 message words big-endian.
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t{msg[off + 4 * i]} << 24) | (uint32_t{msg[off + 4 * i + 1]} << 16) |
                   (uint32_t{msg[off + 4 * i + 2]} << 8) | msg[off + 4 * i + 3];
        // Expands the schedule to 64 words from earlier words.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adds each block's result into the running state.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    std::string hex;
    char buf[9];
    for (uint32_t v : h) {
        // Eight words at 8 hex digits each give 64 characters; buf holds 8 digits plus the
        // terminator.
        std::snprintf(buf, sizeof buf, "%08x", v);
        hex += buf;
    }
    return hex;
}

}  // namespace yx::padfx::test
