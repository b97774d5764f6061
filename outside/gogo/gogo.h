// The gogo-style encoder: a configure-then-run-by-frames call sequence, here as a C++
// interface so the MP3 front can drive our LAME-based coder or a test double the same way.
//
//   initializeWork()                  once per load of the encoder
//   setConfigure(item, value, data)   per job: input, output, bit rate, modes (items below)
//   detectConfigure()                 opens input and output and checks the format
//   getConfigure(item, &out)          item 16: samples per channel of one frame
//   processFrame(&consumed)           until it answers 1 (done) or an error
//   closeCoder()                      after every job that got past detectConfigure
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace yx::gogo {

// Configuration items.
enum Item : int {
    kItemInput = 1,        // value kInputFile with a file name, or kInputReader with an InputDescription*
    kItemOutput = 2,       // value 0 with a file name
    kItemEncodeMode = 3,   // channel mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    kItemBitrate = 4,      // kbit/s
    kItemOutputRate = 6,   // Hz
    kItemPsycho = 8,       // psycho-acoustic model: 1 on (high quality), 0 off
    kItemFilter = 9,       // recorded only
    kItemUnit10 = 10,      // processor units 10..13: recorded only (the encoder picks its own code paths)
    kItemUnit11 = 11,
    kItemUnit12 = 12,
    kItemUnit13 = 13,
    kItemChannels = 15,    // getConfigure: input channels
    kItemFrameSamples = 16,  // getConfigure: samples per channel of one frame
};
enum InputKind : int { kInputFile = 0, kInputReader = 2 };

// Status codes.
enum Status : int {
    kOk = 0,
    kDone = 1,             // processFrame: input finished and flushed
    kNoInput = 13,         // input missing / reader: no input file
    kOutputFailed = 14,    // output not creatable
    kFormatRejected = 17,  // not 16-bit PCM with 1-2 channels at a rate the encoder takes
    kNoBuffer = 21,        // reader: no buffer
    kWriteError = 24,
    kReadError = 25,
    kEncoderError = 30,
    kNotConfigured = 31,
    kAborted = 32,         // reader: the job was asked to stop while waiting for data
};

// A reader fills `size` bytes at `buffer` and answers 0 (data delivered, the buffer full,
// zero-padded at the very end), 1 (end of input, nothing delivered), or an error status.
using ReaderFn = int (*)(void* context, void* buffer, uint32_t size);

// Input from a reader: 16-bit samples at the given rate and channel count.
struct InputDescription {
    ReaderFn reader = nullptr;
    void* context = nullptr;
    int64_t totalLength = -1;  // open-ended
    int32_t bitsPerSample = 16;
    int32_t sampleRate = 44100;
    int32_t channels = 2;
};

// Processor flag word bits (getUnitStates).
enum UnitFlag : uint32_t {
    kUnitFpu = 1u << 0,
    kUnitMmx = 1u << 1,
    kUnit3dNow = 1u << 2,
    kUnitSse = 1u << 3,
    kUnitCmov = 1u << 4,
    kUnitIntel = 1u << 8,
    kUnitAmd = 1u << 9,
    kUnitOtherVendor = 1u << 15,
};

class Coder {
public:
    virtual ~Coder() = default;
    virtual int initializeWork() = 0;
    virtual int setConfigure(int item, intptr_t value, const void* data) = 0;
    virtual int getConfigure(int item, int64_t* out) = 0;
    virtual int detectConfigure() = 0;
    // consumed receives the input bytes this frame took (fewer for the last frame).
    virtual int processFrame(uint32_t* consumed) = 0;
    virtual int closeCoder() = 0;
    virtual int endCoder() = 0;
    virtual int getVersion(uint32_t* code, std::string* text) = 0;
    virtual int getUnitStates(uint32_t* flags) = 0;
};

// The processor flag word from CPUID.
uint32_t cpuUnitFlags();

// Our coder over libmp3lame. unitStates replaces the CPUID query (tests); empty = CPUID,
// a query answering nullopt reports an error.
std::unique_ptr<Coder> makeLameCoder(std::function<std::optional<uint32_t>()> unitStates = {});

}  // namespace yx::gogo
