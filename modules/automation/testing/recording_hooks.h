// Test support for the module library: recording scene and tool hooks with a fake key
// state, a context on them, and a fake host form that records its event function and can
// call back into the module from inside it.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "modules/automation/module_context.h"
#include "modules/automation/yaxo_main.h"
#include "modules/skin/testing/quiet_seams.h"
#include "platform/com/dispatch.h"
#include "platform/kit/number_text.h"

namespace yx::module::testing {

using CallLog = std::vector<std::string>;

class RecordingHooks : public ModuleHooks {
  public:
    explicit RecordingHooks(CallLog& log) : log_(log) {}

    void LadeSkin(ModuleContext&, const std::string& s) override { log_.push_back("LadeSkin " + s); }
    void StarteSzenen(ModuleContext& ctx, const std::string& g) override {
        log_.push_back("StarteSzenen " + g);
        if (ctx.store.Szenen.size() > 1) ctx.store.Szenen[1].started = 1;
    }
    void BeendeSzenen(ModuleContext& ctx, const std::string& g) override {
        log_.push_back("BeendeSzenen " + g);
        if (ctx.store.Szenen.size() > 1) ctx.store.Szenen[1].started = 0;
    }
    void SzenenTick(ModuleContext&) override { log_.push_back("SzenenTick"); }
    Long SzenenBreite(ModuleContext&, const std::string& s) override {
        log_.push_back("SzenenBreite " + s);
        return 640;
    }
    Long SzenenHoehe(ModuleContext&, const std::string& s) override {
        log_.push_back("SzenenHoehe " + s);
        return 480;
    }
    void SetButtonState(ModuleContext& ctx, const std::string& e, const std::string& st) override {
        log_.push_back("SetButtonState " + e + " " + st);
        storeButtonState(ctx, e, st);
    }
    Long GetSzenenHwnd(ModuleContext&) override { return 0; }
    void PaintElement(ModuleContext&, const std::string& e) override { log_.push_back("PaintElement " + e); }
    void clearMatrixRows(ModuleContext&) override { log_.push_back("clearMatrixRows"); }
    void LeseMatrixView(ModuleContext&) override { log_.push_back("LeseMatrixView"); }
    void LeseMatrixAktiv(ModuleContext&) override { log_.push_back("LeseMatrixAktiv"); }
    void closeLeftoverWindows(ModuleContext&) override { log_.push_back("closeLeftoverWindows"); }
    void attachSceneWindow(ModuleContext&, Long hwnd) override { log_.push_back("attachSceneWindow " + kit::cstr(hwnd)); }
    void showCurrentForm(ModuleContext&) override { log_.push_back("showCurrentForm"); }
    void focusElementWindow(ModuleContext&, const std::string& e) override { log_.push_back("focus " + e); }
    void minimizeCurrentForm(ModuleContext&) override { log_.push_back("minimize"); }
    void BewegeFenster(ModuleContext&, Long x, Long y) override {
        log_.push_back("BewegeFenster " + kit::cstr(x) + "," + kit::cstr(y));
    }
    void setMousePointer(ModuleContext&, int p) override { log_.push_back("pointer " + std::to_string(p)); }
    void messageBox(ModuleContext&, const std::string& text) override { log_.push_back("messageBox " + text); }
    // The fake key state: a key set in `pressed` reads as pressed since the last query once.
    int16_t keyState(int vk) override {
        auto it = pressed.find(vk);
        if (it == pressed.end() || !it->second) return 0;
        it->second = false;
        return 1;
    }
    void vocoderStart(ModuleContext&) override { log_.push_back("vocoderStart"); }
    void vocoderEnd(ModuleContext&) override { log_.push_back("vocoderEnd"); }
    void vocoderStopPlayback(ModuleContext&) override { log_.push_back("vocoderStopPlayback"); }
    void vocoderReinitialise(ModuleContext&) override { log_.push_back("vocoderReinitialise"); }
    void speechOutputEnd(ModuleContext&) override { log_.push_back("speechOutputEnd"); }
    void robotVoiceEnd(ModuleContext&) override { log_.push_back("robotVoiceEnd"); }
    void scratchWindowEnd(ModuleContext&) override { log_.push_back("scratchWindowEnd"); }
    void scratchMouseSpeedFollows(ModuleContext&) override { log_.push_back("scratchMouseSpeedFollows"); }

    std::map<int, bool> pressed;

  private:
    CallLog& log_;
};

// A context whose hooks record into `log` and whose store's scene steps go nowhere, for the
// core's own tests and tools that run without scenes.
struct RecordedContext {
    CallLog log;
    RecordingHooks hooks{log};
    skin::testing::QuietSceneHooks sceneHooks;
    ModuleContext ctx{hooks, sceneHooks};
};

// A host form with the public method EventFunction (three strings by reference).
class FakeHostForm : public com::Dispatchable<FakeHostForm> {
  public:
    static void describe(com::ClassBuilder<FakeHostForm>& c) {
        c.names("_FakeHostForm");
        c.method<&FakeHostForm::EventFunction>(1, "EventFunction", {"befehl", "value1", "value2"});
        c.method<&FakeHostForm::Nothing>(2, "Nothing");
    }
    void EventFunction(std::string& befehl, std::string& value1, std::string& value2) {
        events.push_back(befehl + "|" + value1 + "|" + value2);
        if (onEvent) onEvent(befehl, value1, value2);
    }
    void Nothing() {}

    std::vector<std::string> events;
    std::function<void(std::string&, std::string&, std::string&)> onEvent;
};

// A class object of the context with its module folder, stored as ModulInstanz and
// reporting to `form` with events on, as the host sets it up.
inline com::Ref<Yaxo_main> hostedObject(ModuleContext& ctx, std::string folder, const com::Ref<FakeHostForm>& form) {
    auto obj = com::makeRef<Yaxo_main>(ctx);
    obj->SetPath(folder);
    com::Ref<com::Object> self(obj);
    obj->InstanzUebergabe(self);
    com::Ref<com::Object> f(form);
    obj->SetComForm(f);
    obj->sendEvents = true;
    return obj;
}

}  // namespace yx::module::testing
