// Test support for the tool hosts: a step-generator module with a scripted step matrix and
// sliders, neighbours with the studio fake, a small library and scripted dialogs, and a
// fixture that has created the Hyper module on the headless windows layer.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/playback/testing/fakes.h"
#include "app/playback/tools/hyper_host.h"
#include "app/playback/tools/testing/recording_tool_neighbours.h"
#include "app/playback/tools/tests/tool_fixture.h"
#include "app/playback/tools/voice_hosts.h"

namespace yx::playback::testing {

// Records "<name>.<Member>(args)" like RecordingObject; GetMatrixWert answers from `matrix`
// (past its end -3, a failing call for positions in `failing`), GetSliderValue from
// `sliders` (a missing slider fails), GetFaderValueL from `fader` (fails when negative).
class ScriptedModule : public RecordingObject {
  public:
    ScriptedModule(std::string name, core::CallLog& log, MemberTable table = {})
        : RecordingObject(std::move(name), log, table) {}
    // A failure in RecordingObject::invoke is returned before any scripting. The member is then
    // read back from the last recorded call and compared in lower case.
    kit::Status invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) override {
        std::string member;
        if (kit::Status s = RecordingObject::invoke(id, kind, args, result); s.isFailed()) return s;
        member = calls.back();
        if (member == "getmatrixwert") {
            kit::Long p = 0;
            (void)args[0].variant().toLong(p);
            // Positions in `failing` fail before the range is checked.
            if (failing.count(p)) return kit::Status::failed("no matrix");
            // Positions outside the matrix answer -3. With matrix {12}, StarteHyperPlayer
            // therefore reads -3 as the next step and arms a restart.
            if (result) *result = com::Value(kit::Long{p >= 0 && p < static_cast<kit::Long>(matrix.size()) ? matrix[p] : -3});
        } else if (member == "getslidervalue") {
            std::string key;
            (void)args[0].variant().toText(key);
            auto it = sliders.find(key);
            if (it == sliders.end()) return kit::Status::failed("no slider");
            // The slider's stored text is returned as the value.
            if (result) *result = com::Value(it->second);
        } else if (member == "getfadervaluel") {
            if (fader < 0) return kit::Status::failed("no fader");
            if (result) *result = com::Value(kit::Long{fader});
        }
        return kit::Status::ok();
    }
    std::vector<int32_t> matrix;
    std::set<int32_t> failing;
    std::map<std::string, std::string> sliders;
    // 50 by default; a negative value makes GetFaderValueL fail.
    int32_t fader = 50;
};

class HostNeighbours : public RecordingNeighbours {
  public:
    // The studio writes into the same log, which studioCalls filters by its "fx." prefix.
    explicit HostNeighbours(core::CallLog& log) : RecordingNeighbours(log), studio(&log), log_(log) {}
    kit::Status createObject(std::string_view progId, com::Ref<com::Object>& out) override {
        // The base call only logs; its failing status is ignored.
        RecordingToolNeighbours::createObject(progId, out);
        // createFailures counts down: the first N creations fail, and later ones succeed.
        if (createFailures > 0) {
            --createFailures;
            return kit::Status::failed(com::kClassNotRegistered);
        }
        // The module name is the progId up to its first '.', or the whole progId when it has no
        // dot.
        auto m = com::makeRef<ScriptedModule>(std::string(progId.substr(0, progId.find('.'))), log_,
                                              membersOfProgId(progId));
        m->results["version"] = com::Value(kit::Long{kCurrentModuleVersion});
        // Matrix and sliders are copied at creation, so later changes to n.matrix do not reach a
        // module that already exists.
        m->matrix = matrix;
        m->sliders = sliders;
        modules.push_back(m);
        scripted.push_back(m);
        out = m;
        return kit::Status::ok();
    }
    EffectStudioPort& effectStudio() override { return studio; }
    // A single flag answers for both players, and setPlayersRunning sets it.
    bool hyperPlayerRunning() override { return running; }
    bool effectPlayerRunning() override { return running; }
    bool effectPreviewRunning() override { return preview; }
    void setPlayersRunning(bool on) override { running = on; }
    std::string workFileCopy() override { return copy; }
    // The library map is ordered, so its last key is the highest sample number.
    int32_t libraryMax() override { return library.empty() ? -1 : library.rbegin()->first; }
    // count is checked before operator[], so a lookup never inserts an entry.
    std::string sampleKey(int32_t n) override { return library.count(n) ? library[n].first : ""; }
    std::string sampleName(int32_t n) override { return library.count(n) ? library[n].second : ""; }
    std::string sampleName2(int32_t n) override { return "second" + std::to_string(n); }
    // Logs the dialog through the base, then returns dialogAnswer.
    std::string openFileDialog(const std::string& t, const std::string& f, const std::string& folder) override {
        RecordingToolNeighbours::openFileDialog(t, f, folder);
        return dialogAnswer;
    }
    std::string saveFileDialog(const std::string& t, const std::string& f, const std::string& proposed) override {
        RecordingToolNeighbours::saveFileDialog(t, f, proposed);
        return dialogAnswer;
    }
    int32_t songTempo() override { return tempo; }
    bool songPlaying() override { return playing; }
    // Keeps the last level for assertions and still logs it.
    void setSongLevel(int32_t level) override {
        songLevel = level;
        RecordingToolNeighbours::setSongLevel(level);
    }
    // Collects every requested pause, in order, besides logging it.
    void sleepMs(int32_t ms) override {
        slept.push_back(ms);
        RecordingToolNeighbours::sleepMs(ms);
    }

    fake::EffectStudio studio;
    bool running = false, preview = false, playing = false;
    std::string copy, dialogAnswer;
    std::map<int32_t, std::pair<std::string, std::string>> library;
    std::vector<int32_t> matrix;
    std::map<std::string, std::string> sliders;
    std::vector<com::Ref<ScriptedModule>> scripted;
    int32_t tempo = 140, songLevel = 1000;
    std::vector<int32_t> slept;

  private:
    core::CallLog& log_;
};

class HostFixture : public ToolHostFixture<HostNeighbours> {
  protected:
    // HyperHost holds references to s() and n, so the hosts are destroyed before the base
    // TearDown.
    void TearDown() override {
        voices.reset();
        hyper.reset();
        ToolHostFixture::TearDown();
    }
    // Created on first use and attached to the studio at once, so block ends reach it from then
    // on.
    HyperHost& h() {
        if (!hyper) {
            hyper = std::make_unique<HyperHost>(s(), n);
            hyper->attachStudio();
        }
        return *hyper;
    }
    VoiceHosts& v() {
        if (!voices) voices = std::make_unique<VoiceHosts>(s(), n);
        return *voices;
    }
    // The Hyper module created as "hyper on" creates it, with this step matrix.
    ScriptedModule& hyperModule(std::vector<int32_t> matrix) {
        // The matrix is set before AktiviereHyper so that the new module copies it; the most
        // recently created scripted module is returned.
        n.matrix = std::move(matrix);
        s().AktiviereHyper();
        return *n.scripted.back();
    }
    // The studio calls since the last mark.
    std::vector<std::string> studioCalls() {
        // Keeps log lines from the mark on that start with "fx.", with that prefix removed.
        std::vector<std::string> out;
        for (size_t i = mark_; i < log.lineList().size(); ++i)
            if (log.lineList()[i].rfind("fx.", 0) == 0) out.push_back(log.lineList()[i].substr(3));
        return out;
    }
    void mark() { mark_ = log.lineList().size(); }
    // Searches only from the mark to the end of the log.
    bool called(std::string_view line) const {
        const auto& l = log.lineList();
        return std::find(l.begin() + static_cast<long>(mark_), l.end(), line) != l.end();
    }

    std::unique_ptr<HyperHost> hyper;
    std::unique_ptr<VoiceHosts> voices;
    // At 0, before any mark, studioCalls and called cover the whole log.
    size_t mark_ = 0;
};

}  // namespace yx::playback::testing
