// The sample import in the running program, on a copy of the stage: Ctrl+I opens the
// import dialog (the scripted stand-in chooses a WAV file of two bars) and the file becomes
// an own sample of two bars, measured by the engine. Sound files from outside, made by sox
// and lame, each enter the library in tune or are named in the import's box, and sound at
// their pitch when the dialog's listen or the sample's preview plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/input_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/main/tests/step_wait.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "app/ui/start/start_context.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/wave_file.h"
#include "platform/soundfile/testing/outside_files.h"
#include "platform/soundfile/testing/tone_measure.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/eventually.h"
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
    // Ctrl+I, with the import dialog choosing `names` in c:\in\ (made the current folder),
    // shown with the given entry of its file types (1: samples, 3: all files).
    void importByKeyboard(InputBinding& input, const std::vector<std::string>& names, int filter = 1) {
        sys::setCurrentFolder("c:\\in\\");
        filedialog::setBackend(script);
        script->expect({filedialog::Step::changeFolder("c:\\in\\"), filedialog::Step::changeFilter(filter),
                        filedialog::Step::select(names), filedialog::Step::ok()});
        int32_t code = 'I';
        input.keyPreview(code, 2, false);
        filedialog::setBackend(nullptr);
    }

    std::shared_ptr<filedialog::ScriptedFileDialog> script = std::make_shared<filedialog::ScriptedFileDialog>();
};

TEST_F(SampleImportProgram, CtrlIImportsAChosenWavAsAnOwnSample) {
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    std::string failure;
    int32_t row = 0, bars = 0, gruppe = 0;
    std::string name, name2;
    int passes = 0;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        ++passes;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        if (passes == 1) {
            if (!binding || !partsMade(binding) || !tables || !input) {
                failure = "the program has no imports";
                return ui::Schluss(k);
            }
            if (!writeTwoBars("two.wav")) {
                failure = "no test file";
                return ui::Schluss(k);
            }
            importByKeyboard(*input, {"two.wav"});
            const song::Bibliothek& b = tables->context().library;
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
    });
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
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    hooks.sampleList.subscribe([&](SampleListBinding& b) { lists = &b; });
    std::string failure;
    enum class Step { Import, DrumsShown, FilesShown, Done } step = Step::Import;
    int32_t row = 0;
    bool underDrums = true, underFiles = false;
    int filesPage = -1;
    testing::StepWait wait;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        song::ui::SampleList* list = lists ? &lists->list() : nullptr;
        const auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        switch (step) {
        case Step::Import: {
            if (!tables || !input || !list) return end("the program has no imports");
            if (!writeTwoBars("mine.wav")) return end("no test file");
            importByKeyboard(*input, {"mine.wav"});
            const song::Bibliothek& b = tables->context().library;
            for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max(); ++r)
                if (b.zustand(r) == 99 && kit::equalText(b.Pfad[r], "c:\\in\\mine.wav")) row = r;
            if (row == 0) return end("the file was not imported");
            if (!clickGroupButton(k, core::elementNumber(core::Element::SoundGroupFirst)))
                return end("no Drums button");
            step = Step::DrumsShown;
            wait.restart();
            return;
        }
        case Step::DrumsShown:
            // The click is served by a later pass.
            if (list->currentPage != kDrumsPage) {
                if (wait.outlasted()) end(testing::StepWait::gaveUp("the Drums button showed no drums"));
                return;
            }
            wait.restart();
            underDrums = hasTileOf(*list, row);
            if (!clickGroupButton(k, core::elementNumber(core::Element::FilesGroup)))
                return end("no Files button");
            step = Step::FilesShown;
            return;
        case Step::FilesShown:
            if (list->currentPage == kDrumsPage) {
                if (wait.outlasted()) end(testing::StepWait::gaveUp("the Files button changed nothing"));
                return;
            }
            filesPage = list->currentPage;
            underFiles = hasTileOf(*list, row);
            step = Step::Done;
            return ui::Schluss(k);
        case Step::Done:
            return;
        }
    });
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
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    std::string failure, importTitle;
    std::vector<std::string> captions;
    std::vector<int32_t> rows(3, 0), bars(3, 0);
    const std::vector<std::string> names{"empty.wav", "lying.wav", "short.wav"};
    std::unique_ptr<testing::BoxAnswers> boxes;
    bool asked = false;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        if (!asked) {
            if (!k.startup.StartFertig) return;
            if (!binding || !partsMade(binding) || !tables || !input) {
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
        const song::Bibliothek& b = tables->context().library;
        for (size_t i = 0; i < names.size(); ++i)
            for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max(); ++r)
                if (b.zustand(r) == 99 && b.Name[r] == names[i] && kit::equalText(b.Name2[r], "c:\\in\\")) {
                    rows[i] = r;
                    bars[i] = b.Takte[r];
                }
        boxes.reset();
        return ui::Schluss(k);
    });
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

// The import dialog's file type entry that lists every file, and its Play button.
constexpr int kAllFiles = 3;
constexpr int kImportDialogPlay = 1024;

// The library row an import of c:\in\<name> made (0 none).
int32_t rowNamed(const song::Bibliothek& b, const std::string& name) {
    for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max(); ++r)
        if (b.zustand(r) == 99 && b.Name[r] == name && kit::equalText(b.Name2[r], "c:\\in\\")) return r;
    return 0;
}

// Every common sound file chosen at once in the import dialog: the ones that give sound
// enter the library in its wave form (44.1 kHz, 16 bits) and play their tone at its pitch and
// length, measured on the file as the program stores it; each of the others is named in the
// import's box, as is a file cut short. MP3s go through the program's MP3 decoder.
TEST_F(SampleImportProgram, EveryOutsideFileImportsInTuneOrIsNamed) {
    using namespace soundfile::testing;
    const auto tools = findTools();
    if (!tools) GTEST_SKIP() << "sox or lame is not installed";
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    std::string failure;
    std::vector<std::string> names, captions;
    size_t boxesExpected = 0;
    for (const OutsideFile& f : outsideFiles()) {
        names.push_back(f.name);
        if (f.outcome != Outcome::Plays) ++boxesExpected;
    }
    struct Imported {
        int32_t row = 0;
        std::string path;
    };
    std::vector<Imported> imported(names.size());
    std::unique_ptr<testing::BoxAnswers> boxes;
    bool asked = false;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        if (!asked) {
            if (!k.startup.StartFertig) return;
            if (!tables || !input) {
                failure = "the program has no imports";
                return ui::Schluss(k);
            }
            sys::createFolderTree("c:\\in\\");
            const std::string folder = sys::toNative("c:\\in").value_or("") + "/";
            for (const OutsideFile& f : outsideFiles())
                if (!makeOutsideFile(*tools, f, folder)) {
                    failure = std::string("sox or lame could not make ") + f.name;
                    return ui::Schluss(k);
                }
            boxes = std::make_unique<testing::BoxAnswers>();
            // One more than expected: an unexpected box is answered too, and counted.
            for (size_t i = 0; i <= boxesExpected; ++i) boxes->answerNext(gui::VK_RETURN);
            importByKeyboard(*input, names, kAllFiles);
            asked = true;
            return;
        }
        captions = boxes->answered();
        const song::Bibliothek& b = tables->context().library;
        for (size_t i = 0; i < names.size(); ++i) {
            imported[i].row = rowNamed(b, names[i]);
            if (imported[i].row > 0) imported[i].path = b.Pfad[imported[i].row];
        }
        boxes.reset();
        return ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(captions.size(), boxesExpected) << "a box for each file that gives no sound or is cut short";
    for (size_t i = 0; i < names.size(); ++i) {
        const OutsideFile& f = outsideFiles()[i];
        SCOPED_TRACE(f.name);
        const bool plays = f.outcome == Outcome::Plays || f.outcome == Outcome::PlaysCutShort;
        ASSERT_EQ(imported[i].row > 0, plays);
        if (!plays) continue;
        const std::optional<std::string> native = sys::toNative(imported[i].path);
        ASSERT_TRUE(native) << imported[i].path;
        EXPECT_EQ(toneFault(soundfile::testing::detail::readBytes(*native), f), "") << imported[i].path;
    }
}

// What the device plays, as mono floats from the left channel of its stereo capture.
std::vector<float> leftOf(const std::vector<int16_t>& stereo) {
    std::vector<float> left(stereo.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = float(stereo[2 * i]) / 32768.0f;
    return left;
}

class OutsideSoundListen : public testing::DemoSoundRun {
  protected:
    // What the device plays from now until a sound has been heard and has ended (the listen
    // runs inside the modal dialog, while the program's pass waits).
    std::vector<int16_t> listen() {
        (void)snd::virtualBackend().takeRecorded();
        std::vector<int16_t> heard;
        const bool done = yx::testing::eventually([&] { return hearUntilItEnds(heard); });
        return done ? heard : std::vector<int16_t>{};
    }

    // Adds what the device played since the last call; true once the capture holds a sound
    // followed by a quarter second of silence.
    static bool hearUntilItEnds(std::vector<int16_t>& heard) {
        std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
        heard.insert(heard.end(), more.begin(), more.end());
        const std::vector<float> left = leftOf(heard);
        const soundfile::testing::Sounding s = soundfile::testing::soundingPart(left);
        return s.last > s.first && left.size() - s.last >= 44100 / 4;
    }
};

// A 48 kHz and a 24-bit 96 kHz file from outside sound at their own pitch and length when
// the import dialog's Play button lets the user listen to them (before any import), and the
// imported 48 kHz sample sounds at its pitch and length when its preview plays it through
// the engine.
TEST_F(OutsideSoundListen, TheDialogsListenAndThePreviewPlayAtThePitchAndLengthOfTheFile) {
    using namespace soundfile::testing;
    const auto tools = findTools();
    if (!tools) GTEST_SKIP() << "sox or lame is not installed";
    const std::vector<OutsideFile> files{
        {"listen_48k.wav", {"-r", "48000", "-b", "16"}, Edit::None, Outcome::Plays, 1},
        {"listen_96k.wav", {"-r", "96000", "-b", "24", "-c", "2"}, Edit::None, Outcome::Plays, 2},
    };
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    enum class Step { Listen, Import, Preview, Done } step = Step::Listen;
    testing::RunEnd end(std::chrono::seconds(240));
    std::vector<std::vector<int16_t>> heard(files.size() + 1);
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "listening")) return;
        if (!k.startup.StartFertig) return;
        switch (step) {
            case Step::Listen: {
                if (!input) return end(k, "the program has no input");
                sys::createFolderTree("c:\\in\\");
                const std::string folder = sys::toNative("c:\\in").value_or("") + "/";
                std::vector<filedialog::Step> steps{filedialog::Step::changeFolder("c:\\in\\")};
                for (size_t i = 0; i < files.size(); ++i) {
                    if (!makeOutsideFile(*tools, files[i], folder))
                        return end(k, std::string("sox could not make ") + files[i].name);
                    steps.push_back(filedialog::Step::select({files[i].name}));
                    steps.push_back(filedialog::Step::click(kImportDialogPlay));
                    steps.push_back(filedialog::Step::look([&, i](filedialog::Dialog&) { heard[i] = listen(); }));
                }
                steps.push_back(filedialog::Step::cancel());
                sys::setCurrentFolder("c:\\in\\");
                filedialog::setBackend(script);
                script->expect(steps);
                int32_t code = 'I';
                input->keyPreview(code, 2, false);
                filedialog::setBackend(nullptr);
                step = Step::Import;
                return;
            }
            case Step::Import: {
                // The listened files were not imported; the 48 kHz one is imported now and
                // heard through its preview in the library.
                auto* binding = playbackOf(k);
                if (!binding || !partsMade(binding)) return end(k, "the program has no imports");
                const int16_t row =
                    reach(binding).sampleTakes().SampleImportieren("c:\\in\\listen_48k.wav", "listen_48k.wav", "c:\\in\\", 0, 12);
                if (row <= 0) return end(k, "the 48 kHz file was not imported");
                (void)snd::virtualBackend().takeRecorded();
                binding->selectPreviewSample(row);
                reach(binding).previews().SampleVorhoeren();
                step = Step::Preview;
                return;
            }
            case Step::Preview: {
                if (!hearUntilItEnds(heard.back())) return;
                step = Step::Done;
                return end(k, "");
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(end.failure(), "");
    ASSERT_EQ(script->runs().size(), 1u);
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i < files.size() ? std::string("listen to ") + files[i].name : std::string("preview"));
        const std::vector<float> left = leftOf(heard[i]);
        EXPECT_NEAR(cents(tonePitch(left, 44100), kToneHz), 0, 2);
        EXPECT_NEAR(soundingPart(left).seconds(44100), kToneSeconds, 0.010);
    }
}

// An own sample whose file was replaced by a link to a file outside its folder (as a library
// copied in from elsewhere may hold one) is not read: its preview plays nothing, the file
// outside stays as it was, and one box names the sample and says why.
TEST_F(OutsideSoundListen, APreviewOfASampleLinkedOutOfItsFolderIsRefusedAndNamed) {
    namespace fs = std::filesystem;
    const fs::path outside = fs::path(stage.root() + ".outside");
    struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removeOutside{outside};
    fs::create_directories(outside);
    // The message box skin is gone, so the program asks in the system box, whose texts the
    // headless screen records.
    std::error_code ec;
    fs::remove(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxskn.skn", ec);
    const std::string sample = "c:\\in\\mine.wav";
    enum class Step { Import, AwaitBox, Done } step = Step::Import;
    testing::RunEnd end(std::chrono::seconds(240));
    std::string refusedText;
    std::optional<std::vector<uint8_t>> theirsBefore;
    std::vector<gui::headless::ShownBox> boxes;
    size_t boxesBefore = 0;
    std::vector<int16_t> heard;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "waiting for the refused sample's box")) return;
        if (!k.startup.StartFertig || !k.audio.AudioBereit) return;
        switch (step) {
            case Step::Import: {
                auto* binding = playbackOf(k);
                if (!binding || !partsMade(binding)) return end(k, "the program has no imports");
                sys::createFolderTree("c:\\in\\");
                const std::vector<int16_t> tone = [] {
                    std::vector<int16_t> t(302400);
                    for (size_t i = 0; i < t.size(); ++i) t[i] = int16_t(i / 2 % 100 < 50 ? 8000 : -8000);
                    return t;
                }();
                if (!snd::saveWave(sample, tone, 44100, 2)) return end(k, "no test file");
                const int16_t row = reach(binding).sampleTakes().SampleImportieren(sample, "mine.wav", "c:\\in\\", 0, 12);
                if (row <= 0) return end(k, "the sample was not imported");
                // The file becomes a link to one outside the drive's folder, with the same sound.
                const fs::path native = sys::toNative(sample).value_or("");
                fs::rename(native, outside / "theirs.wav", ec);
                if (ec) return end(k, "the sample could not be moved out: " + ec.message());
                fs::create_symlink(outside / "theirs.wav", native, ec);
                if (ec) return end(k, "no link: " + ec.message());
                theirsBefore = sys::readNativeFile((outside / "theirs.wav").string());
                refusedText = k.texts->textSlot(core::slotNumber(core::TextSlot::SampleRefused));
                boxesBefore = gui::headless::shownMessageBoxes().size();
                (void)snd::virtualBackend().takeRecorded();
                binding->selectPreviewSample(row);
                reach(binding).previews().SampleVorhoeren();
                step = Step::AwaitBox;
                return;
            }
            case Step::AwaitBox: {
                std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
                heard.insert(heard.end(), more.begin(), more.end());
                const auto shown = gui::headless::shownMessageBoxes();
                if (shown.size() == boxesBefore) return;
                boxes.assign(shown.begin() + static_cast<std::ptrdiff_t>(boxesBefore), shown.end());
                step = Step::Done;
                return end(k, "");
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(end.failure(), "");
    ASSERT_FALSE(refusedText.empty()) << "the language file has no text for a refused sample";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("[" + sample + "]\r\n", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(refusedText), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(testing::anySound(heard)) << "the refused sample was heard";
    ASSERT_TRUE(theirsBefore);
    EXPECT_EQ(sys::readNativeFile((outside / "theirs.wav").string()), theirsBefore) << "the file outside changed";
}

}  // namespace
}  // namespace yx::app
