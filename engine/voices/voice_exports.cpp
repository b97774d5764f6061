// The direct-voice exports of zul32d5: thin wrappers over the process engine's voices.
#include "engine/engine.h"
#include "engine/voices/voices.h"
#include "engine/zul32d5.h"

using yx::engine::processEngine;

namespace {
// Each export looks up the voices through processEngine() on every call, so it always acts on the
// engine that call returns at that moment.
yx::engine::Voices& voices() { return processEngine().voices(); }
}  // namespace

extern "C" {

int32_t DStart(int32_t voice) { return voices().start(voice); }
int32_t DCloseAll() { return voices().closeAll(); }
int32_t DGetZeit(int32_t voice) { return voices().playedBytes(voice); }
int32_t DPlayFile(const char* fileName, int32_t mode, int32_t voice) {
    // A null name is passed on as an empty view rather than read, so playFile gets an empty name
    // to map.
    if (!fileName) return voices().playFile({}, mode, voice);
    return voices().playFile(fileName, mode, voice);
}
int32_t DPlayFileCheck(int32_t voice) { return voices().checkFile(voice); }
int32_t DPlayFileClose(int32_t voice) { return voices().closeFile(voice); }
int32_t DPlayUpdate() { return voices().update(); }
int32_t ASetPitch(int32_t offset) { return voices().setPitch(offset); }
// The first argument is ignored; only the level reaches setFader.
int32_t ASetFader(int32_t, int32_t level) { return voices().setFader(level); }
int32_t RWavePause1() { return voices().pauseAll(); }
int32_t RWavePause2() { return voices().resumeAll(); }
// Closes every voice and releases the device, but always reports 1 whatever closeAll returned.
int32_t ADSoff() {
    voices().closeAll();
    return 1;
}

}  // extern "C"
