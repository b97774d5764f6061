/*
 * Plays a test's script of user steps against the shared dialog core instead of a window. run
 * takes the next script, lays out the request, and wraps the observer so every event is logged
 * into a ScriptedRun; it then opens a ScriptedSession and delivers PanelInit, InitDone and
 * FolderChange before any step. Each step is followed by delivery of queued private messages, and
 * playing stops once the core reports the dialog ended; an unfinished script is cancelled, then
 * Destroyed is delivered. The session keeps panel controls, the file-name text, focus and queued
 * message-box answers itself, and records each call the observer makes as an action.
 */
#include "platform/filedialog/scripted_file_dialog.h"

#include <algorithm>
#include <map>

#include "platform/filedialog/dialog_core.h"
#include "platform/kit/text.h"

namespace yx::filedialog {

namespace {


// Live state of one panel control, seeded from the template and changed by observer calls and
// Click steps.
struct PanelState {
    ControlKind kind = ControlKind::Static;
    Rect rect;
    std::string text;
    bool enabled = true, checked = false;
};

// Formats a rect as "left,top,right,bottom" for the recorded move actions.
std::string rectText(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

class ScriptedSession final : public detail::DialogCore {
  public:
    // rec is held by reference, so it has to outlive the session, as run's local record does.
    ScriptedSession(const Request& r, ScriptedRun& rec) : DialogCore(r), rec_(rec), handle_(detail::newScriptHandle()) {}

    void open(const detail::Geometry& g) {
        setGeometry(g);
        openInitialFolder();
        if (request_.panel)
            for (const PanelControl& c : request_.panel->controls) {
                // Placeholders only mark where the standard controls go, so they get no entry in
                // panel_.
                if (c.kind == ControlKind::Placeholder) continue;
                // at throws if layout produced no rectangle for the id. Texts are cut to
                // kTextLimit, just as setText cuts them.
                panel_[c.id] = PanelState{c.kind, g.panelRects.at(c.id), c.text.substr(0, std::min(c.text.size(), detail::kTextLimit))};
            }
        nameText_ = initialNameShown();
        // Stays registered under its handle until close unregisters it.
        detail::registerOpen(handle_, this);
    }
    void close() { detail::unregisterOpen(handle_); }

    void play(const Step& s) {
        switch (s.kind) {
            case Step::Kind::InitDone: deliver({.kind = EventKind::InitDone}); break;
            case Step::Kind::ChangeFolder: {
                // "c:..." or "\..." counts as absolute; anything else is appended to the shown
                // folder, which ends in a backslash, so "sub" from "c:\dlg\" gives "c:\dlg\sub".
                bool absolute = (s.text.size() >= 2 && s.text[1] == ':') || (!s.text.empty() && s.text[0] == '\\');
                changeFolder(absolute ? s.text : folder_ + s.text);
                break;
            }
            case Step::Kind::Select: {
                std::vector<int> picked;
                for (const std::string& name : s.names) {
                    auto& files = listing_.files;
                    auto it = std::find_if(files.begin(), files.end(), [&](const std::string& f) { return kit::equalText(f, name); });
                    // Each name is compared with kit::equalText against the listed files first,
                    // and a matched file adds its list index.
                    if (it != files.end()) {
                        picked.push_back(static_cast<int>(it - files.begin()));
                        continue;
                    }
                    auto& folders = listing_.folders;
                    auto ft = std::find_if(folders.begin(), folders.end(), [&](const std::string& f) { return kit::equalText(f, name); });
                    // A folder name selects that folder only when it is the step's sole name, and
                    // the step then ends without touching file selection or focus. Otherwise,
                    // names that are neither listed files nor a sole folder are skipped.
                    if (ft != folders.end() && s.names.size() == 1) {
                        selectFolder(*ft);
                        return;
                    }
                }
                // Sorting and removing duplicates gives ascending unique indices: names matching
                // indices 1, 0, 1 become {0, 1}.
                std::sort(picked.begin(), picked.end());
                picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
                // Focus moves to the list before the selection changes, so an observer reacting to
                // the change sees FileList.
                focus_ = FocusRole::FileList;
                selectFiles(picked);
                break;
            }
            case Step::Kind::TypeName:
                nameText_ = s.text;
                focus_ = FocusRole::FileNameBox;
                break;
            case Step::Kind::ChangeFilter: changeFilter(s.value); break;
            case Step::Kind::Click: {
                auto it = panel_.find(s.value);
                // An unknown or disabled control takes no click: nothing toggles and no Command is
                // delivered.
                if (it == panel_.end() || !it->second.enabled) break;
                if (it->second.kind == ControlKind::CheckBox) it->second.checked = !it->second.checked;
                deliver({.kind = EventKind::Command, .id = s.value});
                break;
            }
            case Step::Kind::Paint: deliver({.kind = EventKind::PanelPaint}); break;
            case Step::Kind::ContextMenu:
                // Records, for each context-menu step, whether the observer answered Swallow.
                rec_.contextMenusSwallowed.push_back(deliver({.kind = EventKind::ContextMenu}) == Answer::Swallow);
                break;
            case Step::Kind::Focus: focus_ = static_cast<FocusRole>(s.value); break;
            case Step::Kind::Inspect:
                s.inspect(*this);
                break;
            // Answers queue up in order and are used by the next message boxes that ask shows.
            case Step::Kind::Answer: answers_.push_back(s.value); break;
            case Step::Kind::Ok: confirm(nameText_); break;
            // Calls the core's end directly, so no "end cancel" action is recorded; actions list
            // only what the observer did.
            case Step::Kind::Cancel: DialogCore::end(false); break;
            case Step::Kind::Fail:
                // Marks the dialog ended with a failed result without going through the core's
                // end.
                ended_ = true;
                result_.outcome = Outcome::Failed;
                result_.failure = s.failure;
                break;
        }
    }

    // Dialog
    HWND handle() const override { return handle_; }
    std::vector<std::string> selectedPaths() override { return selectedFullPaths(); }
    std::string fileNameText() override { return nameText_; }
    FocusRole focusRole() override { return focus_; }
    void giveFocus(FocusRole role) override {
        act(std::string("focus ") + (role == FocusRole::FileList ? "list" : role == FocusRole::FileNameBox ? "name" : "other"));
        focus_ = role;
    }
    int selectedCount() override { return static_cast<int>(selected_.size()); }
    void selectAllFiles() override {
        act("selectAll");
        std::vector<int> all(listing_.files.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        // The action is recorded either way, but files are selected only when the request allows
        // multiple selection.
        if (request_.options & kMultiSelect) selectFiles(all);
    }
    void pressOk() override {
        act("pressOk");
        confirm(nameText_);
    }
    bool postPrivate(uint32_t message, intptr_t wp, intptr_t lp) override {
        // Posting is refused below kFirstPrivateMessage and once the dialog has ended. Accepted
        // messages wait in the core until deliverPrivate runs after the current step.
        if (message < kFirstPrivateMessage || ended_) return false;
        act("post " + std::to_string(message));
        queuePrivate(message, wp, lp);
        return true;
    }
    void end(bool ok) override {
        act(ok ? "end ok" : "end cancel");
        DialogCore::end(ok);
    }
    std::optional<Rect> controlRect(int id) override {
        if (auto it = panel_.find(id); it != panel_.end()) return it->second.rect;
        // Panel controls are looked up first, then the fixed geometry of the standard controls.
        if (auto it = geometry_.standardRects.find(id); it != geometry_.standardRects.end()) return it->second;
        return std::nullopt;
    }
    bool moveControl(int id, const Rect& r) override {
        auto it = panel_.find(id);
        if (it == panel_.end()) return false;
        act("move " + std::to_string(id) + " " + rectText(r));
        it->second.rect = r;
        return true;
    }
    bool setText(int id, std::string_view t) override {
        // The text is cut before it is recorded and stored, so both hold at most kTextLimit
        // characters.
        std::string cut(t.substr(0, std::min(t.size(), detail::kTextLimit)));
        if (auto it = panel_.find(id); it != panel_.end()) {
            act("setText " + std::to_string(id) + " " + cut);
            it->second.text = cut;
            return true;
        }
        // Apart from panel controls, only the file-name box takes text.
        if (id == kIdFileNameBox) {
            act("setText " + std::to_string(id) + " " + cut);
            nameText_ = cut;
            return true;
        }
        return false;
    }
    std::string text(int id) override {
        if (auto it = panel_.find(id); it != panel_.end()) return it->second.text;
        if (id == kIdFileNameBox) return nameText_;
        return {};
    }
    bool setFont(int id, gdi::HFONT) override {
        // The font itself is not kept; only the call is recorded.
        if (!panel_.count(id)) return false;
        act("font " + std::to_string(id));
        return true;
    }
    bool enable(int id, bool on) override {
        auto it = panel_.find(id);
        if (it == panel_.end()) return false;
        act("enable " + std::to_string(id) + (on ? " 1" : " 0"));
        it->second.enabled = on;
        return true;
    }
    bool isEnabled(int id) override {
        auto it = panel_.find(id);
        // A standard control counts as enabled when the geometry knows it; unknown ids count as
        // disabled.
        return it != panel_.end() ? it->second.enabled : geometry_.standardRects.count(id) > 0;
    }
    bool setChecked(int id, bool on) override {
        auto it = panel_.find(id);
        if (it == panel_.end() || it->second.kind != ControlKind::CheckBox) return false;
        act("check " + std::to_string(id) + (on ? " 1" : " 0"));
        it->second.checked = on;
        return true;
    }
    bool isChecked(int id) override {
        auto it = panel_.find(id);
        return it != panel_.end() && it->second.checked;
    }
    // Panel and dialog coordinates coincide in the script.
    gui::Point panelToDialog(gui::Point p) override { return p; }
    gui::Point dialogToPanel(gui::Point p) override { return p; }

  protected:
    // No lists to refill or mark, and nothing waits to be woken: a script reads the core's
    // listing and selection, and looks at ended() after every step.
    void showListing() override {}
    void showSelection(const std::vector<int>&) override {}
    void onEnded() override {}
    void setNameText(std::string_view t) override { nameText_ = std::string(t); }
    // Each box's text is recorded, and the oldest queued answer is used if there is one. Otherwise
    // the low four bits of the type, which select the box's buttons, decide the default.
    int ask(std::string_view t, uint32_t type) override {
        rec_.prompts.emplace_back(t);
        if (!answers_.empty()) {
            int a = answers_.front();
            answers_.pop_front();
            return a;
        }
        // The box's default button: No for the questions, OK for the notices.
        return (type & 0xF) == gui::MB_YESNO ? gui::IDNO : gui::IDOK;
    }

  private:
    void act(std::string a) { rec_.actions.push_back(std::move(a)); }

    // The run being recorded, owned by the caller.
    ScriptedRun& rec_;
    HWND handle_;
    std::map<int, PanelState> panel_;
    std::string nameText_;
    FocusRole focus_ = FocusRole::FileNameBox;
    // Answers from Answer steps, oldest first.
    std::deque<int> answers_;
};

}  // namespace

Result ScriptedFileDialog::run(const Request& request) {
    // An index is kept rather than a reference because an observer may show another dialog, whose
    // run also appends to runs_ and may move its elements.
    size_t index = runs_.size();
    runs_.emplace_back();
    runs_[index].request = request;
    // A recorded request carries no observer.
    runs_[index].request.observer = nullptr;
    std::vector<Step> script;
    // Without a queued script the steps stay empty, and the dialog is cancelled right after
    // opening.
    if (!scripts_.empty()) {
        script = std::move(scripts_.front());
        scripts_.pop_front();
    }
    detail::Geometry g;
    // A refused request is recorded and returned before any event is delivered.
    if (Failure f = detail::layout(request, g); f != Failure::None) {
        runs_[index].result = Result::failed(f);
        return runs_[index].result;
    }
    // A run of its own, since an observer may show a further dialog meanwhile.
    ScriptedRun rec;
    rec.request = runs_[index].request;
    Request local = request;
    // Logs each event's name, adding the id for Command, the new index for TypeChange and the
    // message for Private ("Command 217"). It then passes the event to the caller's observer, if
    // there is one.
    local.observer = [&rec, inner = request.observer](Dialog& d, const Event& e) {
        std::string name(detail::eventName(e.kind));
        if (e.kind == EventKind::Command) name += " " + std::to_string(e.id);
        if (e.kind == EventKind::TypeChange) name += " " + std::to_string(e.filterIndex);
        if (e.kind == EventKind::Private) name += " " + std::to_string(e.message);
        rec.events.push_back(name);
        return inner ? inner(d, e) : Answer::Default;
    };
    ScriptedSession s(local, rec);
    s.open(g);
    // The opening events come in this order before the first step, followed by any messages posted
    // while handling them.
    s.deliver({.kind = EventKind::PanelInit});
    s.deliver({.kind = EventKind::InitDone});
    s.deliver({.kind = EventKind::FolderChange});
    s.deliverPrivate();
    for (const Step& step : script) {
        // A step that ends the dialog stops the script, and later steps are not played.
        if (s.ended()) break;
        s.play(step);
        s.deliverPrivate();
    }
    // Goes through the core directly, so cancelling an unfinished script records no observer
    // action.
    if (!s.ended()) s.DialogCore::end(false);
    // Destroyed follows every end, including one from a Fail step.
    s.deliver({.kind = EventKind::Destroyed});
    s.close();
    rec.result = s.takeResult();
    // The finished record replaces the placeholder at index; nested runs appended after it and
    // left it in place.
    runs_[index] = std::move(rec);
    return runs_[index].result;
}

}  // namespace yx::filedialog
