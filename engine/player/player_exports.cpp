// Exports of the parameter table, the sample player and their one-line neighbours.
#include "engine/engine.h"
#include "engine/params/params.h"
#include "engine/player/player.h"
#include "engine/zul32d5.h"

using yx::engine::processEngine;

namespace {
// Every export reaches the engine returned by processEngine(), and the player and the status both
// come from it.
yx::engine::Player& player() { return processEngine().player(); }
int32_t status() { return processEngine().status(); }
}  // namespace

extern "C" {

// Parameter writes and result reads go straight to the engine's parameter table; RWavePlay and
// RWaveRec below only report the engine's status.
int32_t RWaveParam(int32_t id, int32_t value) { return yx::engine::setEngineParam(processEngine(), id, value); }
int32_t RGetParam(int32_t id) { return yx::engine::getEngineResult(processEngine(), id); }
int32_t RWavePlay() { return status(); }
int32_t RWaveStop() { return player().stop(); }
int32_t RWaveGetTime() { return player().getTime(); }
// A null name reaches load as an empty string, never as a null pointer.
int32_t RWaveLaden(const char* fileName, int32_t mode, int32_t hFile, int32_t offset, int32_t length) {
    return player().load(fileName ? fileName : "", mode, hFile, offset, length);
}
int32_t RWaveTransfer(int32_t) {
    auto& e = processEngine();
    // The guard is destroyed at the end of the if statement, so the call only waits until the
    // Transfer lock is free and then releases it at once; without engine locks it returns 0
    // straight away.
    if (e.locksExist()) yx::engine::EngineLockGuard g(e.lock(yx::engine::LockId::Transfer));
    return 0;
}
// RRecoSave and RWaveGetInfo do nothing and return 0; RWaveSave through RGetName do nothing and
// return 1.
int32_t RRecoSave(int32_t) { return 0; }
int32_t RWaveRec(int32_t) { return status(); }
int32_t RWaveSave() { return 1; }
int32_t RWaveTakt() { return 1; }
int32_t RMenu() { return 1; }
int32_t RWaveFilter(int32_t) { return 1; }
int32_t RWaveSetInfo(int32_t) { return 1; }
int32_t AVbInfoCall(int32_t) { return 1; }
int32_t RWaveGetInfo(int32_t) { return 0; }
int32_t RGetName(int32_t, int32_t) { return 1; }
int32_t ASetCur(int32_t restore) { return player().setCursor(restore); }
// A null label becomes empty, while RWavToTemp passes its names on unchanged, and wavToTemp
// answers a null source with 0.
int32_t Debimem(const char* label) { return player().memoryNote(label ? label : ""); }
int32_t RWavToTemp(const char* srcName, const char* dstName, int32_t pad, int32_t hFile, int32_t offset, int32_t length,
                   int32_t fade) {
    return player().wavToTemp(srcName, dstName, pad, hFile, offset, length, fade);
}

}  // extern "C"
