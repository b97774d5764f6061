// A widget object for tests: records every call in order into a CallLog (when one is set)
// and keeps the slider records it was given; ReglerInit hands out handles 0, 1, ... or the
// failure a test asks for.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/core/testing/recording_seam.h"
#include "app/ui/widgets_api/grafik_fx.h"

namespace yx::ui::widgets::testing {

// Only setsampi, ReglerInit, ReglerSetWert, ReglerSetAdder, ReglerClose, MatrixInit, MatrixSetLeds
// and the SE draw, close, init and ZeigeVU calls write to the log; getters, the mouse calls, the
// inset and the other matrix calls leave it untouched.
class RecordingWidgets : public Grafik_FX {
  public:
    // The log is not owned and may be null, in which case calls are still recorded in the public
    // fields but nothing is logged.
    explicit RecordingWidgets(core::CallLog* log = nullptr) : log_(log) {}
    void setCallLog(core::CallLog* log) { log_ = log; }

    void setsampi(int32_t box) override {
        sampi = box;
        note("setsampi");
    }
    int16_t ReglerInit(const ReglerStruct& neu) override {
        note("ReglerInit");
        // A forced failure is noted before returning -1, so the log shows the attempt while
        // sliders and nextHandle stay unchanged.
        if (failInit) return -1;
        sliders[nextHandle] = neu;
        // Post-increment: the first success returns nextHandle's start value (0 by default), the
        // next one more, and the record is stored under that same handle.
        return nextHandle++;
    }
    // count is checked first so that reading an unknown handle answers -1 without inserting it;
    // stored values are narrowed to int16_t, so 40000 reads back as -25536.
    int16_t ReglerGetWert(int32_t h) override { return values.count(h) ? static_cast<int16_t>(values[h]) : -1; }
    bool ReglerSetWert(int32_t h, int32_t v) override {
        values[h] = v;
        note("ReglerSetWert(" + std::to_string(h) + "," + std::to_string(v) + ")");
        return true;
    }
    int32_t ReglerSetAdder(int32_t h, int32_t w) override {
        adders[h] = w;
        note("ReglerSetAdder(" + std::to_string(h) + "," + std::to_string(w) + ")");
        return 0;
    }
    int32_t ReglerClose(int32_t h) override {
        // Every close is appended in call order, repeats included, and the handle itself is
        // returned.
        closed.push_back(h);
        note("ReglerClose(" + std::to_string(h) + ")");
        return h;
    }
    void setQuickSliderInset(int16_t p) override { qAbstand = p; }
    int16_t QAbstand() const override { return qAbstand; }
    int16_t MouseDown(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MouseMove(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MouseUp(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    void MatrixInit(const MatrixArea& a) override {
        matrix = a;
        note("MatrixInit");
    }
    int16_t MatrixGetWert(int32_t) override { return -1; }
    void MatrixSetWert(int32_t, int32_t) override {}
    void MatrixGetLeds(MatrixRows& rows) override { rows.fill(0); }
    void MatrixSetLeds(const MatrixRows&) override { note("MatrixSetLeds"); }
    void MatrixDrawGrünToRot(int32_t) override {}
    void MatrixDrawRotToGrün(int32_t) override {}
    int16_t MatrixMouseDown(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MatrixMouseMove(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    // The mode number goes into the log so tests can tell erase (1) from the redraws (0, 2).
    void SEDraw(int32_t i) override { note("SEDraw(" + std::to_string(i) + ")"); }
    void SEClose() override { note("SEClose"); }
    void SEEditInit(const SampleEditArea&) override { note("SEEditInit"); }
    void SESetVolume(int32_t) override {}
    int32_t SEGetVolume() override { return 0; }
    int32_t SEGetLinks() override { return 0; }
    int32_t SEGetRechts() override { return 0; }
    int16_t SEMouseDown(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int16_t SEMouseMove(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int16_t SEMouseUp(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void ZeigeVU(int32_t k, double w) override {
        vu.emplace_back(k, w);
        // Only the element number is logged; the level is kept in vu.
        note("ZeigeVU(" + std::to_string(k) + ")");
    }

    // Public so a test can force ReglerInit failures, choose the first handle and inspect what was
    // stored.
    bool failInit = false;
    int16_t nextHandle = 0;
    int32_t sampi = 0;
    int16_t qAbstand = 0;
    std::map<int, ReglerStruct> sliders;
    std::map<int, int32_t> values, adders;
    std::vector<int32_t> closed;
    std::vector<std::pair<int32_t, double>> vu;
    MatrixArea matrix;

  private:
    void note(const std::string& s) {
        // The prefix keeps these entries apart from others written to the same CallLog.
        if (log_) log_->enter("widgets." + s);
    }
    core::CallLog* log_;
};

}  // namespace yx::ui::widgets::testing
