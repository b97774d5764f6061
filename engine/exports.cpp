// The flat exports of zul32d5: thin wrappers over the process-wide engine.
#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/codec/sample_file.h"
#include "engine/devices/devices.h"
#include "engine/engine.h"
#include "engine/platform_bundle.h"
#include "engine/player/player.h"
#include "engine/sample_reads.h"
#include "engine/zul32d5.h"

namespace yx::engine {

namespace {

Engine* createdEngine = nullptr;  // set once the process engine exists

}  // namespace

Engine& processEngine() {
    // Never destroyed: the unload hook and late callers may still reach it.
    static Engine* engine = [] {
        auto* e = new Engine(systemPlatform());
        createdEngine = e;
        return e;
    }();
    return *engine;
}

// A library copy that never made its engine (a module that loaded it for a length query)
// makes none on its way out.
void onLibraryUnload() {
    if (createdEngine) createdEngine->end();
}

}  // namespace yx::engine

using yx::engine::processEngine;

namespace {
std::string_view text(const char* s) { return s ? std::string_view(s) : std::string_view(); }
}  // namespace

extern "C" {

// ---- frame and transport ----
int32_t ATyp(int32_t code) { return processEngine().typ(code); }
int32_t AInit(int32_t windowHandle) { return processEngine().init(windowHandle); }
int32_t AFenster(int32_t windowHandle) { return processEngine().setWindow(windowHandle); }
int32_t ASetPfad(const char* folder) { return processEngine().setWorkFolder(text(folder)); }
int32_t AMitte(int32_t track, int32_t pan) { return processEngine().setPan(track, pan); }
int32_t AStart(int32_t renderLimit) { return processEngine().start(renderLimit); }
int32_t AStop() { return processEngine().stop(); }
int32_t APos(int32_t renderLimit) { return processEngine().setRenderLimit(renderLimit); }
int32_t AExit() { return processEngine().exitThread(); }
int32_t AEnd() { return processEngine().end(); }

// ---- small services ----
int32_t ASortInit() {
    processEngine().sorter().init();
    return 0;
}
int32_t ASortIn(const char* t) {
    processEngine().sorter().add(t);
    return 0;
}
int32_t ASortStart() {
    processEngine().sorter().sortFolded();
    return 0;
}
int32_t ASortStart2() {
    processEngine().sorter().sortStars();
    return 0;
}
int32_t ASortOut() { return processEngine().sorter().next(); }
// A length read from the file's head: no engine is made for it, so a module that loads this
// library by name only to ask a wave's length leaves no engine behind in its copy.
int32_t AWaveDauer(const char* fileName) {
    uint64_t size = 0;
    const auto head = yx::engine::systemPlatform().readFileHead(text(fileName), yx::engine::kWaveHeadBytes, &size);
    return head ? yx::engine::waveLengthFromHead(*head, static_cast<int64_t>(size)) : 0;
}
int32_t BWaveDauer(int32_t handle, int32_t offset, int32_t length) {
    return processEngine().waveLengthInContainer(handle, offset, length);
}
int32_t AGetFree(int32_t drive) { return processEngine().freeMegabytes(drive); }
int32_t Extra() { return processEngine().createDitherBrush(); }
int32_t ExtraAus() { return processEngine().deleteDitherBrush(); }
int32_t ARegUnIn(const char* uninstallCommand, const char* displayName) {
    return processEngine().registerUninstall(text(uninstallCommand), text(displayName));
}
int32_t ARegDelete() { return processEngine().deleteUninstall(); }
int32_t ANummer() { return yx::engine::kEngineNumber; }
int32_t ABilder(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t ABildpos(int32_t) { return 0; }
int32_t ATimer() { return 1; }
int32_t Fade() { return 1; }
int32_t ATest(int32_t, int32_t) { return 1; }

// ---- sample file converter ----
int32_t W2Z(const char* wavName, const char* zulName) {
    if (!wavName || !zulName) return 0;
    return processEngine().wavToZulFile(wavName, zulName);
}

// ---- temp files and the parameter table ----
int32_t AGetString(char* buffer, int32_t which) {
    if (!buffer) return 0;
    const std::string name = processEngine().tempName(which);
    const size_t n = std::min(name.size(), yx::engine::kMaxTempNameChars);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return 0;
}
int32_t AGetRefused(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    const std::string name = yx::engine::takeRefusedFile();
    const size_t n = std::min(name.size(), size_t(size) - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return int32_t(n);
}
int32_t ARecPlay() {
    auto& e = processEngine();
    if (!e.initialised()) return e.status();
    return e.waveLength(e.tempFiles().name(yx::engine::EngineTempFiles::kRecord));
}
int32_t AMemory() { return processEngine().devices().memory(); }

}  // extern "C"
