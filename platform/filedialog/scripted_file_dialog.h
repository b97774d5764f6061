// The scripted stand-in for the file dialog: the headless backend of every test above the
// layer. Each dialog shown plays the next script of user steps; the stand-in lists real
// folders, answers the observer's queries from a fixed geometry of the standard controls
// (the real dialog's layout) and a scripted focus role, delivers posted messages between
// steps, and records every action the observer takes.
//
//   auto dlg = std::make_shared<ScriptedFileDialog>();
//   dlg->expect({Step::select({"song.MiX"}), Step::ok()});
//   filedialog::setBackend(dlg);
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/filedialog/file_dialog.h"
#include "platform/kit/required.h"

namespace yx::filedialog {

struct Step {
    enum class Kind {
        InitDone,      // init done again
        ChangeFolder,  // text: the folder (relative to the shown one or absolute)
        Select,        // names: files of the list (a folder name selects the folder)
        TypeName,      // text: typed into the file-name box
        ChangeFilter,  // value: entry from 1
        Click,         // value: a panel control's id (check boxes toggle first)
        Paint,
        ContextMenu,
        Focus,         // value: a FocusRole
        Inspect,       // inspect: looks at the dialog while it runs
        Answer,        // value: the answer of the next message box (IDYES, IDNO, ...)
        Ok,            // as pressing OK with the file-name box's text
        Cancel,
        Fail,          // failure: ends the dialog as failed
    };
    Kind kind = Kind::Ok;
    std::string text;
    std::vector<std::string> names;
    int value = 0;
    Failure failure = Failure::None;
    std::function<void(Dialog&)> inspect;

    static Step make(Kind k, std::string text = {}, std::vector<std::string> names = {}, int value = 0, Failure f = Failure::None,
                     std::function<void(Dialog&)> fn = {}) {
        Step s;
        s.kind = k;
        s.text = std::move(text);
        s.names = std::move(names);
        s.value = value;
        s.failure = f;
        s.inspect = std::move(fn);
        return s;
    }
    static Step initDone() { return make(Kind::InitDone); }
    static Step changeFolder(std::string_view f) { return make(Kind::ChangeFolder, std::string(f)); }
    static Step select(std::vector<std::string> names) { return make(Kind::Select, {}, std::move(names)); }
    static Step type(std::string_view t) { return make(Kind::TypeName, std::string(t)); }
    static Step changeFilter(int index) { return make(Kind::ChangeFilter, {}, {}, index); }
    static Step click(int id) { return make(Kind::Click, {}, {}, id); }
    static Step paint() { return make(Kind::Paint); }
    static Step contextMenu() { return make(Kind::ContextMenu); }
    static Step focus(FocusRole r) { return make(Kind::Focus, {}, {}, static_cast<int>(r)); }
    // An empty look is refused (kit::UnboundHook).
    static Step look(std::function<void(Dialog&)> fn) {
        kit::requireHook(fn, "Step", "look");
        return make(Kind::Inspect, {}, {}, 0, Failure::None, std::move(fn));
    }
    static Step answer(int result) { return make(Kind::Answer, {}, {}, result); }
    static Step ok() { return make(Kind::Ok); }
    static Step cancel() { return make(Kind::Cancel); }
    static Step fail(Failure f) { return make(Kind::Fail, {}, {}, 0, f); }
};

// What one dialog shown through the stand-in did.
struct ScriptedRun {
    Request request;  // as asked (without its observer)
    std::vector<std::string> events;   // "PanelInit", "SelChange", "Command 217", ...
    std::vector<std::string> actions;  // what the observer did: "setText 221 abc", "post 1025", ...
    std::vector<std::string> prompts;  // message boxes shown
    std::vector<bool> contextMenusSwallowed;
    Result result;
};

class ScriptedFileDialog : public Backend {
  public:
    // The script of the next dialog; a dialog without one opens and is cancelled.
    void expect(std::vector<Step> script) { scripts_.push_back(std::move(script)); }
    Result run(const Request& request) override;

    const std::vector<ScriptedRun>& runs() const { return runs_; }
    const ScriptedRun& last() const { return runs_.back(); }
    size_t pendingScripts() const { return scripts_.size(); }

  private:
    std::deque<std::vector<Step>> scripts_;
    std::vector<ScriptedRun> runs_;
};

}  // namespace yx::filedialog
