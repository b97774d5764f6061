// The sample import in the running program, on a copy of the stage: Ctrl+I opens the
// import dialog (the scripted stand-in chooses a WAV file of two bars) and the file becomes
// an own sample of two bars, measured by the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/input_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "app/ui/start/start_context.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace yx::app {
namespace {

class SampleImportProgram : public testing::StagedProgram {
  protected:
    // Two bars of 16-bit stereo at 44.1 kHz (604,800 bytes of sound) as c:\in\<name>.
    static bool writeTwoBars(const std::string& name) {
        const std::vector<int16_t> sound(302400, 1000);
        sys::createFolderTree("c:\\in\\");
        return snd::saveWave("c:\\in\\" + name, sound, 44100, 2);
    }
    // Ctrl+I, with the import dialog choosing `names` in c:\in\ (made the current folder).
    void importByKeyboard(InputBinding& input, const std::vector<std::string>& names) {
        sys::setCurrentFolder("c:\\in\\");
        filedialog::setBackend(script);
        script->expect({filedialog::Step::changeFolder("c:\\in\\"), filedialog::Step::select(names),
                        filedialog::Step::ok()});
        int32_t code = 'I';
        input.keyPreview(code, 2, false);
        filedialog::setBackend(nullptr);
    }

    std::shared_ptr<filedialog::ScriptedFileDialog> script = std::make_shared<filedialog::ScriptedFileDialog>();
};

TEST_F(SampleImportProgram, CtrlIImportsAChosenWavAsAnOwnSample) {
    InputBinding* input = nullptr;
    hooks.input = [&](InputBinding& b) { input = &b; };
    std::string failure;
    int32_t row = 0, bars = 0, gruppe = 0;
    std::string name, name2;
    int passes = 0;
    hooks.everyPass = [&](ui::StartContext& k) {
        ++passes;
        auto* binding = dynamic_cast<PlaybackBinding*>(k.playbackServices);
        auto* tables = dynamic_cast<SongTables*>(k.tableSet);
        if (passes == 1) {
            if (!binding || !binding->sampleTakes() || !tables || !tables->context() || !input) {
                failure = "the program has no imports";
                return ui::Schluss(k);
            }
            if (!writeTwoBars("two.wav")) {
                failure = "no test file";
                return ui::Schluss(k);
            }
            importByKeyboard(*input, {"two.wav"});
            const song::Bibliothek& b = tables->context()->library;
            for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max(); ++r) {
                if (b.zustand(r) == 99 && kit::equalText(b.Pfad[r], "c:\\in\\two.wav")) {
                    row = r;
                    bars = b.Takte[r];
                    gruppe = b.Gruppe[r];
                    name = b.Name[r];
                    name2 = b.Name2[r];
                    break;
                }
            }
            return ui::Schluss(k);
        }
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(script->runs().size(), 1u);
    ASSERT_GT(row, 0) << "the chosen file is not in the library";
    EXPECT_EQ(bars, 2);
    EXPECT_EQ(gruppe, 12);
    EXPECT_EQ(name, "two.wav");
    EXPECT_TRUE(kit::equalText(name2, "c:\\in\\")) << name2;
}

// The list page the first group button, "Drums", shows.
constexpr int kDrumsPage = 0;

bool clickGroupButton(ui::StartContext& k, int32_t onr) {
    const gui::Point p = testing::elementCentre(k, onr);
    if (p.x < 0) return false;
    gui::headless::click(p.x, p.y);
    return true;
}

bool hasTileOf(const song::ui::SampleList& list, int32_t sample) {
    for (int32_t i = 0; i < list.KachelAnzahl; ++i)
        if (list.KachelSample[static_cast<size_t>(i)] == sample) return true;
    return false;
}

// An imported WAV is found where the user looks for own samples: after another group was
// shown, a click on "Files" shows the import's tile.
TEST_F(SampleImportProgram, AnImportedWavShowsUnderFiles) {
    InputBinding* input = nullptr;
    SampleListBinding* lists = nullptr;
    hooks.input = [&](InputBinding& b) { input = &b; };
    hooks.sampleList = [&](SampleListBinding& b) { lists = &b; };
    std::string failure;
    enum class Step { Import, DrumsShown, FilesShown, Done } step = Step::Import;
    int32_t row = 0;
    bool underDrums = true, underFiles = false;
    int filesPage = -1;
    constexpr int kPassBound = 2000;
    int waited = 0;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto* tables = dynamic_cast<SongTables*>(k.tableSet);
        song::ui::SampleList* list = lists ? lists->list() : nullptr;
        const auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        switch (step) {
        case Step::Import: {
            if (!tables || !tables->context() || !input || !list) return end("the program has no imports");
            if (!writeTwoBars("mine.wav")) return end("no test file");
            importByKeyboard(*input, {"mine.wav"});
            const song::Bibliothek& b = tables->context()->library;
            for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max(); ++r)
                if (b.zustand(r) == 99 && kit::equalText(b.Pfad[r], "c:\\in\\mine.wav")) row = r;
            if (row == 0) return end("the file was not imported");
            if (!clickGroupButton(k, core::elementNumber(core::Element::SoundGroupFirst)))
                return end("no Drums button");
            step = Step::DrumsShown;
            return;
        }
        case Step::DrumsShown:
            // The click is served by a later pass.
            if (list->currentPage != kDrumsPage) {
                if (++waited > kPassBound) end("the Drums button showed no drums");
                return;
            }
            waited = 0;
            underDrums = hasTileOf(*list, row);
            if (!clickGroupButton(k, core::elementNumber(core::Element::FilesGroup)))
                return end("no Files button");
            step = Step::FilesShown;
            return;
        case Step::FilesShown:
            if (list->currentPage == kDrumsPage) {
                if (++waited > kPassBound) end("the Files button changed nothing");
                return;
            }
            filesPage = list->currentPage;
            underFiles = hasTileOf(*list, row);
            step = Step::Done;
            return ui::Schluss(k);
        case Step::Done:
            return;
        }
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_GT(row, 0);
    EXPECT_FALSE(underDrums) << "the import shows among the drums";
    EXPECT_EQ(filesPage, core::elementNumber(core::Element::FilesGroup) -
                             core::elementNumber(core::Element::SoundGroupFirst));
    EXPECT_TRUE(underFiles) << "the import is not under Files";
}

// Bad files chosen in the import dialog (which proposes no name) are each named with what is
// wrong with them in the program's box under the import's title, and only the WAV that holds
// less than its header says enters the library, with the sound it holds and a warning.
TEST_F(SampleImportProgram, BadFilesAreNamedAndAShortWavIsImportedWithAWarning) {
    InputBinding* input = nullptr;
    hooks.input = [&](InputBinding& b) { input = &b; };
    std::string failure, importTitle;
    std::vector<std::string> captions;
    std::vector<int32_t> rows(3, 0), bars(3, 0);
    const std::vector<std::string> names{"empty.wav", "lying.wav", "short.wav"};
    std::unique_ptr<testing::BoxAnswers> boxes;
    bool asked = false;
    hooks.everyPass = [&](ui::StartContext& k) {
        auto* binding = dynamic_cast<PlaybackBinding*>(k.playbackServices);
        auto* tables = dynamic_cast<SongTables*>(k.tableSet);
        if (!asked) {
            if (!k.startup.StartFertig) return;
            if (!binding || !binding->sampleTakes() || !tables || !tables->context() || !input || !k.texts) {
                failure = "the program has no imports";
                return ui::Schluss(k);
            }
            importTitle = k.texts->textSlot(core::slotNumber(core::TextSlot::ImportTitle));
            sys::createFolderTree("c:\\in\\");
            sys::writeFileAtomic("c:\\in\\empty.wav", "", 0);
            wav::Format lying = wav::pcmFormat(44100, 2, 16);
            lying.channels = 65535;
            lying.sampleRate = 1;
            lying.blockAlign = 0;
            std::vector<uint8_t> bytes(5000, 3);
            const wav::CanonicalHeader lyingHead = wav::canonicalHeader(lying, 4956);
            std::copy(lyingHead.begin(), lyingHead.end(), bytes.begin());
            sys::writeFileAtomic("c:\\in\\lying.wav", bytes.data(), bytes.size());
            // Two bars of sound under a header that claims almost 2 GB.
            bytes.assign(44 + 604800, 5);
            const wav::CanonicalHeader shortHead = wav::canonicalHeader(wav::pcmFormat(44100, 2, 16), 0x7FFFFFF0u);
            std::copy(shortHead.begin(), shortHead.end(), bytes.begin());
            sys::writeFileAtomic("c:\\in\\short.wav", bytes.data(), bytes.size());
            boxes = std::make_unique<testing::BoxAnswers>();
            for (int i = 0; i < 3; ++i) boxes->answerNext(gui::VK_RETURN);
            importByKeyboard(*input, names);
            asked = true;
            return;
        }
        if (boxes->pending()) return;
        captions = boxes->answered();
        const song::Bibliothek& b = tables->context()->library;
        for (size_t i = 0; i < names.size(); ++i)
            for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max(); ++r)
                if (b.zustand(r) == 99 && kit::equalText(b.Pfad[r], "c:\\in\\" + names[i])) {
                    rows[i] = r;
                    bars[i] = b.Takte[r];
                }
        boxes.reset();
        return ui::Schluss(k);
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(script->runs().size(), 1u);
    EXPECT_EQ(script->runs()[0].request.initialName, "") << "the import proposed a file name";
    EXPECT_EQ(captions, (std::vector<std::string>(3, importTitle)));
    EXPECT_EQ(rows[0], 0) << "an empty file was imported";
    EXPECT_EQ(rows[1], 0) << "a file of an unplayable format was imported";
    ASSERT_GT(rows[2], 0) << "the short WAV was not imported";
    EXPECT_EQ(bars[2], 2) << "the short WAV is not as long as the sound it holds";
}

}  // namespace
}  // namespace yx::app
