// The vocoder scene without pictures: its elements, the two wave views, a recording
// Vocoder library and scroller table, two generated source waves, and the tools installed.
#pragma once
#include <map>
#include <memory>

#include "modules/voices/tests/voice_fixture.h"
#include "modules/voices/voice_tools.h"

namespace yx::voices::testing {

class VocoderFixture : public VoiceFixture {
  protected:
    VocoderFixture() {
        // DropName stops playback only while the mode word is VOCODER.
        ctx_.ModusWort = "VOCODER";
        auto& s = ctx_.store;
        // The first view ends at y 80 (20 + 60), which is the line that splits carrier drops from
        // modulator drops.
        addElement(s, "YX_WAVESHOW1", "Yx_WaveShow", 10, 20, 200, 60);
        addElement(s, "YX_WAVESHOW2", "Yx_WaveShow", 10, 100, 200, 60);
        for (const char* n : {"VOCODER_SAMPLENAME1", "VOCODER_SAMPLENAME2"}) {
            // Each name display is tied to its own picture, whose text shownText reads back.
            addElement(s, n, "display", 0, 0, 10, 10).passive = std::string(n) + "_PIC";
            addPicture(s, std::string(n) + "_PIC");
        }
        for (const char* n : {"VOCODER_PLAY", "VOCODER_LOOP", "VOCODER_SAVE"}) addElement(s, n, "onoff", 0, 0, 10, 10);
        for (const char* n : {"VOCODER_VOLUME_SCROLLER", "VOCODER_TONE_SCROLLER", "VOCODER_CONTOUR_SCROLLER"}) {
            skin::SkinElement& e = addElement(s, n, "scroller", 0, 0, 10, 110);
            e.min = 0;
            e.max = 100;
            // 500 promille is half a 0..100 scroller and reads back as the value 50.
            promille_[n] = 500;
        }
        showView("YX_WAVESHOW1", fake_);
        showView("YX_WAVESHOW2", fake_);
        writeTone(source("carrier source.wav"), 1.0, 220, 0.5);
        writeTone(source("voice.wav"), 1.0, 1000, 0.5);
        install(parts());
        // The log is cleared so each test sees only the drawing calls made after setup.
        log_.clear();
    }
    // The scenes are detached before the tools are freed, since the scenes' window lambda holds a
    // raw pointer to the tools.
    ~VocoderFixture() override {
        showTools(nullptr);
        tools_.reset();
    }
    // The old tools are detached before they are reset and the new ones are shown only once they
    // are built; tool_ points into tools_ and is replaced on every install.
    void install(VoiceToolParts p) {
        showTools(nullptr);
        tools_.reset();
        tools_ = std::make_unique<VoiceTools>(scenes_, std::move(p));
        showTools(tools_.get());
        tool_ = &tools_->vocoder();
    }
    VoiceToolParts parts() {
        VoiceToolParts p;
        p.drawing = &fake_;
        p.vocoder = &vocoder_;
        // A name not in promille_ is inserted by operator[] and reads 0.
        p.scrollerPercent = [this](const std::string& name, Long& v) {
            v = promille_[name];
            return Status::ok();
        };
        // Neither control can be created: the vocoder's scene uses none.
        p.robot.speechForm = [](std::function<void()>) { return nullptr; };
        p.robot.dialogControl = [] { return nullptr; };
        return p;
    }
    static std::string source(const char* name) { return std::string("c:\\Yaxo\\") + name; }
    static std::string inFolder(const char* name) { return std::string(kVoiceModuleFolder) + "\\" + name; }
    // BefehlAusfuehren is given a modifiable copy of the word.
    void command(const std::string& word, const std::string& value = "") {
        std::string w = word;
        module::BefehlAusfuehren(ctx_, w, value);
    }
    // A drop as the host sends it.
    void dropAt(Long y, const std::string& path, const std::string& name) {
        // Position and name are sent before the Drop that acts on them.
        command("YPos", kit::cstr(y));
        command("XPos", "5");
        command("DropName", name);
        command("Drop", path);
    }
    void loadBoth() {
        dropAt(20, source("carrier source.wav"), "carrier source.wav");
        dropAt(200, source("voice.wav"), "voice.wav");
        // Both logs are cleared so a test sees only the calls made after the two loads.
        vlog_.clear();
        log_.clear();
    }
    std::string shownText(const std::string& display) {
        // The display must have a "_PIC" picture in the store; only the two sample-name displays
        // are given one.
        return ctx_.store.Bitmaps[static_cast<std::size_t>(*ctx_.store.BitmapCollection.item(display + "_PIC"))].text;
    }

    // vlog_ is declared before vocoder_, which records into it, so it is built first.
    CallLog vlog_;
    FakeVocoder vocoder_{vlog_};
    std::map<std::string, Long> promille_;
    std::unique_ptr<VoiceTools> tools_;
    VocoderTool* tool_ = nullptr;
};

}  // namespace yx::voices::testing
