// Exports of the device class and the mixer volumes.
#include "engine/devices/devices.h"
#include "engine/engine.h"
#include "engine/zul32d5.h"

using yx::engine::processEngine;

namespace {
yx::engine::Devices& devices() { return processEngine().devices(); }
}  // namespace

extern "C" {

int32_t ADevice(int32_t) { return devices().deviceClass(); }
int32_t ALautSet(int32_t volume) { return devices().setMasterVolume(volume); }
int32_t ALautGet(int32_t) { return devices().masterVolume(); }
int32_t ARecInput(int32_t level) { return devices().setMicLevel(level); }
int32_t AGetInput() { return devices().micLevel(); }
int32_t ASelectMic() { return 0; }

}  // extern "C"
