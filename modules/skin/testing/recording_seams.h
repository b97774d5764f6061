// Recording fakes of the skin store's seams, for the store's tests and the scene and
// module tests that come later: every call lands in one ordered log of lines
// ("raise get|knob|40", "SetzeReglerZeiger 3"), so a test can check the order of calls
// across both seams.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "modules/skin/seams.h"
#include "platform/kit/number_text.h"

namespace yx::skin::testing {

using CallLog = std::vector<std::string>;

class RecordingHostEvents : public HostEvents {
  public:
    explicit RecordingHostEvents(CallLog& log) : log_(log) {}
    void raise(const std::string& befehl, const std::string& wert1, const std::string& wert2) override {
        log_.push_back("raise " + befehl + "|" + wert1 + "|" + wert2);
    }

  private:
    CallLog& log_;
};

class RecordingSpecialControl : public SpecialControl {
  public:
    explicit RecordingSpecialControl(CallLog& log) : log_(log) {}
    void SetListEntryActive(Long& entry) override { log_.push_back("SetListEntryActive " + kit::cstr(entry)); }

  private:
    CallLog& log_;
};

class RecordingSceneHooks : public SceneHooks {
  public:
    explicit RecordingSceneHooks(CallLog& log) : log_(log) {}
    void SetzeReglerZeiger(Long index) override { log_.push_back("SetzeReglerZeiger " + kit::cstr(index)); }
    void MatrixAusString(const std::string& hyper) override { log_.push_back("MatrixAusString " + hyper); }
    void LeseMatrixGeometrie(const std::string& matrixElement) override {
        log_.push_back("LeseMatrixGeometrie " + matrixElement);
    }
    void ZeigeMatrixView() override { log_.push_back("ZeigeMatrixView"); }
    std::string EQWerteZuString(Long index) override {
        log_.push_back("EQWerteZuString " + kit::cstr(index));
        return eqValuesText;
    }
    void SetzeEQWerte(const std::string& values) override { log_.push_back("SetzeEQWerte " + values); }
    SpecialControl* specialControl(Long specialindex) override {
        auto it = controls.find(specialindex);
        return it == controls.end() ? nullptr : it->second;
    }

    std::string eqValuesText;                        // what EQWerteZuString answers
    std::map<Long, SpecialControl*> controls;  // special controls by number

  private:
    CallLog& log_;
};

}  // namespace yx::skin::testing
