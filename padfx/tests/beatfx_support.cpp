#include "padfx/tests/beatfx_support.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "padfx/chain.h"
#include "platform/sys/paths.h"

namespace yx::padfx::test {

void inFreshThread(const std::function<void()>& fn) {
    std::thread t(fn);
    t.join();
}

std::string defaultConstantsText() { return "0\n0\n"; }

std::vector<int16_t> noise(size_t n, uint32_t seed, int amplitude) {
    std::vector<int16_t> out(n);
    for (auto& s : out) {
        seed = seed * 1664525u + 1013904223u;
        const int v = static_cast<int>((seed >> 8) % 65536u) - 32768;
        s = static_cast<int16_t>(static_cast<int64_t>(v) * amplitude / 32768);
    }
    return out;
}

std::vector<int16_t> constant(size_t n, int16_t value) { return std::vector<int16_t>(n, value); }

std::vector<int16_t> impulse(size_t n, int16_t value, size_t at) {
    std::vector<int16_t> out(n, 0);
    out[at] = value;
    return out;
}

std::vector<int16_t> drumHit(size_t n) {
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        const double body = std::sin(2 * 3.141592653589793 * (60.0 + 120.0 * std::exp(-t * 30.0)) * t);
        const double click = (i < 200) ? std::sin(static_cast<double>(i) * 1.7) * (1.0 - i / 200.0) : 0.0;
        out[i] = static_cast<int16_t>(std::lround((body * 0.8 + click * 0.2) * 30000.0 * std::exp(-t * 6.0)));
    }
    return out;
}

std::vector<int16_t> faded(std::vector<int16_t> s) {
    const int32_t count = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < 32; ++i) {
        const int32_t pos = count - 32 + i;
        if (pos >= 0) s[pos] = static_cast<int16_t>((31 - i) * s[pos] / 32);
    }
    return s;
}

void BeatfxTest::SetUp() {
    std::string templ = (std::filesystem::temp_directory_path() / "beatfx_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    ASSERT_TRUE(yx::sys::configureRoot(root_.string()));
    std::filesystem::create_directories(root_ / "WINDOWS" / "SYSTEM");
    writeConstants(defaultConstantsText());
    restoreLoadState();
}

void BeatfxTest::TearDown() {
    restoreLoadState();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void BeatfxTest::writeConstants(const std::string& text) {
    std::ofstream out(root_ / "WINDOWS" / "SYSTEM" / "pattern.dat", std::ios::binary | std::ios::trunc);
    out << text;
}

std::string BeatfxTest::constantsPath() const { return yx::sys::systemFolder() + "pattern.dat"; }

}  // namespace yx::padfx::test
