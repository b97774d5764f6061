// The program tests that hear songs at a tempo: a run of the demo stage with sound (optionally
// another edition), with what a user does in between as steps: a song of the test's own loaded
// as the user opens a mix, the tempo slider moved, a sound imported with Ctrl+I, the song
// exported with Ctrl+E, the arranger's buttons clicked. Each step is taken from a pass of the
// main loop; the test's steps run until they finish the run, something fails or the patience
// runs out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/controls_binding.h"
#include "app/main/input_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/song_sound.h"
#include "app/song/arranger_editing.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/ui/mix_commands.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"

namespace yx::app::testing {

class SongAtTempoRun : public DemoSoundRun {
  protected:
    using Steps = std::function<void(ui::StartContext&, int& step)>;

    void SetUp() override {
        DemoSoundRun::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!soxInstalled()) GTEST_SKIP() << "sox is not installed: no tone to measure with";
        hooks.input.subscribe([this](InputBinding& b) { input_ = &b; });
        hooks.mixCommands.subscribe([this](MixCommandsBinding& m) { mixes_ = &m; });
    }

    // Runs the program (with the extra options) until the steps finish; the failure, if any,
    // is in `failure`.
    void run(const Steps& steps, std::chrono::seconds patience, const std::vector<std::string>& options = {}) {
        bool ready = false, done = false;
        int step = 0;
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        finish_ = [&](ui::StartContext& k, std::string why) {
            if (done) return;
            done = true;
            failure = std::move(why);
            if (k.playbackState.playing()) k.playbackServices->AllStop("Normal");
            boxes.reset();
            ui::Schluss(k);
        };
        hooks.everyPass.clear();  // the last run's observer holds its locals
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            if (done) return;
            if (std::chrono::steady_clock::now() > giveUp)
                return finish_(k, "gave up in step " + std::to_string(step));
            if (!ready) {
                auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
                if (!k.startup.StartFertig || !k.audio.AudioBereit || !tables) return;
                if (!input_ || !mixes_ || !playbackOf(k) || !partsMade(k))
                    return finish_(k, "the program has no input, mix commands or player");
                boxes = std::make_unique<BoxAnswers>();
                ready = true;
            }
            steps(k, step);
        });
        failure = "the program never started";
        EXPECT_EQ(stage.run(hooks, options), 0);
        finish_ = nullptr;
    }
    void end(ui::StartContext& k, std::string why) { finish_(k, std::move(why)); }
    void finish(ui::StartContext& k) { finish_(k, ""); }

    static song::SongContext& songOf(ui::StartContext& k) { return dynamic_cast<SongTables*>(&k.tableSet.get())->context(); }
    static playback::SongPlayer& playerOf(ui::StartContext& k) { return reach(playbackOf(k)).songPlayer(); }

    // The song the user opens: nothing but `sample` at the starts of `bars` (0-based) on the
    // first track, at `tempo`, written as a mix and loaded as a user loads one.
    bool openSong(ui::StartContext& k, int32_t tempo, int16_t sample, const std::vector<int32_t>& bars) {
        song::SongContext& s = songOf(k);
        for (song::Spur& t : s.Spuren) t = song::Spur{};
        for (int32_t bar : bars) {
            song::Platzierung p;
            p.Pos = bar * song::kTicksPerBar;
            p.SampleNr = sample;
            song::Spur& first = s.Spuren[0];
            first.Slots[static_cast<size_t>(first.Anzahl++)] = p;
        }
        for (auto* column : {&s.Header.Mute, &s.Header.Solo})
            std::fill(column->begin(), column->end(), int16_t(0));
        if (!s.Header.Pan.empty()) s.Header.Pan[0] = 128;
        s.Header.Tempo = tempo;
        return song::MixDateiSchreiben(s, kSongFile, 0) && mixes_->commands().loadFile(kSongFile);
    }

    // The tempo slider moved to where it shows `tempo`, as the user drags it.
    bool slideTempo(ui::StartContext& k, int32_t tempo) {
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        const ui::pages::ElementEintrag* e =
            pages ? pages->pages().element(core::elementNumber(core::Element::TempoSlider)) : nullptr;
        ui::widgets::Grafik_FX* w = pages ? &pages->widgetObject() : nullptr;
        if (!e || e->ReglerNr <= 0 || !w || !partsMade(k)) return false;
        setSliderValue(*w, e->ReglerNr - 1, song::tempoMapping(tempo, songOf(k).ed().BasisTempo).s);
        return mixerControlsOf(k).SetRegler(e->ReglerNr - 1);
    }

    // Ctrl+I with the import dialog choosing the file: its row in the library, 0 when it is
    // not there.
    int16_t importByKeyboard(ui::StartContext& k, const std::string& folder, const std::string& name) {
        sys::setCurrentFolder(folder);
        filedialog::setBackend(script);
        script->expect({filedialog::Step::changeFolder(folder), filedialog::Step::select({name}), filedialog::Step::ok()});
        int32_t code = 'I';
        input_->keyPreview(code, 2, false);
        filedialog::setBackend(nullptr);
        const song::Bibliothek& b = songOf(k).library;
        for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max(); ++r)
            if (b.zustand(r) == 99 && kit::equalText(b.Pfad[r], folder + name)) return static_cast<int16_t>(r);
        return 0;
    }

    // Ctrl+E with the export dialog naming a WAV in kOutFolder; the report is answered. The
    // export runs over the passes that follow: exported() says when it is done.
    void exportByKeyboard(const std::string& name) {
        sys::createFolderTree(kOutFolder);
        script->expect({filedialog::Step::changeFolder(kOutFolder), filedialog::Step::changeFilter(kWaveType),
                        filedialog::Step::type(name), filedialog::Step::ok()});
        filedialog::setBackend(script);
        boxes->answerNext(gui::VK_RETURN);
        int32_t code = 5;  // Ctrl+E
        input_->keyPreview(code, 0, true);
        filedialog::setBackend(nullptr);
    }
    bool exported() const { return !boxes->pending(); }

    // A click on element onr where the page shows it.
    static bool click(ui::StartContext& k, core::Element e, int32_t step = 0) {
        const gui::Point p = elementCentre(k, core::elementNumber(e) + step);
        if (p.x < 0) return false;
        gui::headless::click(p.x, p.y);
        return true;
    }

    static constexpr const char* kSongFile = "c:\\mix\\Tempo.mix";
    static constexpr const char* kOutFolder = "c:\\out\\";
    static constexpr int kWaveType = 1;  // the export dialog's first file type

    std::string failure;
    std::unique_ptr<BoxAnswers> boxes;
    std::shared_ptr<filedialog::ScriptedFileDialog> script = std::make_shared<filedialog::ScriptedFileDialog>();

  private:
    InputBinding* input_ = nullptr;
    MixCommandsBinding* mixes_ = nullptr;
    std::function<void(ui::StartContext&, std::string)> finish_;
};

}  // namespace yx::app::testing
