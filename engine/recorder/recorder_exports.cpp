// Exports of the recorder.
#include "engine/engine.h"
#include "engine/recorder/recorder.h"
#include "engine/zul32d5.h"

using yx::engine::processEngine;

namespace {
// Every export below goes through the one recorder of the process-wide engine, so all host calls
// share its state and its two mutexes.
yx::engine::Recorder& recorder() { return processEngine().recorder(); }
}  // namespace

extern "C" {

int32_t ARecTest(const char* fileName) { return recorder().test(fileName); }
// The integer argument of ARecDuplex and ARecInit is ignored; only the recorder's own flags decide
// what they do.
int32_t ARecDuplex(int32_t) { return recorder().duplex(); }
int32_t ARecInit(int32_t) { return recorder().init(); }
int32_t ARecStart() { return recorder().start(); }
int32_t ARecTimer() { return recorder().timer(); }
int32_t ARecStop() { return recorder().stop(); }
int32_t ARecPegel(int32_t which) { return recorder().peak(which); }

}  // extern "C"
