/*
 * Supports the MP3 front tests with a handshake that pauses a worker, a bounded poll, an in-memory
 * WAV builder, and recording fakes of the two encoder backends. Gate and eventually share one
 * 20-second bound, so a stuck test fails instead of hanging. wavBytes builds a whole RIFF image
 * from a WavSpec, and writeFile stores it. The fakes count calls and keep what they were given.
 * Their onFrame, onChunk and onClose callbacks run inside the worker's calls. Rig::env wires the
 * fakes into an Environment whose switch lookups and error lines go to vectors on the Rig.
 */
#include "utils/mp3enc/tests/mp3enc_support.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::mp3enc::test {

namespace {
// Upper limit for every wait here: both Gate waits and eventually.
constexpr auto kBound = std::chrono::seconds(20);

// Appends the low byte first, so put16(s, 0x1234) appends 0x34 then 0x12; bits above 16 are
// dropped.
void put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 255));
    s.push_back(static_cast<char>((v >> 8) & 255));
}
// Low half first, giving the four little-endian bytes that RIFF sizes use.
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
}  // namespace

// Runs on the worker side: it marks arrival and wakes a test blocked in waitArrived, then blocks
// until open. On timeout it returns anyway, so the worker goes on instead of deadlocking.
void Gate::arriveAndWait() {
    std::unique_lock<std::mutex> l(m_);
    arrived_ = true;
    cv_.notify_all();
    cv_.wait_for(l, kBound, [this] { return open_; });
}

// Returns the predicate result, so a worker that arrived before this call gives true at once;
// false only after 20 s without arrival.
bool Gate::waitArrived() {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, kBound, [this] { return arrived_; });
}

// open_ is set under the lock, so a worker that arrives later finds it already open and does not
// block.
void Gate::open() {
    std::lock_guard<std::mutex> l(m_);
    open_ = true;
    cv_.notify_all();
}

bool Gate::arrived() const {
    std::lock_guard<std::mutex> l(m_);
    return arrived_;
}

// Checks about once per millisecond; the final call after the deadline still counts a state
// reached during the last sleep.
bool eventually(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

// Samples are interleaved frame by frame at index i*channels+c. The amplitudes 0.4 and 0.3 sum to
// 0.7, so scaling by 32767 stays within int16.
std::vector<int16_t> toneSamples(size_t frames, int channels, int rate) {
    std::vector<int16_t> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double v = 0.4 * std::sin(2 * M_PI * 440 * t) + 0.3 * std::sin(2 * M_PI * 1000 * t);
        for (int c = 0; c < channels; ++c) {
            const double phase = c == 1 ? 0.9 : 1.0;  // the channels differ a little
            s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(std::lround(v * phase * 32767));
        }
    }
    return s;
}

std::string wavBytes(const WavSpec& spec, const std::vector<int16_t>* samples) {
    std::string data;
    if (spec.bits == 16) {
        // Given samples are used as they are; their count is not checked against spec.frames, and
        // the data size follows the vector.
        const std::vector<int16_t> tone = samples ? *samples : toneSamples(spec.frames, spec.channels, spec.rate);
        data.assign(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
    } else {
        // Other depths get a constant 0x40 fill of frames*channels*bits/8 bytes; 100 stereo 24-bit
        // frames give 600 bytes.
        data.assign(spec.frames * static_cast<size_t>(spec.channels) * static_cast<size_t>(spec.bits / 8), '\x40');
    }
    std::string body = "WAVE";
    body += "fmt ";
    // A 16-byte fmt body. For 44100 Hz stereo 16-bit, the byte rate is 176400 and the block align
    // is 4.
    put32(body, 16);
    put16(body, static_cast<uint32_t>(spec.formatTag));
    put16(body, static_cast<uint32_t>(spec.channels));
    put32(body, static_cast<uint32_t>(spec.rate));
    put32(body, static_cast<uint32_t>(spec.rate * spec.channels * spec.bits / 8));
    put16(body, static_cast<uint32_t>(spec.channels * spec.bits / 8));
    put16(body, static_cast<uint32_t>(spec.bits));
    // An extra chunk before data, so a reader must skip unknown chunks instead of expecting data
    // right after fmt.
    if (spec.listChunkBeforeData) {
        body += "LIST";
        put32(body, 13);  // odd: padded to 14
        body += std::string(13, '\x7f');
        body.push_back('\0');
    }
    body += "data";
    put32(body, static_cast<uint32_t>(data.size()));
    body += data;
    // A trailing chunk; the data chunk's size still marks where the samples end.
    if (spec.chunkAfterData) {
        body += "junk";
        put32(body, 64);
        body += std::string(64, '\x55');
    }
    std::string out = "RIFF";
    // The RIFF size counts everything after the size field, that is body including the WAVE tag.
    put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

void writeFile(const std::string& windowsPath, const std::string& bytes) {
    // A fatal gtest assertion here only returns from this helper; the calling test keeps running.
    ASSERT_TRUE(sys::writeFileAtomic(windowsPath, bytes.data(), bytes.size())) << windowsPath;
}

// ---- FakeGogo ----

int FakeGogo::initializeWork() {
    ++initializeCount;
    return 0;
}

// Records every call in order, duplicates included; last() picks the latest one per item.
int FakeGogo::setConfigure(int item, intptr_t value, const void*) {
    configured.push_back({item, value});
    return 0;
}

int FakeGogo::getConfigure(int item, int64_t* out) {
    // Only the frame-samples item reports frameSamples; any other item reads as 2.
    if (out) *out = item == gogo::kItemFrameSamples ? frameSamples : 2;
    return 0;
}

int FakeGogo::detectConfigure() { return detectResult; }

int FakeGogo::processFrame(uint32_t* consumed) {
    // fetch_add returns the previous count, so the first frame is 0, and onFrame sees it before
    // any result is chosen.
    const int n = frameCount.fetch_add(1);
    if (onFrame) onFrame(n);
    *consumed = 0;
    // Failure is checked before done, so failAtFrame equal to frames still fails. With frames 3,
    // calls 0 to 2 consume bytesPerFrame and call 3 answers done.
    if (n == failAtFrame) return failStatus;
    if (n >= frames) return gogo::kDone;
    *consumed = bytesPerFrame;
    return gogo::kOk;
}

int FakeGogo::closeCoder() {
    // onClose runs before closeCount rises, so a test blocked in it still sees the old count.
    if (onClose) onClose();
    ++closeCount;
    return 0;
}

int FakeGogo::getVersion(uint32_t* code, std::string* text) {
    *code = 1;
    *text = "fake 1.0";
    return 0;
}

int FakeGogo::getUnitStates(uint32_t* flags) {
    // An empty unitFlags makes the query fail with 1 and leaves *flags untouched.
    if (!unitFlags) return 1;
    *flags = *unitFlags;
    return 0;
}

std::optional<intptr_t> FakeGogo::last(int item) const {
    std::optional<intptr_t> v;
    for (const Call& c : configured)
        if (c.item == item) v = c.value;
    return v;
}

// ---- FakeBlade ----

void FakeBlade::beVersion(lame_enc::Version* out) { *out = lame_enc::Version{}; }

// Copies the whole config array from cfg for tests to inspect; it always reports samplesPerChunk,
// a 64-byte buffer and handle 1.
uint32_t FakeBlade::beInitStream(const uint8_t* cfg, uint32_t* samples, uint32_t* bufferSize, lame_enc::StreamHandle* stream) {
    std::memcpy(config, cfg, sizeof config);
    *samples = samplesPerChunk;
    *bufferSize = 64;
    *stream = 1;
    return 0;
}

uint32_t FakeBlade::beEncodeChunk(lame_enc::StreamHandle, uint32_t samples, const int16_t* in, uint8_t* out, uint32_t* written) {
    // fed collects every sample received, in call order; each chunk outputs four 0xFF bytes.
    const int n = chunks.fetch_add(1);
    if (onChunk) onChunk(n);
    fed.insert(fed.end(), in, in + samples);
    std::memset(out, 0xFF, 4);
    *written = 4;
    return 0;
}

uint32_t FakeBlade::beDeinitStream(lame_enc::StreamHandle, uint8_t*, uint32_t* written) {
    *written = 0;
    return 0;
}

uint32_t FakeBlade::beCloseStream(lame_enc::StreamHandle) {
    closed = true;
    return 0;
}

// ---- Rig and fixture ----

Environment Rig::env(bool gogoComplete) {
    // The open lambdas hold shared_ptr copies, so each call hands out the same fake. switchFile
    // and errorLine capture this, so the Environment must not outlive the Rig.
    Environment e;
    e.backends.gogo = GogoEntry{};
    e.backends.blade.clear();
    // A null fake only clears the presence flag; the open lambdas are still set.
    e.backends.gogo.present = gogo != nullptr;
    e.backends.gogo.complete = gogoComplete;
    auto g = gogo;
    e.backends.gogo.open = [g] { return std::shared_ptr<gogo::Coder>(g); };
    auto b = blade;
    // One blade entry is always pushed, even when blade is null; the null case shows as its second
    // field.
    e.backends.blade.push_back({"fake", blade != nullptr, true, [b] { return std::shared_ptr<lame_enc::Encoder>(b); }});
    // Matches switch names exactly.
    e.switchFile = [this](std::string_view name) {
        for (const auto& s : switches)
            if (s == name) return true;
        return false;
    };
    e.errorLine = [this](std::string_view line) { errorLines.emplace_back(line); };
    return e;
}

void FrontTest::writeSwitch(const std::string& name) { root_.writeNative("Yaxo/Yaxo/" + name, "1"); }

std::string FrontTest::cpuLog() const {
    // A missing file leaves the stream failed with an empty range, giving an empty string.
    std::ifstream in(sys::logFolder() + "/cpu.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FrontTest::cpuLogExists() const { return std::filesystem::exists(sys::logFolder() + "/cpu.log"); }

}  // namespace yx::mp3enc::test
