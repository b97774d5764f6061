// The real backend on SDL2: one output device at 44100 Hz, 16-bit stereo, shared by every
// Device of the process, and SDL capture for wave input. A device SDL cannot open gives
// NoDevice; nothing here aborts.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/kit/saturating_cast.h"
#include "platform/sound/backend.h"
#include "platform/sound/line_table.h"
#include "platform/sys/clock.h"
#include "platform/sys/log.h"

namespace yx::snd::detail {
namespace {

// What the open output got from the device (0: none open).
std::atomic<uint32_t> gCallbackFrames{0};

uint16_t wantedCallbackFrames() { return uint16_t(callbackFramesSetting(std::getenv("YX_AUDIO_FRAMES"))); }

// SDL's audio subsystem, initialised while anything of this backend is open.
class SdlAudio {
public:
    static bool acquire() {
        std::lock_guard<std::mutex> g(lock());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        return true;
    }
    static void release() {
        std::lock_guard<std::mutex> g(lock());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
};

// Holds the subsystem for one scope.
struct SdlScope {
    bool ok = SdlAudio::acquire();
    ~SdlScope() {
        if (ok) SdlAudio::release();
    }
};

SDL_AudioFormat sdlFormatOf(const WaveFormat& f) { return f.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB; }

int sdlDeviceCount(int capture) {
    const int n = SDL_GetNumAudioDevices(capture);
    return n < 0 ? 1 : n;  // -1: no list, only the default device
}

// The device name for SDL_OpenAudioDevice (null = default).
bool sdlDeviceName(int device, int capture, std::string& name, bool& useDefault) {
    useDefault = device == kWaveMapper;
    if (useDefault) return true;
    const int n = sdlDeviceCount(capture);
    if (device < 0 || device >= n) return false;
    const char* s = SDL_GetAudioDeviceName(device, capture);
    useDefault = s == nullptr;
    if (s) name = s;
    return true;
}

// Master gain of the speakers' wave-output line and the wave-out volume; capture gain of
// the microphone line. Kept process-wide so that a later output starts with them.
std::atomic<float> gMasterL{1.0f}, gMasterR{1.0f}, gCaptureGain{1.0f};
std::atomic<uint32_t> gWaveOutVolume{0xFFFFFFFFu};

class SdlOutput;
std::mutex gOutputLock;
std::weak_ptr<SdlOutput> gOutput;

class SdlOutput final : public Output {
public:
    SdlOutput() : Output(kDeviceRate) {}
    ~SdlOutput() override {
        {
            std::lock_guard<std::mutex> g(restLock_);
            closing_ = true;
        }
        restWake_.notify_all();
        if (dev_) {
            SDL_CloseAudioDevice(dev_);  // waits for a running callback
            gCallbackFrames.store(0, std::memory_order_relaxed);
        }
        if (sdl_) SdlAudio::release();
    }

    bool open() {
        sdl_ = SdlAudio::acquire();
        if (!sdl_) return false;
        SDL_AudioSpec want{}, have{};
        want.freq = kDeviceRate;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = wantedCallbackFrames();
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        // The device may choose its own callback size (its smallest above the wish).
        dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (!dev_) return false;
        gCallbackFrames.store(have.samples, std::memory_order_relaxed);
        sys::debugLog("sound output: " + std::to_string(have.samples) + " frames per callback (asked for " +
                      std::to_string(want.samples) + ")");
        mixer_.setMasterGain(gMasterL.load(), gMasterR.load());
        SDL_PauseAudioDevice(dev_, 0);
        return true;
    }

    // The frame heard now: the first frame of the last callback plus the time since it,
    // never beyond what has been mixed.
    int64_t nowFrame() const override {
        int64_t start, timeMs;
        {
            std::lock_guard<SpinLock> g(clockLock_);
            start = start_;
            timeMs = timeMs_;
        }
        const int64_t mixed = mixer_.mixedEnd();
        if (timeMs < 0) return mixed;
        const int64_t elapsed = std::max<int64_t>(0, sys::nowMs() - timeMs) * kDeviceRate / 1000;
        return std::min(start + elapsed, mixed);
    }
    WaveFormat format() const override { return pcmFormat(kDeviceRate, 2, 16); }
    void playStarted() override {
        {
            std::lock_guard<std::mutex> g(restLock_);
            playAsked_ = true;
        }
        restWake_.notify_all();
    }
    Result setFormat(const WaveFormat& f) override {
        return f == pcmFormat(kDeviceRate, 2, 16) ? Result::Ok : Result::Unsupported;
    }

private:
    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlOutput*>(user);
        const uint32_t frames = static_cast<uint32_t>(len) / 4;
        const int64_t start = self->mixer_.mixedEnd();
        const int64_t now = sys::nowMs();
        {
            std::lock_guard<SpinLock> g(self->clockLock_);
            self->start_ = start;
            self->timeMs_ = now;
        }
        self->mixer_.mix(reinterpret_cast<int16_t*>(stream), frames);
        self->restWhileSilent();
    }

    // Once no buffer has played for kRestAfterFrames (the device has played out the silence
    // after the last sound), the callback waits until a buffer starts: the device thread stops
    // waking for each period of silence. The clock stands still meanwhile; a stopped buffer's
    // position does not move, and a start begins at the first frame mixed after the wake.
    void restWhileSilent() {
        std::unique_lock<std::mutex> g(restLock_);
        if (!playAsked_ && mixer_.silentFrames() >= kRestAfterFrames)
            restWake_.wait(g, [this] { return playAsked_ || closing_; });
        if (playAsked_) mixer_.markPlaying();
        playAsked_ = false;
    }
    static constexpr int64_t kRestAfterFrames = kDeviceRate;  // one second

    bool sdl_ = false;
    SDL_AudioDeviceID dev_ = 0;
    std::mutex restLock_;
    std::condition_variable restWake_;
    bool playAsked_ = false;  // a buffer started since the callback last looked
    bool closing_ = false;
    // When the last callback started and at which frame; held for two words at a time.
    mutable SpinLock clockLock_;
    int64_t start_ = 0;
    int64_t timeMs_ = -1;
};

void applyMasterGain() {
    std::lock_guard<std::mutex> g(gOutputLock);
    if (auto o = gOutput.lock()) o->mixer().setMasterGain(gMasterL.load(), gMasterR.load());
}

class SdlWaveIn final : public WaveInCore {
public:
    explicit SdlWaveIn(const WaveFormat& f) : WaveInCore(f) {}
    ~SdlWaveIn() override {
        if (dev_) SDL_CloseAudioDevice(dev_);
        if (sdl_) SdlAudio::release();
    }
    Result open(int device) {
        sdl_ = SdlAudio::acquire();
        if (!sdl_) return Result::NoDevice;
        std::string name;
        bool useDefault = false;
        if (!sdlDeviceName(device, 1, name, useDefault)) return Result::NoDevice;
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(format().samplesPerSec);
        want.format = sdlFormatOf(format());
        want.channels = static_cast<Uint8>(format().channels);
        want.samples = 1024;
        want.callback = &SdlWaveIn::callback;
        want.userdata = this;
        dev_ = SDL_OpenAudioDevice(useDefault ? nullptr : name.c_str(), 1, &want, &have, 0);
        return dev_ ? Result::Ok : Result::NoDevice;
    }

protected:
    Result startDevice() override {
        SDL_PauseAudioDevice(dev_, 0);
        return Result::Ok;
    }
    void stopDevice() override { SDL_PauseAudioDevice(dev_, 1); }

private:
    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlWaveIn*>(user);
        const float gain = gCaptureGain.load(std::memory_order_relaxed);
        if (gain != 1.0f && self->format().bitsPerSample == 16) {
            for (int i = 0; i + 1 < len; i += 2) {
                const auto s = static_cast<int16_t>(stream[i] | (stream[i + 1] << 8));
                const auto v = kit::saturatingCast<int16_t>(static_cast<float>(s) * gain);
                stream[i] = static_cast<Uint8>(v & 0xFF);
                stream[i + 1] = static_cast<Uint8>((v >> 8) & 0xFF);
            }
        }
        self->deliver(stream, static_cast<uint32_t>(len));
    }

    bool sdl_ = false;
    SDL_AudioDeviceID dev_ = 0;
};

class SdlWaveOut final : public WaveOut {
public:
    Result setVolume(uint32_t v) override {
        gWaveOutVolume.store(v);
        const LineLevels g = waveOutLevels(v);
        gMasterL.store(g.left);
        gMasterR.store(g.right);
        applyMasterGain();
        return Result::Ok;
    }
    Result getVolume(uint32_t& v) const override {
        v = gWaveOutVolume.load();
        return Result::Ok;
    }
    Result reset() override { return Result::Ok; }
};

std::shared_ptr<LineTable> realLines() {
    static std::shared_ptr<LineTable> t = [] {
        auto t = std::make_shared<LineTable>([](const TableLine& l) {
            const LineLevels g = lineLevels(l);
            if (l.info.type == LineType::SrcWaveOut) {
                gMasterL.store(g.left);
                gMasterR.store(g.right);
                applyMasterGain();
            } else if (l.info.type == LineType::SrcMicrophone) {
                gCaptureGain.store(g.left);
            }
        });
        const uint32_t speakers = t->addLine(LineType::DstSpeakers, "Speakers", 2, true, 0, 65535, false, {});
        t->addLine(LineType::SrcWaveOut, "Wave", 2, true, 0, 65535, false, {}, speakers);
        const uint32_t rec = t->addLine(LineType::DstWaveIn, "Recording", 1, true, 0, 65535, false, {});
        t->addLine(LineType::SrcMicrophone, "Microphone", 1, true, 0, 65535, false, {}, rec);
        return t;
    }();
    return t;
}

class SdlBackend final : public Backend {
public:
    Result openOutput(std::shared_ptr<Output>& out) override {
        std::lock_guard<std::mutex> g(gOutputLock);
        if (auto o = gOutput.lock()) {
            out = o;
            return Result::Ok;
        }
        auto o = std::make_shared<SdlOutput>();
        if (!o->open()) return Result::NoDevice;
        gOutput = o;
        out = o;
        return Result::Ok;
    }
    int outputDeviceCount() override {
        SdlScope sdl;
        return sdl.ok ? sdlDeviceCount(0) : 0;
    }
    Result outputDeviceCaps(int device, OutputDeviceCaps& out) override {
        SdlScope sdl;
        if (!sdl.ok) return Result::NoDevice;
        std::string name;
        bool useDefault = false;
        if (!sdlDeviceName(device, 0, name, useDefault)) return Result::InvalidParam;
        // SDL converts any format; what is offered is what the layer opens.
        out.name = useDefault ? "Default output" : name;
        out.formats = kFormat44S16 | kFormat44M16;
        return Result::Ok;
    }
    Result queryOutputFormat(int device, const WaveFormat& f) override {
        SdlScope sdl;
        if (!sdl.ok) return Result::NoDevice;
        std::string name;
        bool useDefault = false;
        if (!sdlDeviceName(device, 0, name, useDefault)) return Result::NoDevice;
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(f.samplesPerSec);
        want.format = sdlFormatOf(f);
        want.channels = static_cast<Uint8>(f.channels);
        want.samples = wantedCallbackFrames();
        want.callback = [](void*, Uint8* s, int len) { SDL_memset(s, 0, static_cast<size_t>(len)); };
        const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(useDefault ? nullptr : name.c_str(), 0, &want, &have, 0);
        if (!dev) return Result::Unsupported;
        SDL_CloseAudioDevice(dev);
        return Result::Ok;
    }
    Result openWaveOut(int device, const WaveFormat& f, std::unique_ptr<WaveOut>& out) override {
        const Result r = queryOutputFormat(device, f);
        if (r != Result::Ok) return r;
        out = std::make_unique<SdlWaveOut>();
        return Result::Ok;
    }
    int inputDeviceCount() override {
        SdlScope sdl;
        return sdl.ok ? sdlDeviceCount(1) : 0;
    }
    Result openWaveIn(int device, const WaveFormat& f, std::unique_ptr<WaveInCore>& out) override {
        auto w = std::make_unique<SdlWaveIn>(f);
        const Result r = w->open(device);
        if (r != Result::Ok) return r;
        out = std::move(w);
        return Result::Ok;
    }
    int mixerCount() override { return outputDeviceCount() > 0 ? 1 : 0; }
    Result openMixer(int index, std::unique_ptr<MixerDevice>& out) override {
        if (index != 0 || mixerCount() == 0) return Result::NoDevice;
        out = openLineTable(realLines());
        return Result::Ok;
    }
};

}  // namespace

}  // namespace yx::snd::detail

// The device library's entries (device_library.cpp): the one SDL backend, and the frames per
// callback of the open output (0: none open).
extern "C" __attribute__((visibility("default"))) yx::snd::detail::Backend* yx_sound_device_backend() {
    static yx::snd::detail::SdlBackend b;
    return &b;
}

extern "C" __attribute__((visibility("default"))) uint32_t yx_sound_device_callback_frames() {
    return yx::snd::detail::gCallbackFrames.load(std::memory_order_relaxed);
}
