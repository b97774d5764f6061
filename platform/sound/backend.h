// Inside the layer: what each backend provides. The public free functions forward to the
// backend chosen by selectBackend().
#pragma once

#include <memory>
#include <string>

#include "platform/sound/mixer_core.h"
#include "platform/sound/mixer_lines.h"
#include "platform/sound/wave_io.h"
#include "platform/sound/wave_in_core.h"

namespace yx::snd::detail {

class Backend {
public:
    virtual ~Backend() = default;
    virtual Result openOutput(std::shared_ptr<Output>& out) = 0;
    virtual int outputDeviceCount() = 0;
    virtual Result outputDeviceCaps(int device, OutputDeviceCaps& out) = 0;
    virtual Result queryOutputFormat(int device, const WaveFormat& f) = 0;
    virtual Result openWaveOut(int device, const WaveFormat& f, std::unique_ptr<WaveOut>& out) = 0;
    virtual int inputDeviceCount() = 0;
    virtual Result openWaveIn(int device, const WaveFormat& f, std::unique_ptr<WaveInCore>& out) = 0;
    virtual int mixerCount() = 0;
    virtual Result openMixer(int index, std::unique_ptr<MixerDevice>& out) = 0;
};

Backend& virtualBackendInstance();
// The real devices, from the device library beside the sound layer (loaded at the first call);
// a backend without devices when it cannot be loaded.
Backend& realBackendInstance();
// The same from the device library at libraryPath.
Backend& deviceBackend(const std::string& libraryPath);
Backend& activeBackend();

}  // namespace yx::snd::detail
