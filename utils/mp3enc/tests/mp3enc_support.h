// Test doubles and WAV writers for the MP3 front: recording fake backends with gates where
// a test holds the worker, and a fixture with a private root.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "outside/gogo/gogo.h"
#include "outside/lame_enc/lame_enc.h"
#include "platform/sys/tests/testroot_support.h"
#include "utils/mp3enc/front.h"

namespace yx::mp3enc::test {

// A point the worker stops at until the test opens it.
class Gate {
public:
    void arriveAndWait();
    bool waitArrived();  // false after 20 s (a broken test must not hang)
    void open();
    bool arrived() const;

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool arrived_ = false, open_ = false;
};

// Polls pred (real time, bounded): for states a worker reaches on its own.
bool eventually(const std::function<bool()>& pred);

struct WavSpec {
    int channels = 2;
    int rate = 44100;
    int bits = 16;
    int formatTag = 1;
    size_t frames = 4410;
    bool listChunkBeforeData = false;
    bool chunkAfterData = false;
};
// The WAV bytes; samples of 440 Hz + 1 kHz unless fill gives them.
std::string wavBytes(const WavSpec& spec, const std::vector<int16_t>* samples = nullptr);
std::vector<int16_t> toneSamples(size_t frames, int channels, int rate);
// Writes bytes to a Windows path.
void writeFile(const std::string& windowsPath, const std::string& bytes);

class FakeGogo : public gogo::Coder {
public:
    struct Call {
        int item;
        intptr_t value;
    };
    int initializeCount = 0;
    std::vector<Call> configured;
    int detectResult = gogo::kOk;
    int64_t frameSamples = 1152;
    uint32_t bytesPerFrame = 4608;
    int frames = 3;                     // frames before the answer "done"
    int failAtFrame = -1;               // answers failStatus there
    int failStatus = gogo::kWriteError;
    std::optional<uint32_t> unitFlags = 0u;
    std::function<void(int frame)> onFrame;  // before each frame
    std::function<void()> onClose;
    std::atomic<int> closeCount{0};
    std::atomic<int> frameCount{0};

    int initializeWork() override;
    int setConfigure(int item, intptr_t value, const void* data) override;
    int getConfigure(int item, int64_t* out) override;
    int detectConfigure() override;
    int processFrame(uint32_t* consumed) override;
    int closeCoder() override;
    int endCoder() override { return 0; }
    int getVersion(uint32_t* code, std::string* text) override;
    int getUnitStates(uint32_t* flags) override;
    // The value of the last setConfigure of item (nullopt if never set).
    std::optional<intptr_t> last(int item) const;
};

class FakeBlade : public lame_enc::Encoder {
public:
    uint8_t config[lame_enc::kConfigBytes] = {};
    uint32_t samplesPerChunk = 2304;
    std::vector<int16_t> fed;
    std::function<void(int chunk)> onChunk;
    std::atomic<int> chunks{0};
    std::atomic<bool> closed{false};

    void beVersion(lame_enc::Version* out) override;
    uint32_t beInitStream(const uint8_t* cfg, uint32_t* samples, uint32_t* bufferSize, lame_enc::StreamHandle* stream) override;
    uint32_t beEncodeChunk(lame_enc::StreamHandle, uint32_t samples, const int16_t* in, uint8_t* out, uint32_t* written) override;
    uint32_t beDeinitStream(lame_enc::StreamHandle, uint8_t* out, uint32_t* written) override;
    uint32_t beCloseStream(lame_enc::StreamHandle) override;
};

// A front over the given doubles (null = that entry absent) with switch files read from a set.
struct Rig {
    std::shared_ptr<FakeGogo> gogo;
    std::shared_ptr<FakeBlade> blade;
    std::vector<std::string> switches;
    std::vector<std::string> errorLines;
    Environment env(bool gogoComplete = true);
};

class FrontTest : public sys::testing::TestRootFixture {
protected:
    // "c:\<name>"
    static std::string path(const std::string& name) { return "c:\\" + name; }
    // Creates a switch file in the program folder.
    void writeSwitch(const std::string& name);
    // The log folder's cpu.log, empty when missing.
    std::string cpuLog() const;
    bool cpuLogExists() const;
};

}  // namespace yx::mp3enc::test
