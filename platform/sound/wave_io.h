// Wave input (recording by polled buffers), wave output probing and device volume.
//
// Wave input follows the classic polled model: open a device for a format, prepare and
// add caller-owned headers, start; the device fills the headers in the order they were
// added and marks each one done with its recorded byte count; the caller polls the
// flags. stop() hands back the partly filled current header; reset() hands back every
// queued header marked done and sets the position to 0. No callback reaches the caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/types.h"

namespace yx::snd {

enum WaveHeaderFlags : uint32_t { kHeaderDone = 1, kHeaderPrepared = 2, kHeaderInQueue = 0x10 };

// A caller-owned recording buffer. The device writes data, then bytesRecorded, then sets
// kHeaderDone (release); a caller that sees kHeaderDone (acquire) may read both.
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    std::atomic<uint32_t> bytesRecorded{0};
    std::atomic<uint32_t> flags{0};
};

namespace detail {
class WaveInCore;
}

class WaveIn {
public:
    ~WaveIn();  // resets and closes
    WaveIn(const WaveIn&) = delete;
    WaveIn& operator=(const WaveIn&) = delete;

    Result prepare(WaveHeader& h);
    Result unprepare(WaveHeader& h);  // StillPlaying while queued
    Result add(WaveHeader& h);        // NotPrepared unless prepared
    Result start();
    Result stop();
    Result reset();
    // Bytes recorded since open or the last reset.
    Result position(uint32_t& bytes) const;
    const WaveFormat& format() const;

private:
    friend Result openWaveIn(int, const WaveFormat&, std::unique_ptr<WaveIn>&);
    explicit WaveIn(std::unique_ptr<detail::WaveInCore> core);
    std::unique_ptr<detail::WaveInCore> core_;
};

int inputDeviceCount();
// device 0..count-1 (or kWaveMapper). Busy or NoDevice when it cannot be opened now.
Result openWaveIn(int device, const WaveFormat& format, std::unique_ptr<WaveIn>& out);

inline constexpr int kWaveMapper = -1;

struct OutputDeviceCaps {
    std::string name;
    uint32_t formats = 0;  // FormatFlags
};

int outputDeviceCount();
Result outputDeviceCaps(int device, OutputDeviceCaps& out);
// Tests whether the device (or kWaveMapper) would take the format, without keeping it open.
Result queryOutputFormat(int device, const WaveFormat& format);

class WaveOut {
public:
    virtual ~WaveOut() = default;  // closes
    // Left level in the low 16 bits, right in the high 16 bits (0xFFFF = full).
    virtual Result setVolume(uint32_t leftRight) = 0;
    virtual Result getVolume(uint32_t& leftRight) const = 0;
    virtual Result reset() = 0;
};

Result openWaveOut(int device, const WaveFormat& format, std::unique_ptr<WaveOut>& out);

}  // namespace yx::snd
