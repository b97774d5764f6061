/*
 * Plays one WAV image at a time on a process-wide device and buffer. parseWav checks the header
 * and picks out the whole PCM blocks. playSystemSound then releases what played before, creates a
 * new device and a one-shot buffer sized to the data, copies the samples in and starts playback.
 * One mutex in the function-local static serialises play, stop and the playing query.
 */
#include "platform/sound/system_sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/sound/device.h"
#include "platform/wav/wav_header.h"

namespace yx::snd {

namespace {

struct SystemSound {
    std::mutex m;
    std::unique_ptr<Device> device;
    std::shared_ptr<Buffer> buffer;

    // Stops the buffer first, then drops the buffer before the device that created it.
    void release() {
        if (buffer) buffer->stop();
        buffer.reset();
        device.reset();
    }
};

SystemSound& systemSound() {
    static SystemSound s;
    return s;
}

}  // namespace

Result parseWav(std::span<const uint8_t> file, WaveFormat& format, std::span<const uint8_t>& data) {
    // The device plays PCM of 8 or 16 bits, 1 or 2 channels, 100..200000 Hz.
    const wav::HeaderInfo h = wav::readHeader(file, [](const wav::Format& f) {
        return isValidPcm(pcmFormat(f.sampleRate, f.channels, f.bitsPerSample));
    });
    // A complete image cut inside its header is as bad as a malformed one.
    if (h.status != wav::HeaderStatus::Ok) return Result::BadFile;
    // Writers disagree on the derived fields; the three that matter decide.
    format = pcmFormat(h.format.sampleRate, h.format.channels, h.format.bitsPerSample);
    const size_t body = static_cast<size_t>(h.dataOffset);
    // The data is clipped to what the file really holds after the header, then trimmed to whole
    // blocks. For example, 1003 available bytes with blockAlign 4 give 1000.
    const size_t n = std::min<size_t>(h.dataSize, file.size() - body);
    data = file.subspan(body, n - n % format.blockAlign);
    return Result::Ok;
}

Result playSystemSound(std::span<const uint8_t> wavFile) {
    WaveFormat format;
    std::span<const uint8_t> data;
    Result r = parseWav(wavFile, format, data);
    if (r != Result::Ok) return r;

    SystemSound& s = systemSound();
    std::lock_guard<std::mutex> g(s.m);
    s.release();
    // A body shorter than 4 bytes returns Ok after the earlier sound was already stopped, and
    // nothing new plays.
    if (data.size() < 4) return Result::Ok;  // nothing to hear
    r = createDevice(s.device);
    if (r != Result::Ok) return r;
    BufferDesc desc;
    desc.format = format;
    // The size is capped at the largest multiple of blockAlign that is at most 0x0FFFFFFF. With
    // blockAlign 4 that is 0x0FFFFFFC.
    desc.bytes = static_cast<uint32_t>(std::min<size_t>(data.size(), 0x0FFFFFFF / format.blockAlign * format.blockAlign));
    r = s.device->createBuffer(desc, s.buffer);
    if (r != Result::Ok) {
        s.release();
        return r;
    }
    LockRegions regions;
    r = s.buffer->lock(0, desc.bytes, regions);
    if (r == Result::Ok) {
        // The lock starts at 0 and spans the whole buffer, so only the first region is filled.
        std::memcpy(regions.ptr1, data.data(), regions.bytes1);
        r = s.buffer->unlock(regions);
    }
    if (r == Result::Ok) r = s.buffer->play(false);
    // Any failure after the device was made drops both objects, so systemSoundPlaying then reports
    // false.
    if (r != Result::Ok) s.release();
    return r;
}

void stopSystemSound() {
    SystemSound& s = systemSound();
    std::lock_guard<std::mutex> g(s.m);
    s.release();
}

bool systemSoundPlaying() {
    SystemSound& s = systemSound();
    std::lock_guard<std::mutex> g(s.m);
    // True only while a buffer exists and its status has the playing bit; a one-shot clears that
    // bit once it reaches its end.
    return s.buffer && (s.buffer->status() & kStatusPlaying);
}

}  // namespace yx::snd
