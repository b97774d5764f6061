// A host for the AVI export tests: the sound ring and callbacks of a host (plain functions,
// so they reach the fixture through one pointer), a fresh test root, the headless window
// layer, and the written file read back through the strict AVI reader.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"
#include "visualiser/avi/avi_reader.h"
#include "visualiser/core/avi_export.h"
#include "visualiser/core/engine.h"
#include "visualiser/tests/ring_fixture.h"

namespace yx::vis::testing {

class ExportHost;
inline std::atomic<ExportHost*> gExportHost{nullptr};

class ExportHost : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::clearRecords();
        // Each frame of the ring differs from its neighbours, so any slip shows.
        for (int32_t f = 0; f < ring_.frames(); ++f) ring_.setFrame(f, int16_t(f), int16_t(-f));
        gExportHost.store(this);
        engine_.setSoundPointerCallback(+[] { return reinterpret_cast<intptr_t>(host().ring_.data()); });
        engine_.setSoundSizeCallback(+[] { return host().ringBytes_; });
        engine_.setNextSoundDataCallback(+[]() -> int32_t { return host().nextSoundData(); });
        engine_.setPlayTimeCallback(hostPlayTime);
        engine_.setDimension(10, 20, 300, 200);
        engine_.setFreeSpaceQuery([this](std::string_view folder) -> std::optional<uint64_t> {
            askedFolder_ = std::string(folder);
            return freeBytes_;
        });
    }
    void TearDown() override {
        engine_.endExports();
        gExportHost.store(nullptr);
    }
    static ExportHost& host() { return *gExportHost.load(); }
    static int32_t hostPlayTime() { return 4242; }

    // The host's next-sound-data answer: 1 for the first `framesToGo_` calls.
    int32_t nextSoundData() { return calls_++ < framesToGo_ ? 1 : 0; }

    // The target's bytes read back; the reader's complaint, empty when valid.
    std::string readBack(const char* windowsPath, avi::AviContents& out) {
        const auto bytes = sys::readWholeFile(windowsPath);
        if (!bytes) return "no file";
        return avi::readAvi(*bytes, out);
    }
    // The ring's bytes from `at` on, wrapping.
    std::vector<uint8_t> ringBytes(int64_t at, int64_t n) const {
        std::vector<uint8_t> out;
        for (int64_t i = 0; i < n; ++i) out.push_back(ring_.data()[(at + i) % ring_.bytes()]);
        return out;
    }
    int32_t ringPosition() const {
        int32_t p;
        std::memcpy(&p, ring_.data() - 4, 4);
        return p;
    }

    sys::testing::ScopedTestRoot root_;
    FakeRing ring_;
    int32_t ringBytes_ = kRingBytes;
    std::atomic<int> calls_{0};
    int framesToGo_ = 4;
    std::optional<uint64_t> freeBytes_ = uint64_t(1) << 40;
    std::string askedFolder_;
    AnimatorEngine engine_{7};
};

// A canonical WAV file of `seconds` of 16-bit 44100 Hz sound: a sine with a click every
// 1000 frames (stereo unless told), or silence.
inline std::string exportWav(double seconds, bool silent = false, uint16_t channels = 2, uint16_t bits = 16) {
    const auto frames = uint32_t(seconds * 44100);
    const wav::Format f = wav::pcmFormat(44100, channels, bits);
    std::string bytes;
    const uint32_t dataSize = frames * f.blockAlign;
    const wav::CanonicalHeader h = wav::canonicalHeader(f, dataSize);
    bytes.assign(h.begin(), h.end());
    for (uint32_t i = 0; i < frames; ++i) {
        int16_t v = silent ? 0 : int16_t(8000 * std::sin(double(i) * 0.031));
        if (!silent && i % 1000 == 0) v = 30000;
        for (uint16_t c = 0; c < channels; ++c) {
            if (bits == 8) {
                bytes.push_back(char(uint8_t((v >> 8) + 128)));
            } else {
                bytes.push_back(char(v & 0xFF));
                bytes.push_back(char((v >> 8) & 0xFF));
            }
        }
    }
    return bytes;
}

}  // namespace yx::vis::testing
