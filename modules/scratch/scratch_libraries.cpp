// The outside libraries, loaded by bare name at their first call. A library that cannot be
// loaded is tried once; its calls then fail like missing functions.
#include "modules/scratch/scratch_libraries.h"

#include <map>

#include "platform/sys/library.h"
#include "platform/sys/log.h"

namespace yx::scratchtool {
namespace {

// Holds one outside library, found by its bare name. It is loaded lazily on the first symbol
// lookup and tried only once, so a missing library costs one attempt and one log line. Each export
// is looked up once, and the address is cached even when it is null.
class NamedLibrary {
  public:
    explicit NamedLibrary(const char* name) : name_(name) {}
    // After a failed load, `loaded()` stays false, so every later lookup answers null without a
    // second attempt or log line.
    void* symbol(const char* exportName) {
        if (!tried_) {
            tried_ = true;
            if (!lib_.load(name_)) sys::debugLog("scratch tool: " + std::string(name_) + " not loaded: " + lib_.error());
        }
        if (!lib_.loaded()) return nullptr;
        // A new name first gets a null entry, which is then filled from the library. A missing
        // export therefore stays cached as null and is never looked up again.
        auto [it, added] = symbols_.try_emplace(exportName, nullptr);
        if (added) it->second = lib_.symbol(exportName);
        return it->second;
    }
    // The export is called as a function returning int32_t with exactly the deduced argument
    // types. The types at each call site must match the export's parameters, for example four
    // `int32_t*` for the update queries. Answers nothing when the library or the export is
    // missing.
    template <class... A>
    Result call(const char* exportName, A... a) {
        using Fn = int32_t (*)(A...);
        if (void* s = symbol(exportName)) return reinterpret_cast<Fn>(s)(a...);
        return std::nullopt;
    }

  private:
    const char* name_;
    bool tried_ = false;
    sys::SharedLibrary lib_;
    // The map is keyed by export name, and its values include null for exports that were not
    // found.
    std::map<std::string, void*, std::less<>> symbols_;
};

// Each override forwards to one of the three libraries by export name. String arguments go as
// `c_str()` pointers that are valid only for the duration of the call.
class LoadedLibraries final : public ScratchLibraries {
  public:
    Result scratchRGB(int32_t a, int32_t b, int32_t c) override { return s_.call("scratchRGB", a, b, c); }
    Result scratchCreateBitmap(int32_t w, int32_t h) override { return s_.call("scratchCreateBitmap", w, h); }
    Result scratchDeleteBitmap() override { return s_.call("scratchDeleteBitmap"); }
    Result scratchSelectBitmap(int32_t hdc) override { return s_.call("scratchSelectBitmap", hdc); }
    Result scratchLoadWave(const std::string& p) override { return s_.call("scratchLoadWave", p.c_str()); }
    Result scratchDrawWave() override { return s_.call("scratchDrawWave"); }
    Result scratchDeleteWave() override { return s_.call("scratchDeleteWave"); }
    Result scratchDrawLine(int32_t x, int32_t y) override { return s_.call("scratchDrawLine", x, y); }
    // The library writes the four values through these addresses. When the call cannot be made,
    // `l`, `t`, `w` and `h` keep whatever they held before.
    Result scratchGetLineUpdate(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
        return s_.call("scratchGetLineUpdate", &l, &t, &w, &h);
    }
    Result scratchGetFlowUpdate(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
        return s_.call("scratchGetFlowUpdate", &l, &t, &w, &h);
    }
    Result scratchStartFlow(const std::string& p) override { return s_.call("scratchStartFlow", p.c_str()); }
    Result scratchDrawFlow(int32_t x, int32_t y, int32_t speed, int32_t bytes) override {
        return s_.call("scratchDrawFlow", x, y, speed, bytes);
    }
    Result scratchStopFlow() override { return s_.call("scratchStopFlow"); }
    Result scratchStartPoint(const std::string& p) override { return s_.call("scratchStartPoint", p.c_str()); }
    Result scratchDrawPoint(int32_t x, int32_t y, int32_t speed) override {
        return s_.call("scratchDrawPoint", x, y, speed);
    }
    Result scratchStopPoint(const std::string& p) override { return s_.call("scratchStopPoint", p.c_str()); }
    Result scratchStartRecord(const std::string& p) override { return s_.call("scratchStartRecord", p.c_str()); }
    Result scratchStopRecord() override { return s_.call("scratchStopRecord"); }
    Result scratchStartAbsoluteCursor(int32_t l, int32_t t, int32_t r, int32_t b, int32_t scale) override {
        return s_.call("scratchStartAbsoluteCursor", l, t, r, b, scale);
    }
    Result scratchGetAbsoluteCursorX() override { return s_.call("scratchGetAbsoluteCursorX"); }
    Result scratchStopAbsoluteCursor() override { return s_.call("scratchStopAbsoluteCursor"); }
    Result scratchSaveAudioStreamWithVolume(const std::string& wave, const std::string& out, const std::string& flow,
                                            int32_t start, int32_t speed, int32_t volume) override {
        return s_.call("scratchSaveAudioStreamWithVolume", wave.c_str(), out.c_str(), flow.c_str(), start, speed,
                       volume);
    }
    Result Sinit(const std::string& wave, int32_t start, int32_t speed, int32_t att) override {
        return live_.call("Sinit", wave.c_str(), start, speed, att);
    }
    Result Supdate(int32_t x) override { return live_.call("Supdate", x); }
    Result Sclose() override { return live_.call("Sclose"); }
    Result AWaveDauer(const std::string& p) override { return engine_.call("AWaveDauer", p.c_str()); }

  private:
    // The three libraries load and fail independently. If one is missing, only its own calls
    // answer nothing.
    NamedLibrary s_{"scratch"};
    NamedLibrary live_{"ScratchDLL"};
    NamedLibrary engine_{"zul32d5"};
};

}  // namespace

// Nothing is loaded here; each library loads at the first call that needs it.
std::unique_ptr<ScratchLibraries> loadedLibraries() { return std::make_unique<LoadedLibraries>(); }

}  // namespace yx::scratchtool
