/*
 * Wraps the engine library's free functions behind EngineServices, turning std::string arguments
 * into C strings and the library's fixed buffers back into std::string. Two hooks are bound in:
 * one runs after AInit and one before AStop, so whatever path starts or stops the engine passes
 * through them. engineBinding takes the hooks in the reverse order from the constructor and swaps
 * them when passing them on.
 */
#include "app/main/engine_binding.h"

#include <algorithm>

#include "engine/zul32d5.h"
#include "platform/kit/required.h"

namespace yx::app {

namespace {

// Room for a refused sample's name: a path as long as the file system allows.
constexpr size_t kRefusedNameBytes = 4096;

class Zul32d5 : public ui::EngineServices {
  public:
    // Each hook is passed to kit::requireHook under the binding's name.
    Zul32d5(std::function<void()> afterAInit, std::function<void()> stopOutputStage)
        : afterAInit_(std::move(afterAInit)), stopOutputStage_(std::move(stopOutputStage)) {
        kit::requireHook(stopOutputStage_, "engineBinding", "stopOutputStage");
        kit::requireHook(afterAInit_, "engineBinding", "afterAInit");
    }
    int32_t ATyp(int32_t code) override { return ::ATyp(code); }
    int32_t ADevice(int32_t v) override { return ::ADevice(v); }
    // The hook runs after the engine's init, whatever status it returned.
    int32_t AInit(int32_t mainWindow) override {
        const int32_t status = ::AInit(mainWindow);
        afterAInit_();
        return status;
    }
    std::string AGetString(int32_t which) override {
        // The zeroed 240-byte buffer is read up to its first zero byte.
        char buf[240] = {};
        ::AGetString(buf, which);
        return std::string(buf);
    }
    int32_t ASelectMic() override { return ::ASelectMic(); }
    int32_t ASetPfad(const std::string& ordner) override { return ::ASetPfad(ordner.c_str()); }
    // The engine's stop clears its ring, which the output stage reads while it plays: the
    // stage stops first, whichever command, preview, start or shut-down stops the engine.
    int32_t AStop() override {
        stopOutputStage_();
        return ::AStop();
    }
    int32_t ADSoff() override { return ::ADSoff(); }
    int32_t AMitte(int32_t trk, int32_t pan) override { return ::AMitte(trk, pan); }
    int32_t RWaveParam(int32_t id, int32_t wert) override { return ::RWaveParam(id, wert); }
    int32_t ASetFader(int32_t a, int32_t levelValue) override { return ::ASetFader(a, levelValue); }
    // Both ALautGet and ARecDuplex pass a fixed 0 to the library.
    int32_t ALautGet() override { return ::ALautGet(0); }
    int32_t ALautSet(int32_t v) override { return ::ALautSet(v); }
    int32_t AExit() override { return ::AExit(); }
    int32_t AEnd() override { return ::AEnd(); }
    int32_t DPlayUpdate() override { return ::DPlayUpdate(); }
    int32_t ARecTimer() override { return ::ARecTimer(); }
    int32_t ASetCur(int32_t restore) override { return ::ASetCur(restore); }
    int32_t ARecDuplex() override { return ::ARecDuplex(0); }
    int32_t ARecTest(const std::string& file) override { return ::ARecTest(file.c_str()); }
    int32_t ARecStop() override { return ::ARecStop(); }
    std::string AGetRefused() override {
        // The export returns the name's length; for example 12 keeps 12 bytes, and a negative
        // count is clamped to 0, which gives an empty name.
        std::string name(kRefusedNameBytes, '\0');
        name.resize(size_t(std::max(::AGetRefused(name.data(), int32_t(name.size())), 0)));
        return name;
    }
    // The word is copied into a std::string so that the library receives a zero-terminated string.
    intptr_t REffekt(std::string_view word, intptr_t value) override { return ::REffekt(std::string(word).c_str(), value); }
    int32_t RDrum(std::string_view word, intptr_t value, int32_t index) override {
        return ::RDrum(std::string(word).c_str(), value, index);
    }
    int32_t DPlayFile(const std::string& file, int32_t start, int32_t voice) override {
        return ::DPlayFile(file.c_str(), start, voice);
    }
    int32_t RWaveStop() override { return ::RWaveStop(); }
    int32_t AGetInput() override { return ::AGetInput(); }
    // Only the state word, the file and the volume are passed on; every other argument is 0.
    int32_t APlay(int16_t* stateWord, const std::string& file, int32_t volume) override {
        return ::APlay(0, 0, 0, 0, 0, stateWord, file.c_str(), 0, 0, 0, 0, volume);
    }
    int32_t AStart(int32_t limit) override { return ::AStart(limit); }

  private:
    std::function<void()> afterAInit_;
    std::function<void()> stopOutputStage_;
};

}  // namespace

// The parameters arrive as (stop, after-init) while the constructor takes (after-init, stop).
std::unique_ptr<ui::EngineServices> engineBinding(std::function<void()> stopOutputStage,
                                                  std::function<void()> afterAInit) {
    return std::make_unique<Zul32d5>(std::move(afterAInit), std::move(stopOutputStage));
}

}  // namespace yx::app
