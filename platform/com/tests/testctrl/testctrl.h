// A small control for the component model's tests: members of every kind the programs
// use, a command event, stock events and a worker-thread event.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/control.h"

namespace yx::com::test {

inline constexpr const char* kTestProgId = "YXTEST.TestCtrl.1";
inline constexpr const char* kTestClassId = "{5A1E0C4B-8D21-4F6A-9C3E-7B1D2E4F6A80}";

class TestCtrl : public Dispatchable<TestCtrl, Control> {
  public:
    static void describe(ClassBuilder<TestCtrl>& c);

    int32_t add(int16_t a, int16_t b) { return int32_t{a} + b; }
    void instanzUebergabe(Ref<Object> instance) { instance_ = std::move(instance); }
    void twice(int32_t& x) { x *= 2; }
    VBool isPositive(int32_t x) { return x > 0; }
    Bool32 loaded() { return true; }
    int32_t version();
    // Raises CommandEvent(command, value, "") on the calling thread.
    void modulBefehl(const std::string& command, const std::string& value);
    // Raises CommandEvent on the user-interface thread and waits for the sinks.
    Status commandOnUi(const std::string& command);
    // Calls the host form's EventFunction by name, as modules answer their host.
    Status setComForm(Ref<Object> form) {
        form_ = std::move(form);
        return Status::ok();
    }
    Status eventAusloesen(const std::string& command, const std::string& v1, const std::string& v2);
    Bool32 startTimer(int32_t ms) { return site() && site()->setTimer(window(), 1, static_cast<uint32_t>(ms)); }
    // Draws its whole area in one colour (0x00RRGGBB) and hands it to the host.
    Bool32 fill(int32_t quad);
    Bool32 capture(VBool on) { return site() && (on ? site()->setCapture(window()) : site()->releaseCapture()); }
    int32_t counter() { return counter_.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::string aboutText() const override { return "Test control"; }

    std::atomic<int32_t> counter_{0};
    VBool sendEvents_ = true;
    std::intptr_t address_ = 0;
    Ref<Object> instance_;
    Ref<Object> form_;
    int32_t clicks_ = 0;
    int32_t keys_ = 0;
    int32_t ticks_ = 0;
    int32_t moves_ = 0;
    int32_t doubleClicks_ = 0;
    // Second parameters of the WM_USER + 1 messages its window received, in order, and
    // the thread each arrived on.
    std::vector<intptr_t> posted_;
    std::vector<std::thread::id> postedOn_;

  protected:
    void onMouseDown(int button, int shift, int32_t x, int32_t y) override { ++clicks_; }
    void onKeyDown(int16_t keyCode, int shift) override { ++keys_; }
    void onTimer(uintptr_t id) override { ticks_ += id == 1 ? 1 : 0; }
    void onMouseMove(int buttons, int shift, int32_t x, int32_t y) override { ++moves_; }
    void onDoubleClick() override { ++doubleClicks_; }
    bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;
};

// A host form of the program: modules answer it by calling EventFunction by name.
class HostForm : public Dispatchable<HostForm> {
  public:
    static void describe(ClassBuilder<HostForm>& c) {
        c.names("_HostForm");
        c.method<&HostForm::eventFunction>(1, "EventFunction", {"befehl", "value1", "value2"});
    }
    void eventFunction(const std::string& b, const std::string& v1, const std::string& v2) {
        calls.push_back(b + "|" + v1 + "|" + v2);
    }
    std::vector<std::string> calls;
};

}  // namespace yx::com::test
