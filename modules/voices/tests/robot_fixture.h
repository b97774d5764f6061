// The robot voice scene without pictures: its elements, a fake text field and list in their
// special slots, a recording speech control (a fresh one for each speech form) and dialog
// control, and the tools installed on the scene module.
#pragma once
#include <functional>
#include <memory>

#include "modules/voices/tests/voice_fixture.h"
#include "modules/voices/voice_tools.h"

namespace yx::voices::testing {

class RobotFixture : public VoiceFixture {
  protected:
    RobotFixture() {
        ctx_.ModusWort = "ROBOTVOICE";
        auto& s = ctx_.store;
        addElement(s, "ROBOT_TEXTFELD", "Yx_TextFeld", 10, 10, 300, 100);
        addElement(s, "ROBOT_VOICELIST", "Yx_Samplelist", 10, 120, 200, 40);
        // Scrollers: track 100 pixels, head 10, head positions 5 (top) .. 105 (bottom).
        for (const char* n : {"ROBOT_VOICE_SCROLLER", "ROBOT_SPEED_SCROLLER", "ROBOT_TUNE_SCROLLER", "ROBOT_VOLUME_SCROLLER"}) {
            skin::SkinElement& e = addElement(s, n, "scroller", 0, 0, 10, 110);
            e.pointerheight = 10;
            e.pointermin = 5;
            e.pointermax = 105;
            e.startwert = 55;
        }
        for (const char* n : {"ROBOT_PLAY", "ROBOT_WAVE", "ROBOT_FX", "ROBOT_LOAD", "ROBOT_SAVE"})
            addElement(s, n, "onoff", 0, 0, 10, 10);
        for (const char* n : {"ROBOT_VOICENAME", "ROBOT_SAMPLENAME"}) {
            addElement(s, n, "display", 0, 0, 10, 10).passive = std::string(n) + "_PIC";
            addPicture(s, std::string(n) + "_PIC");
        }
        for (const char* k : {"R_SAVE_TITLE", "R_SAVE_FILTER", "R_LOAD_TITLE", "R_LOAD_FILTER"})
            (void)s.Texte.add(std::string("text of ") + k, std::string(k));
        place("ROBOT_TEXTFELD", text_);
        place("ROBOT_VOICELIST", list_);
        install(parts());
    }
    ~RobotFixture() override {
        showTools(nullptr);
        tools_.reset();
    }
    // The tools with these parts, in place of the ones before.
    void install(VoiceToolParts p) {
        showTools(nullptr);
        tools_.reset();
        tools_ = std::make_unique<VoiceTools>(scenes_, std::move(p));
        showTools(tools_.get());
        robot_ = &tools_->robot();
    }
    void place(const std::string& name, std::shared_ptr<scenes::SpecialWindow> w) {
        scenes_.SpezialFenster.push_back(std::move(w));
        element(name).specialindex = static_cast<Long>(scenes_.SpezialFenster.size() - 1);
    }
    VoiceToolParts parts() {
        VoiceToolParts p;
        p.drawing = &fake_;
        p.vocoder = &linkedVocoder();
        p.scrollerPercent = ownHeadPositions(ctx_);
        p.robot.speechForm = [this](std::function<void()> audioStop) -> std::unique_ptr<ControlCalls> {
            log_.push_back("new control");
            auto c = std::make_unique<FakeControl>(log_);
            c->answers = {{8, kit::Variant(Long{300})}, {9, kit::Variant(Long{50})},  {11, kit::Variant(Long{390})},
                          {12, kit::Variant(Long{80})},  {73, kit::Variant(Long{0})},  {74, kit::Variant(Long{200})},
                          {14, kit::Variant(Long{0})},   {15, kit::Variant(Long{100})}};
            controls_.push_back(c.get());
            audioStops_.push_back(std::move(audioStop));
            return c;
        };
        p.robot.dialogControl = [this]() -> std::unique_ptr<ControlCalls> {
            auto d = std::make_unique<FakeControl>(dialogLog_);
            dialog_ = d.get();
            d->answers = dialogAnswers_;
            return d;
        };
        return p;
    }
    // The module's command through the dispatcher, as a click's element command sends it.
    void command(const std::string& word, const std::string& value = "") {
        std::string w = word;
        module::BefehlAusfuehren(ctx_, w, value);
    }
    void setState(const std::string& name, const char* state) { element(name).state = state; }
    std::string shownText(const std::string& display) {
        return ctx_.store.Bitmaps[static_cast<std::size_t>(*ctx_.store.BitmapCollection.item(display + "_PIC"))].text;
    }
    // The lines of the log from the first that starts with `from`.
    CallLog logFrom(const std::string& from) const {
        for (std::size_t i = 0; i < log_.size(); ++i)
            if (log_[i].rfind(from, 0) == 0) return CallLog(log_.begin() + static_cast<long>(i), log_.end());
        return {};
    }

    std::shared_ptr<FakeTextField> text_ = std::make_shared<FakeTextField>();
    std::shared_ptr<FakeList> list_ = std::make_shared<FakeList>();
    std::vector<FakeControl*> controls_;
    std::vector<std::function<void()>> audioStops_;
    CallLog dialogLog_;
    FakeControl* dialog_ = nullptr;
    std::map<int, kit::Variant> dialogAnswers_;
    std::unique_ptr<VoiceTools> tools_;
    RobotVoice* robot_ = nullptr;
};

}  // namespace yx::voices::testing
