// The real sound devices live in a library of their own (libyx_sound_sdl.so, with SDL2),
// loaded when the real backend is first asked for: a headless run on the virtual device never
// maps SDL and the libraries it brings. Without the library there is no device: every open
// takes the "device could not be created" path.
#include <dlfcn.h>

#include <string>

#include "platform/sound/backend.h"
#include "platform/sound/device.h"
#include "platform/sys/library.h"
#include "platform/sys/log.h"

namespace yx::snd::detail {

namespace {

constexpr const char* kDeviceLibrary = "libyx_sound_sdl.so";

using BackendEntry = Backend* (*)();
using FramesEntry = uint32_t (*)();

// A backend without devices, for a process whose device library is missing.
class NoDevices final : public Backend {
  public:
    Result openOutput(std::shared_ptr<Output>&) override { return Result::NoDevice; }
    int outputDeviceCount() override { return 0; }
    Result outputDeviceCaps(int, OutputDeviceCaps&) override { return Result::NoDevice; }
    Result queryOutputFormat(int, const WaveFormat&) override { return Result::NoDevice; }
    Result openWaveOut(int, const WaveFormat&, std::unique_ptr<WaveOut>&) override { return Result::NoDevice; }
    int inputDeviceCount() override { return 0; }
    Result openWaveIn(int, const WaveFormat&, std::unique_ptr<WaveInCore>&) override { return Result::NoDevice; }
    int mixerCount() override { return 0; }
    Result openMixer(int, std::unique_ptr<MixerDevice>&) override { return Result::NoDevice; }
};

struct DeviceLibrary {
    Backend* backend = nullptr;
    FramesEntry callbackFrames = nullptr;
};

// The folder this library was loaded from: the device library lies beside it.
std::string ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&realBackendInstance), &info) == 0 || !info.dli_fname) return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

DeviceLibrary openDeviceLibrary(const std::string& path) {
    DeviceLibrary d;
    sys::SharedLibrary library;
    if (!library.load(path)) {
        sys::debugLog("sound: the device library cannot be loaded, no device: " + library.error());
        return d;
    }
    const auto backend = library.function<BackendEntry>("yx_sound_device_backend");
    const auto frames = library.function<FramesEntry>("yx_sound_device_callback_frames");
    if (!backend || !frames) {
        sys::debugLog("sound: no device: " + library.error());
        return d;
    }
    // Its devices and their threads live until the process ends.
    library.keepForProcess();
    d.backend = backend();
    d.callbackFrames = frames;
    return d;
}

DeviceLibrary& processDeviceLibrary() {
    static DeviceLibrary loaded = openDeviceLibrary(ownFolder() + kDeviceLibrary);
    return loaded;
}

Backend& noDevices() {
    static NoDevices none;
    return none;
}

}  // namespace

Backend& deviceBackend(const std::string& libraryPath) {
    Backend* loaded = openDeviceLibrary(libraryPath).backend;
    return loaded ? *loaded : noDevices();
}

Backend& realBackendInstance() {
    Backend* loaded = processDeviceLibrary().backend;
    return loaded ? *loaded : noDevices();
}

}  // namespace yx::snd::detail

namespace yx::snd {

uint32_t outputCallbackFrames() {
    const detail::DeviceLibrary& d = detail::processDeviceLibrary();
    return d.callbackFrames ? d.callbackFrames() : 0;
}

}  // namespace yx::snd
