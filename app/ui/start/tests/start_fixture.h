// A start context on a fresh root with fakes that record every seam call in one ordered
// log. Time comes only from the fake clock; keys and message-box answers are scripted.
#pragma once

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ui/start/testing/recording_context.h"
#include "app/ui/start/start_context.h"
#include "platform/sys/tests/testroot_support.h"
#include "app/ui/start/testing/recording_seams.h"

namespace yx::ui::testing {

using core::CallLog;

// Time moves only when the code under test pauses or waits, so every run sees the same times; a
// test may also set zeit and inputs directly.
class FakeClock : public ClockServices {
  public:
    explicit FakeClock(CallLog& log) : log_(log) {}
    int64_t now() override { return zeit; }
    // A pause of zero or less is not logged, but it is still added to zeit.
    void pauses(int64_t ms) override {
        if (ms > 0) log_.enter("Sleep(" + std::to_string(ms) + ")");
        zeit += ms;
    }
    // Nothing comes: the wait lasts its whole bound.
    void waitForInput(int64_t ms) override {
        log_.enter("WaitForInput(" + std::to_string(ms) + ")");
        zeit += ms;
    }
    uint64_t activity() override { return inputs; }
    int64_t zeit = 0;
    uint64_t inputs = 0;  // what the window pump handled so far

  private:
    CallLog& log_;
};

class FakeWindow : public RecordingWindowServices {
  public:
    // The first loadTries loads fail, each one using up a try; for example, loadTries 2 gives
    // false, false, then true.
    bool laden() override {
        invocation("FensterLaden");
        if (loadTries > 0) {
            --loadTries;
            return false;
        }
        return true;
    }
    // Each key has its own queue of scripted states, handed out one per call; an unknown key or an
    // empty queue reads as 0.
    int16_t keyAsync(int vk) override {
        auto it = keyStates.find(vk);
        if (it == keyStates.end() || it->second.empty()) return 0;
        int16_t v = it->second.front();
        it->second.pop_front();
        return v;
    }
    // passes is raised before onMessages is called with it, so the first pass sees 1.
    void messageQueue() override {
        invocation("Nachrichten");
        ++passes;
        if (onMessages) onMessages(passes);
    }
    int systemMessage(const std::string& text, const std::string& titel, uint32_t typ) override {
        invocation("SystemMeldung", text);
        // Scripted replies are used up in order. With none left, the answer is 2 when bit 0x100 of
        // typ is set and 4 otherwise. onMessage runs after the answer is chosen.
        int a = replies.empty() ? ((typ & 0x100) ? 2 : 4) : replies.front();
        if (!replies.empty()) replies.pop_front();
        if (onMessage) onMessage();
        return a;
    }
    ScreenData screenData() override { return screenRef; }
    // Both sizes are divided by scale, rounded and stored back, so repeated calls compound: a
    // width of 1920 at scale 1.5 becomes 1280, and a second call makes it 853.
    ScreenData scaleScreen(double scale) override {
        invocation("scaleScreen", std::to_string(scale));
        screenRef.BildschirmBreite = static_cast<int32_t>(std::lround(screenRef.BildschirmBreite / scale));
        screenRef.BildschirmHoehe = static_cast<int32_t>(std::lround(screenRef.BildschirmHoehe / scale));
        return screenRef;
    }
    bool sessionEnds() override { return sessionEnding; }
    void ptr(Pointer z) override {
        static const char* const kNames[] = {"Normal", "Sanduhr", "Radierer", "Unsichtbar"};
        invocation("Zeiger", kNames[static_cast<int>(z)]);
        pointerTrail.push_back(z);
    }
    // Returns the pointer set last, or Normal before any has been set.
    Pointer shownPointer() override { return pointerTrail.empty() ? Pointer::Normal : pointerTrail.back(); }

    int loadTries = 0;  // how many loads fail
    std::map<int, std::deque<int16_t>> keyStates;
    std::deque<int> replies;
    std::function<void()> onMessage;
    std::function<void(int)> onMessages;
    int passes = 0;
    bool sessionEnding = false;
    ScreenData screenRef;
    std::vector<Pointer> pointerTrail;
};

class FakeTexts : public RecordingTextServices {
  public:
    // Logs prompt, buttons and titel joined by slashes; when the reply queue is empty, the answer
    // is 1.
    int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) override {
        invocation("MeldungsBox", prompt + "/" + std::to_string(buttons) + "/" + titel);
        if (onMessage) onMessage();
        if (replies.empty()) return 1;
        int a = replies.front();
        replies.pop_front();
        return a;
    }
    std::string textSlot(int slot) override { return "T" + std::to_string(slot); }
    std::deque<int> replies;
    std::function<void()> onMessage;
};

class FakeTables : public RecordingTableServices {
  public:
    std::string padTempPath(int pad) override {
        auto it = pads.find(pad);
        return it == pads.end() ? std::string() : it->second;
    }
    std::map<int, std::string> pads;
};

// A lock table shared by several contexts, as the lock file is shared by processes.
struct LockTable {
    // Maps each lock name to the id of the context that holds it; the entry is erased on release.
    std::map<std::string, int> owner;  // name -> context id
    std::map<std::string, int> raiseRequests;  // name -> pending raise requests
};

class FakeInstance : public InstanceServices {
  public:
    FakeInstance(LockTable& t, int id) : t_(t), id_(id) {}
    // If another id holds the name, the result is RunningAlready. A free name, or one this id
    // already holds, is claimed and remembered for later raise checks and release.
    InstanceLock lockGuard(const std::string& name) override {
        if (t_.owner.count(name) && t_.owner[name] != id_) return InstanceLock::RunningAlready;
        t_.owner[name] = id_;
        name_ = name;
        return InstanceLock::FirstOne;
    }
    // Requests accumulate per name and are never refused.
    bool askBringToFront(const std::string& name) override {
        ++t_.raiseRequests[name];
        return true;
    }
    // Consumes all pending requests for the held name at once. Returns false before any lock is
    // taken and after release.
    bool bringToFrontAsked() override {
        if (name_.empty() || t_.raiseRequests[name_] == 0) return false;
        t_.raiseRequests[name_] = 0;
        return true;
    }
    // Erases the entry only while this id still holds it, then forgets the name, so later raise
    // checks answer false.
    void release() override {
        if (!name_.empty() && t_.owner[name_] == id_) t_.owner.erase(name_);
        name_.clear();
    }

  private:
    LockTable& t_;
    int id_;
    std::string name_;
};

// Builds one recording context over the fakes and keeps a raw pointer to each fake, so tests can
// script and inspect them after the context has taken them.
struct StartSetup {
    CallLog log;
    RecordingStartContext k;
    FakeWindow* mainWindow;
    PageServices* pages;
    FakeTexts* texts;
    FakeClock* clockSvc;
    FakeTables* tableSet;
    LockTable ownLocks;

    // Without a table, the setup uses its own ownLocks. Passing one shared table with different
    // ids makes several setups compete for the same instance name.
    explicit StartSetup(LockTable* locks = nullptr, int id = 1) {
        auto f = std::make_unique<FakeWindow>();
        mainWindow = f.get();
        k.mainWindow.put(*k.adopt(std::move(f)));
        pages = &k.pages.get();
        auto s = std::make_unique<FakeTexts>();
        texts = s.get();
        k.texts.put(*k.adopt(std::move(s)));
        auto u = std::make_unique<FakeClock>(log);
        clockSvc = u.get();
        k.clockSvc = std::move(u);
        auto t = std::make_unique<FakeTables>();
        tableSet = t.get();
        k.tableSet.put(*k.adopt(std::move(t)));
        k.instanceSvc = std::make_unique<FakeInstance>(locks ? *locks : ownLocks, id);
        // The song services read time and pause through the same fake clock, so they share zeit
        // with the start code and their pauses reach the log; probe answers false for every query.
        auto p = song::ServicePlatform::system();
        p.now = [this] { return clockSvc->zeit; };
        p.pauses = [this](int64_t ms) { clockSvc->pauses(ms); };
        p.probe = [](std::string_view, std::string_view) { return false; };
        k.svc = std::make_unique<song::Services>(p);
        k.logCall(&log);
        k.config.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
        k.config.InstanceName = "test";
    }

    // The recorded calls, without the lines that repeat per track or per pass.
    std::vector<std::string> bare(const std::set<std::string>& gone) const {
        std::vector<std::string> v;
        for (const auto& z : log.lineList()) {
            // A call's name is the text before the first '(', so Sleep(5) is filtered as Sleep; a
            // line without '(' is compared whole.
            const std::string name = z.substr(0, z.find('('));
            if (!gone.count(name)) v.push_back(z);
        }
        return v;
    }
};

}  // namespace yx::ui::testing
