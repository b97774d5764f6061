// The sound device layer: buffered voices mixed on one device clock.
//
// Design. Callers see two concrete classes, Device and Buffer, modelled on the classic
// Windows sound-buffer interfaces the program was written against: a Device is an
// opened output (cooperative level, primary format), a Buffer is a secondary buffer of
// 16-bit (or 8-bit) PCM that the caller fills through lock()/unlock() and plays looping
// or once, with frequency, volume and pan. What differs between backends is only who
// drives the mixer and how "now" is measured:
//   - the virtual backend (tests, YX_HEADLESS=1): one process-wide output whose clock
//     the caller advances frame by frame (virtual_backend.h); it records what it mixes;
//   - the real backend: one SDL2 output at 44100 Hz, 16-bit stereo, 512-frame callback,
//     shared by every Device of the process; "now" is the frame at the start of the
//     last callback plus the process clock's elapsed time, capped at the mixed frames.
// selectBackend() picks one for every later creation (default: virtual when the
// environment holds YX_HEADLESS=1, else real).
//
// Positions. Every buffer's play position is a linear function of the device frame
// (a segment: base frame, position, rate), kept under a per-buffer spin lock that is
// held only for a few instructions by either side. The mixer evaluates it at the start
// of each block, so cursors read at any time are exact to the frame and two buffers
// given the same cursor at the same device frame play sample-aligned. A frequency
// change or a stop takes effect at the first frame not yet mixed, so the sound never
// jumps; play() starts at that frame too, so no start is cut.
//
// Real-time rules. The mixer never allocates, never waits for a lock a caller may hold
// for long: sample data written through lock() lands in a staging copy and unlock()
// publishes it four samples to an atomic word, so writing while the buffer plays is
// safe. Removing a buffer waits until the mixing block that may use it has ended.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound/types.h"

namespace yx::snd {

enum class BackendKind { Virtual, Real };

// Chooses the backend for every later creation (devices, wave in/out, mixers, probing).
void selectBackend(BackendKind kind);
// The chosen backend; before any selectBackend(): Virtual when YX_HEADLESS=1, else Real.
BackendKind selectedBackend();

// Frames per callback the real output asks for: YX_AUDIO_FRAMES when it holds a whole
// number, else 256 (5.8 ms at 44.1 kHz); limited to 64..4096 and rounded up to a power of
// two, as the device layer wants.
inline constexpr uint32_t kDefaultCallbackFrames = 256;
uint32_t callbackFramesSetting(const char* text);
// Frames per callback of the open real output as the device gave them; 0 while none is open.
uint32_t outputCallbackFrames();

namespace detail {
class Output;
struct BufferCore;
}  // namespace detail

// Buffer creation flags (the classic capability bits; callers pass 0x180E0 for all).
enum BufferFlags : uint32_t {
    kCtrlFrequency = 0x20,
    kCtrlPan = 0x40,
    kCtrlVolume = 0x80,
    kGlobalFocus = 0x8000,
    kGetCurrentPosition2 = 0x10000,
};

struct BufferDesc {
    uint32_t flags = kCtrlFrequency | kCtrlPan | kCtrlVolume | kGlobalFocus | kGetCurrentPosition2;
    uint32_t bytes = 0;  // a multiple of the block size, 4..0x0FFFFFFF
    WaveFormat format;
};

// One or two writable regions of a lock (two when the range wraps at the buffer's end).
struct LockRegions {
    void* ptr1 = nullptr;
    uint32_t bytes1 = 0;
    void* ptr2 = nullptr;
    uint32_t bytes2 = 0;
};

enum LockFlags : uint32_t { kLockFromWriteCursor = 1, kLockEntireBuffer = 2 };
enum StatusFlags : uint32_t { kStatusPlaying = 1, kStatusLooping = 4 };

inline constexpr int32_t kVolumeMax = 0;        // hundredths of a decibel
inline constexpr int32_t kVolumeMin = -10000;   // silent
inline constexpr int32_t kPanLeft = -10000;     // right channel silent
inline constexpr int32_t kPanRight = 10000;     // left channel silent
inline constexpr uint32_t kFrequencyOriginal = 0;  // setFrequency(0): the format's rate
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 200000;

// Linear gain of an attenuation in hundredths of a decibel (0 at -10000 and below).
float gainOfHundredthsDb(int32_t hundredthsDb);

class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Writable regions for bytes at offset (wrapping). The regions hold the buffer's
    // current contents; what is written becomes audible at unlock().
    Result lock(uint32_t offset, uint32_t bytes, LockRegions& out, uint32_t flags = 0);
    // Publishes the written parts (lengths may be shorter than locked).
    Result unlock(const LockRegions& written);
    // Writes bytes at offset (wrapping at the end) straight to what the mixer plays, as a
    // lock, copy and unlock would, without the pass through the staging copy.
    Result write(uint32_t offset, const void* source, uint32_t bytes);

    // Starts from the current cursor; on a playing buffer only changes the looping flag.
    // A one-shot buffer stops at its end with its cursor back at 0.
    Result play(bool looping);
    // Stops; the cursor stays where playback stopped.
    Result stop();
    // Play and write cursors in bytes (multiples of the block size). The write cursor is
    // the first byte not yet mixed; writing from there on is heard.
    Result getCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Moves the play cursor (also while playing: the next frame mixed is this one, taken
    // at the current device frame). Rounded down to the block size.
    Result setCurrentPosition(uint32_t bytes);

    Result setFrequency(uint32_t hz);
    Result setVolume(int32_t hundredthsDb);
    Result setPan(int32_t pan);
    uint32_t frequency() const;
    int32_t volume() const;
    int32_t pan() const;
    uint32_t status() const;  // StatusFlags

    uint32_t size() const;
    const WaveFormat& format() const;
    // Bytes of this buffer the mixer has played through since creation.
    uint64_t consumedBytes() const;

private:
    friend class Device;
    Buffer(std::shared_ptr<detail::Output> out, std::unique_ptr<detail::BufferCore> core);
    std::shared_ptr<detail::Output> out_;
    std::unique_ptr<detail::BufferCore> core_;
};

enum class CooperativeLevel { Normal = 1, Priority = 2, Exclusive = 3, WritePrimary = 4 };

class Device {
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The window handle is accepted and not used (focus does not mute this layer).
    Result setCooperativeLevel(intptr_t window, CooperativeLevel level);
    // The primary buffer: the format the output mixes at.
    Result getPrimaryFormat(WaveFormat& out) const;
    // Needs the priority level or above. The real output only takes 44100 Hz 16-bit
    // stereo; the virtual one takes any valid PCM format.
    Result setPrimaryFormat(const WaveFormat& f);
    Result createBuffer(const BufferDesc& desc, std::shared_ptr<Buffer>& out);
    // The device frame heard now (all buffers advance on this one clock).
    int64_t frameClock() const;

private:
    friend Result createDevice(std::unique_ptr<Device>& out);
    explicit Device(std::shared_ptr<detail::Output> out);
    std::shared_ptr<detail::Output> out_;
    CooperativeLevel level_ = CooperativeLevel::Normal;
};

// Opens the output of the selected backend. NoDevice ("device could not be created")
// when there is no usable device; callers may retry.
Result createDevice(std::unique_ptr<Device>& out);

}  // namespace yx::snd
