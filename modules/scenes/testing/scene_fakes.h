// Test support for the scenes: fake special windows that record their calls, a fade
// library that records the call order and hands each call on to the linked fader, and
// element parts that record the steps the scenes call.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/scenes/scene_module.h"
#include "platform/kit/number_text.h"

namespace yx::scenes::testing {

using CallLog = std::vector<std::string>;

// A special window: a child of the scene window at its element's rectangle.
class FakeSpecialWindow : public SpecialWindow {
  public:
    FakeSpecialWindow(CallLog& log, std::string subtype) : log_(log), subtype_(std::move(subtype)) {}
    ~FakeSpecialWindow() override { close(); }
    void init(SceneWindow&, HWND parent, const std::string& name) override {
        log_.push_back("init " + subtype_ + " " + name);
        names.push_back(name);
        parent_ = parent;
    }
    void Start() override {
        log_.push_back("Start " + subtype_);
        if (hwnd_) return;
        gui::CreateParams p;
        p.parent = parent_;
        p.style = gui::WS_CHILD | gui::WS_VISIBLE;
        p.rect = {0, 0, 10, 10};
        hwnd_ = gui::createWindow(p);
    }
    void close() override {
        if (!hwnd_) return;
        log_.push_back("close " + subtype_);
        gui::destroyWindow(hwnd_);
        hwnd_ = 0;
    }
    HWND hwnd() const override { return hwnd_; }
    std::vector<std::string> names;

  private:
    CallLog& log_;
    std::string subtype_;
    HWND parent_ = 0;
    HWND hwnd_ = 0;
};

// The factory of fake windows; every window it made stays reachable.
struct FakeSpecialWindows {
    CallLog& log;
    std::vector<std::shared_ptr<FakeSpecialWindow>> made;
    std::function<std::shared_ptr<SpecialWindow>(const std::string&)> factory() {
        return [this](const std::string& subtype) {
            auto w = std::make_shared<FakeSpecialWindow>(log, subtype);
            made.push_back(w);
            return w;
        };
    }
};

// Records each call, then makes it on the linked library.
class RecordingFade : public FadeLibrary {
  public:
    explicit RecordingFade(CallLog& log) : log_(log) {}
    void SetDimensions(int32_t w, int32_t h) override {
        log_.push_back("SetDimensions " + std::to_string(w) + "," + std::to_string(h));
        FadeLibrary::SetDimensions(w, h);
    }
    void SetSource0(const uint8_t* b, int32_t s, int32_t x, int32_t y) override {
        log_.push_back("SetSource0 " + std::to_string(x) + "," + std::to_string(y));
        FadeLibrary::SetSource0(b, s, x, y);
    }
    void SetSource1(const uint8_t* b, int32_t s, int32_t x, int32_t y) override {
        log_.push_back("SetSource1 " + std::to_string(x) + "," + std::to_string(y));
        FadeLibrary::SetSource1(b, s, x, y);
    }
    void SetDestination(uint8_t* b, int32_t s, int32_t x, int32_t y) override {
        log_.push_back("SetDestination " + std::to_string(x) + "," + std::to_string(y));
        FadeLibrary::SetDestination(b, s, x, y);
    }
    void Begin() override {
        log_.push_back("Begin");
        FadeLibrary::Begin();
    }
    void SetParam(const char* name, int32_t v) override {
        log_.push_back(std::string("SetParam ") + name + " " + std::to_string(v));
        FadeLibrary::SetParam(name, v);
    }
    void Blend(float t) override {
        log_.push_back("Blend " + std::to_string(t).substr(0, 5));
        FadeLibrary::Blend(t);
    }
    void End() override {
        log_.push_back("End");
        FadeLibrary::End();
    }

  private:
    CallLog& log_;
};

// The value and scratch steps, recorded.
class RecordingParts : public ValueSteps, public ScratchSteps {
  public:
    explicit RecordingParts(CallLog& log) : log_(log) {}
    void AktualisiereTaktleiste() override { log_.push_back("AktualisiereTaktleiste"); }
    void MatrixZiehen(Long i) override { log_.push_back("MatrixZiehen " + kit::cstr(i)); }
    void LiveScratchTick() override { log_.push_back("LiveScratchTick"); }
    void AnimiereTurntableL(Long i) override { log_.push_back("AnimiereTurntableL " + kit::cstr(i)); }
    void RufeScratchControl(Long i) override { log_.push_back("RufeScratchControl " + kit::cstr(i)); }
    void ZieheRegler(Long i) override { log_.push_back("ZieheRegler " + kit::cstr(i)); }
    void ZieheScroller(Long i) override { log_.push_back("ZieheScroller " + kit::cstr(i)); }
    void SetzeReglerZeiger(Long i) override { log_.push_back("SetzeReglerZeiger " + kit::cstr(i)); }
    void ZeichneScroller(SceneWindow&, Long i) override { log_.push_back("ZeichneScroller " + kit::cstr(i)); }
    void MatrixKlick(Long i) override { log_.push_back("MatrixKlick " + kit::cstr(i)); }
    // Steps the scene tests do not look at.
    void SetzeReglerPhase(Long, SkinBitmap&) override {}
    void clearMatrixRows() override {}
    void LeseMatrixView() override {}
    void LeseMatrixAktiv() override {}
    void StopLiveScratch() override {}
    void StopRecScratch() override {}
    void SetzeMauszeigerNormal() override {}
    void scratchWindowEnd() override {}
    void scratchMouseSpeedFollows() override {}

  private:
    CallLog& log_;
};

// The sound tools' steps: the robot voice's reset recorded, the rest (every tick) quiet.
class RecordingTools : public ToolSteps {
  public:
    explicit RecordingTools(CallLog& log) : log_(log) {}
    void robotVoiceReset() override { log_.push_back("robotVoiceReset"); }
    void vocoderStart() override {}
    void vocoderEnd() override {}
    void vocoderStopPlayback() override {}
    void vocoderReinitialise() override {}
    void speechOutputEnd() override {}
    void robotVoiceEnd() override {}
    void toolTick() override {}

  private:
    CallLog& log_;
};

}  // namespace yx::scenes::testing
