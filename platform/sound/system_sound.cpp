#include "platform/sound/system_sound.h"

#include <cstring>
#include <mutex>

#include "platform/sound/device.h"

namespace yx::snd {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct SystemSound {
    std::mutex m;
    std::unique_ptr<Device> device;
    std::shared_ptr<Buffer> buffer;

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
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return Result::BadFile;
    bool haveFormat = false;
    size_t at = 12;
    while (file.size() - at >= 8) {
        const uint8_t* h = file.data() + at;
        const uint32_t size = le32(h + 4);
        const size_t body = at + 8;
        const size_t avail = file.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return Result::BadFile;
            const uint8_t* f = h + 8;
            format.formatTag = le16(f);
            format.channels = le16(f + 2);
            format.samplesPerSec = le32(f + 4);
            format.avgBytesPerSec = le32(f + 8);
            format.blockAlign = le16(f + 12);
            format.bitsPerSample = le16(f + 14);
            // Writers disagree on the derived fields; the three that matter decide.
            const WaveFormat clean = pcmFormat(format.samplesPerSec, format.channels, format.bitsPerSample);
            if (format.formatTag != 1 || !isValidPcm(clean)) return Result::BadFile;
            format = clean;
            haveFormat = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            if (!haveFormat) return Result::BadFile;
            const size_t n = std::min<size_t>(size, avail);
            data = file.subspan(body, n - n % format.blockAlign);
            return Result::Ok;
        }
        if (size > avail) break;
        at = body + size + (size & 1);
    }
    return Result::BadFile;
}

Result playSystemSound(std::span<const uint8_t> wavFile) {
    WaveFormat format;
    std::span<const uint8_t> data;
    Result r = parseWav(wavFile, format, data);
    if (r != Result::Ok) return r;

    SystemSound& s = systemSound();
    std::lock_guard<std::mutex> g(s.m);
    s.release();
    if (data.size() < 4) return Result::Ok;  // nothing to hear
    r = createDevice(s.device);
    if (r != Result::Ok) return r;
    BufferDesc desc;
    desc.format = format;
    desc.bytes = static_cast<uint32_t>(std::min<size_t>(data.size(), 0x0FFFFFFF / format.blockAlign * format.blockAlign));
    r = s.device->createBuffer(desc, s.buffer);
    if (r != Result::Ok) {
        s.release();
        return r;
    }
    LockRegions regions;
    r = s.buffer->lock(0, desc.bytes, regions);
    if (r == Result::Ok) {
        std::memcpy(regions.ptr1, data.data(), regions.bytes1);
        r = s.buffer->unlock(regions);
    }
    if (r == Result::Ok) r = s.buffer->play(false);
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
    return s.buffer && (s.buffer->status() & kStatusPlaying);
}

}  // namespace yx::snd
