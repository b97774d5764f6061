// Test support for the tool switch: a recording stand-in for any late-bound object (tool
// modules and hosted controls), recording neighbours with settable answers, and a fixture
// on the headless windows layer with a main window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/core/animator_dispatch.h"
#include "app/core/editor_dispatch.h"
#include "app/playback/tools/testing/recording_tool_neighbours.h"
#include "app/playback/tools/tool_switch.h"
#include "controls/dspkern/dspkern_dispatch.h"
#include "outside/WebBrowser/web_view_dispatch.h"
#include "outside/Yx_Explorer/explorer_dispatch.h"
#include "outside/Yx_equalizer/equalizer_ids.h"
#include "platform/kit/text.h"

namespace yx::playback::testing {

// The member names of a class that publishes its dispatch ids, in id order from `firstId` on
// (an empty name is an id the class leaves out).
struct MemberTable {
    std::span<const std::string_view> names{};
    com::DispId firstId = 1;
};

// Records every call as "<name>.<Member>(a,b)" into a shared log; answers from `results`
// by member name (lower case); `onCall` runs inside the call, after recording.
class RecordingObject : public com::ObjectBase {
  public:
    RecordingObject(std::string name, core::CallLog& log) : name_(std::move(name)), log_(log) {}
    // A class that publishes its dispatch ids: calls by id and by name land on the same member.
    RecordingObject(std::string name, core::CallLog& log, MemberTable table)
        : RecordingObject(std::move(name), log) {
        com::DispId id = table.firstId;
        for (std::string_view m : table.names) {
            if (!m.empty()) add(m, id);
            ++id;
        }
    }
    RecordingObject(std::string name, core::CallLog& log, std::span<const std::string_view> members)
        : RecordingObject(std::move(name), log, MemberTable{members, 1}) {}

    kit::Status idOfName(std::string_view member, com::DispId& out) const override {
        const std::string key = kit::lcase(member);
        auto it = std::find(names_.begin(), names_.end(), key);
        if (it == names_.end()) {
            add(member, nextId_);
            it = names_.end() - 1;
        }
        out = ids_[static_cast<size_t>(it - names_.begin())];
        return kit::Status::ok();
    }
    kit::Status invoke(com::DispId id, unsigned, std::span<com::Value> args, com::Value* result) override {
        const auto at = std::find(ids_.begin(), ids_.end(), id);
        if (at == ids_.end()) return kit::Status::failed(com::kMemberNotFound);
        const size_t i = static_cast<size_t>(at - ids_.begin());
        std::string line = name_ + "." + display_[i] + "(";
        for (size_t a = 0; a < args.size(); ++a) {
            std::string text;
            if (args[a].isObject())
                text = "<object>";
            else
                (void)args[a].variant().toText(text);
            line += (a ? "," : "") + text;
        }
        log_.enter(line + ")");
        calls.push_back(names_[i]);
        if (auto r = results.find(names_[i]); r != results.end() && result) *result = r->second;
        if (names_[i] == "setcomform" && !args.empty()) comForm = args[0].object();
        if (onCall) onCall(names_[i], args);
        return kit::Status::ok();
    }
    // A member at an id outside the table (a stock property).
    RecordingObject& addMember(std::string_view member, com::DispId id) {
        add(member, id);
        return *this;
    }
    int count(std::string_view member) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), kit::lcase(member)));
    }

    std::map<std::string, com::Value> results;
    std::function<void(const std::string&, std::span<com::Value>)> onCall;
    std::vector<std::string> calls;
    com::Ref<com::Object> comForm;

  private:
    void add(std::string_view member, com::DispId id) const {
        names_.push_back(kit::lcase(member));
        display_.push_back(std::string(member));
        ids_.push_back(id);
        nextId_ = std::max(nextId_, id + 1);
    }

    std::string name_;
    core::CallLog& log_;
    mutable std::vector<std::string> names_, display_;
    mutable std::vector<com::DispId> ids_;
    mutable com::DispId nextId_ = 1;
};

// The members of the objects the tool switch calls by dispatch id: the tool modules (every
// build of the module library's class), the scratch server, the wave editor and the equaliser.
inline MemberTable moduleMembers() {
    return {module::yaxo_main::kMemberNames, module::yaxo_main::kFirstMember};
}
inline MemberTable scratchServerMembers() {
    return {scratchserver::hyper::kMemberNames, scratchserver::hyper::kFirstMember};
}
// The hosted controls the switch calls by id: the effect studio, the explorer (and its
// Filters collection) and the web view.
inline MemberTable studioMembers() {
    return {ctl::dspkern::kMemberNames, 1};
}
inline MemberTable explorerMembers() {
    return {ctl::explorer::kMemberNames, 1};
}
inline MemberTable explorerFilterMembers() {
    return {ctl::explorer::filters::kMemberNames, 0};
}
inline MemberTable webViewMembers() {
    return {ctl::web_view::kMemberNames, 1};
}
// The class a ProgID creates, as far as the switch calls it by id.
inline MemberTable membersOfProgId(std::string_view progId) {
    const std::string_view className = progId.substr(progId.find('.') + 1);
    if (kit::equalText(className, module::yaxo_main::kClassName)) return moduleMembers();
    if (kit::equalText(progId, "Scratch_DLL.Hyper")) return scratchServerMembers();
    return {};
}
inline constexpr std::string_view kEditorMembers[] = {"LoadMix",
                                                      "Zoom",
                                                      "ZoomIn",
                                                      "ZoomOut",
                                                      "Cut",
                                                      "Copy",
                                                      "Paste",
                                                      "Normalize",
                                                      "InsertSilence",
                                                      "Undo",
                                                      "SelectAll",
                                                      "SaveMix",
                                                      "SavePart",
                                                      "PlaySound",
                                                      "StopSound",
                                                      "FadeIn",
                                                      "FadeOut",
                                                      "SetSilencePerFX",
                                                      "SetTimerElapse",
                                                      "EnableMouseWheel",
                                                      "SetColorWelle",
                                                      "SetColorBack",
                                                      "SetColorMisc",
                                                      "SetScrollPosX",
                                                      "GetScrollPosX",
                                                      "SetScrollSpeed",
                                                      "SetZoom",
                                                      "GetZoom",
                                                      "EnableMouseActions",
                                                      "IsChanged",
                                                      "Trim"};
static_assert(std::size(kEditorMembers) == core::editor::Trim);
static_assert(kEditorMembers[core::editor::SetColorBack - 1] == "SetColorBack");
inline constexpr std::string_view kEqualiserMembers[] = {"SetBand", "Band", "", "SetColors", "PrepareColors"};
static_assert(kEqualiserMembers[equalizer::SetColors - 1] == "SetColors" &&
              kEqualiserMembers[equalizer::PrepareColors - 1] == "PrepareColors");

// The visualiser control's members in the order of its dispatch ids.
inline constexpr std::string_view kAnimatorMembers[] = {
    "StartAnimation", "SetFullScreen", "SetKey", "LoadPictureFile", "LoadColourTableFile", "SetPace",
    "SetFade", "StartRecord", "ExportAvi", "SetKeyReceive", "ClearPictures", "StopAnimation",
    "SetSongInfo", "DeleteRecord", "SetPlayTime", "SetNextSoundData", "IsStateChanged", "GetColorChange",
    "GetWaveChange", "GetEffChange", "GetFadeChange", "GetPaceChange", "GetLastError",
    "GetStereoscopeChange", "GetAutoChange", "IsStateChangedExtended", "SetSoundPointer", "StopRecord",
    "StartWavExport", "CancelExport", "GetExportStatus", "CheckForSongInfo", "MergeRecordFiles",
    "GetAutoState", "LoadAnimatorDll", "GetExportResult"};
static_assert(std::size(kAnimatorMembers) == core::animator::GetExportResult);
static_assert(kAnimatorMembers[core::animator::LoadAnimatorDll - 1] == "LoadAnimatorDll");
static_assert(kAnimatorMembers[core::animator::SetSoundPointer - 1] == "SetSoundPointer");

// Neighbours with settable answers; every operation records into the log.
class RecordingNeighbours : public RecordingToolNeighbours {
  public:
    explicit RecordingNeighbours(core::CallLog& log) : log_(log) { setCallLog(&log); }

    core::EditionKind edition() override { return ed; }
    std::string programFolder() override { return P; }
    std::string systemFolder() override { return S; }
    gui::HWND mainWindow() override { return main; }
    gui::Point pageOffset() override { return offset; }
    gui::Point layoutSize() override { return layout; }
    std::string sizeCode() override { return size; }
    PixelRect elementRect(int32_t onr) override { return rects.count(onr) ? rects[onr] : PixelRect{}; }
    int16_t elementState(int32_t onr) override { return states.count(onr) ? states[onr] : 0; }
    void setElementState(int32_t onr, int16_t s) override {
        states[onr] = s;
        RecordingToolNeighbours::setElementState(onr, s);
    }
    bool pageShown(int32_t bit) override { return (pages & bit) != 0; }
    void SPlus(int32_t bit) override {
        pages |= bit;
        RecordingToolNeighbours::SPlus(bit);
    }
    void SMinus(int32_t bit) override {
        pages &= ~bit;
        RecordingToolNeighbours::SMinus(bit);
    }
    std::string languageText(std::string_view key) override { return texts[std::string(key)]; }
    std::string keyTableValue(std::string_view, std::string_view key) override {
        return keys[std::string(key)];
    }
    std::string GetEinstellung(std::string_view key) override { return settings[kit::lcase(key)]; }
    std::string workFile() override { return work; }
    bool fileExists(const std::string& f) override { return kit::equalText(f, existing); }
    int32_t EffektSampleNr() override { return effectSample; }
    std::string archiveAddress() override { return address; }
    std::string mixFileName() override { return mix; }
    com::Ref<com::Object> control(ToolForm f) override {
        auto& c = controls[f];
        if (!c && f == ToolForm::Animator)
            c = com::makeRef<RecordingObject>(toolFormName(f), log_, kAnimatorMembers);
        if (!c && f == ToolForm::Editor)
            c = com::makeRef<RecordingObject>(toolFormName(f), log_, kEditorMembers);
        if (!c && f == ToolForm::Eq)
            c = com::makeRef<RecordingObject>(toolFormName(f), log_, kEqualiserMembers);
        if (!c && f == ToolForm::Fx)
            c = com::makeRef<RecordingObject>(toolFormName(f), log_, studioMembers());
        if (!c && f == ToolForm::Ex) {
            c = com::makeRef<RecordingObject>(toolFormName(f), log_, explorerMembers());
            c->addMember("BackColor", com::kDispIdBackColor);
        }
        if (!c && f == ToolForm::Archiv) {
            c = com::makeRef<RecordingObject>(toolFormName(f), log_, webViewMembers());
            c->addMember("hWnd", com::kDispIdHwnd);
        }
        if (!c) c = com::makeRef<RecordingObject>(toolFormName(f), log_);
        return c;
    }
    kit::Status createObject(std::string_view progId, com::Ref<com::Object>& out) override {
        RecordingToolNeighbours::createObject(progId, out);
        if (createFailures > 0) {
            --createFailures;
            return kit::Status::failed(com::kClassNotRegistered);
        }
        auto m = com::makeRef<RecordingObject>(std::string(progId.substr(0, progId.find('.'))), log_,
                                               membersOfProgId(progId));
        if (onCreate) onCreate(*m);
        modules.push_back(m);
        out = m;
        return kit::Status::ok();
    }
    int32_t fileVersion(const std::string&) override { return version; }
    void toolShown(Tool t, bool on) override { shown[t] = on; }

    core::EditionKind ed = core::EditionKind::Rilo4;
    std::string P = "c:\\Yaxo Programs\\Yaxo\\", S = "c:\\WINDOWS\\SYSTEM\\";
    gui::HWND main = 0;
    gui::Point offset{10, 20}, layout{800, 600};
    std::string size = "62";
    std::map<int32_t, PixelRect> rects;
    std::map<int32_t, int16_t> states;
    int32_t pages = 1;
    std::map<std::string, std::string> texts, keys, settings;
    std::string work, existing, address, mix = "My Mix.MIX";
    int32_t effectSample = 0;
    std::map<ToolForm, com::Ref<RecordingObject>> controls;
    std::vector<com::Ref<RecordingObject>> modules;
    std::function<void(RecordingObject&)> onCreate;
    int createFailures = 0;
    int32_t version = 0;
    std::map<Tool, bool> shown;

  private:
    core::CallLog& log_;
};

// The version a module of the current build reports, as its file does.
inline constexpr int32_t kCurrentModuleVersion = 1002391;

// What every tool fixture starts from: the headless windows layer with a main window, the
// neighbours (RecordingNeighbours or one derived from it) on the call log with the current
// module file version, and the tool switch on them, made on first use.
template <class Neighbours>
class ToolHostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::CreateParams p;
        p.rect = {0, 0, 800, 600};
        n.main = gui::createWindow(p);
        n.version = kCurrentModuleVersion;
    }
    void TearDown() override {
        sw.reset();
        gui::shutdown();
    }
    ToolSwitch& s() {
        if (!sw) sw = std::make_unique<ToolSwitch>(n);
        return *sw;
    }

    core::CallLog log;
    Neighbours n{log};
    std::unique_ptr<ToolSwitch> sw;
};

class ToolSwitchFixture : public ToolHostFixture<RecordingNeighbours> {
  protected:
    void SetUp() override {
        ToolHostFixture::SetUp();
        // Modules report the version of their file, so a normal start registers nothing.
        n.onCreate = [](RecordingObject& m) { m.results["version"] = com::Value(kit::Long{kCurrentModuleVersion}); };
    }
    const std::vector<std::string>& calls() const { return log.lineList(); }
    bool called(std::string_view line) const {
        return std::find(calls().begin(), calls().end(), line) != calls().end();
    }
    int countOf(std::string_view line) const {
        return static_cast<int>(std::count(calls().begin(), calls().end(), line));
    }
    // True when the lines occur in this order (others may lie between).
    bool inOrder(std::initializer_list<std::string_view> lines) const {
        auto it = calls().begin();
        for (std::string_view l : lines) {
            it = std::find(it, calls().end(), l);
            if (it == calls().end()) return false;
            ++it;
        }
        return true;
    }
};

}  // namespace yx::playback::testing
