// The song export in the running program, headless on a copy of the stage with the demo
// library: Ctrl+E opens the export dialog (the scripted stand-in names the file), the start
// mix, cut to its opening placements, plays into the output stage and the program reports
// the finished export in its message box. A plain name gives a WAV of the song's whole
// bars; an MP3 file type gives an MP3 that decodes to sound again, and the WAV of the first
// export beside it is left as it was. With the visualiser page on, an AVI export builds a
// video with frames and the song's sound through the staged visualiser library.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main/input_binding.h"
#include "app/main/media_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/program_harness.h"
#include "app/song/song_model.h"
#include "app/song/ui/song_export.h"
#include "app/ui/start/start_context.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"
#include "visualiser/avi/avi_reader.h"

namespace yx::app {
namespace {

constexpr auto kExportPatience = std::chrono::seconds(300);
constexpr int kDoneTitleSlot = song::ui::export_slots::kDoneTitle;

// What a WAV file holds: its header and the loudest sample of its sound.
struct WavLook {
    bool read = false;
    wav::HeaderInfo header;
    uint64_t fileBytes = 0;
    int peak = 0;
    std::string bytes;
};

WavLook lookAtWav(const std::string& path) {
    WavLook w;
    const auto bytes = sys::readWholeFile(path);
    if (!bytes) return w;
    w.read = true;
    w.fileBytes = bytes->size();
    w.bytes.assign(bytes->begin(), bytes->end());
    w.header = wav::readHeader(std::span<const uint8_t>(*bytes));
    if (w.header.status != wav::HeaderStatus::Ok) return w;
    const uint64_t end = std::min<uint64_t>(bytes->size(), w.header.dataOffset + w.header.dataSize);
    for (uint64_t i = w.header.dataOffset; i + 1 < end; i += 2) {
        const auto s = static_cast<int16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
        w.peak = std::max(w.peak, std::abs(static_cast<int>(s)));
    }
    return w;
}

// Keeps the placements that start in the song's first bar, so an export takes seconds.
void cutToOpening(song::SongContext& s) {
    for (song::Spur& t : s.Spuren) {
        int32_t kept = 0;
        while (kept < t.Anzahl && kept < song::kTrackSlots && t.Slots[static_cast<size_t>(kept)].Pos >= 0 &&
               t.Slots[static_cast<size_t>(kept)].Pos < song::kTicksPerBar)
            ++kept;
        for (int32_t i = kept; i < t.Anzahl && i < song::kTrackSlots; ++i) t.Slots[static_cast<size_t>(i)] = {};
        t.Anzahl = kept;
    }
}

struct ExportRun {
    std::string failure;
    int32_t bars = 0, taktBytes = 0;
    std::string doneTitle;
    std::vector<std::string> captions;
    WavLook wavExport, wavAfterMp3, mp3Decoded;
    std::string mp3Head;
    bool mp3Present = false, decodeFailed = true;
};

TEST(SongExportProgram, CtrlEExportsTheSongAsWavAndAsMp3) {
    testing::StageCopy stage;
    const testing::SoundStageCheck check = testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;

    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    snd::VirtualPacer pacer;
    InputBinding* input = nullptr;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    hooks.input = [&](InputBinding& b) { input = &b; };
    enum class Step { WaitForStart, WavRunning, Mp3Running, Done };
    Step step = Step::WaitForStart;
    ExportRun r;
    testing::BoxAnswers* boxes = nullptr;
    std::unique_ptr<testing::BoxAnswers> boxesOwned;
    const std::string folder = "c:\\out\\";
    const auto giveUp = std::chrono::steady_clock::now() + kExportPatience;

    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            if (k.playbackServices) k.playbackServices->AllStop("Normal");
            step = Step::Done;
            boxesOwned.reset();
            ui::Schluss(k);
        };
        // The user's Ctrl+E, the name typed into the export dialog, and OK to the report.
        auto exportAs = [&](const std::string& name) {
            script->expect({filedialog::Step::changeFolder(folder), filedialog::Step::type(name), filedialog::Step::ok()});
            filedialog::setBackend(script);
            boxes->answerNext(gui::VK_RETURN);
            int32_t code = 5;  // Ctrl+E
            input->keyPreview(code, 0, true);
            filedialog::setBackend(nullptr);
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        auto* binding = dynamic_cast<PlaybackBinding*>(k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(k.tableSet.get());
        switch (step) {
            case Step::WaitForStart: {
                if (!k.startup.StartFertig || !k.audio.AudioBereit || !input || !tables || !tables->context()) return;
                if (!binding || !binding->songExport() || !binding->media()) return end("the program has no export");
                song::SongContext& s = *tables->context();
                cutToOpening(s);
                r.bars = song::ui::songExportBars(s);
                r.taktBytes = s.ed().TaktBytes;
                if (r.bars < 1 || r.bars > 8) return end("the cut song has " + std::to_string(r.bars) + " bars");
                r.doneTitle = k.texts ? k.texts->textSlot(kDoneTitleSlot) : std::string();
                sys::createFolderTree(folder);
                boxesOwned = std::make_unique<testing::BoxAnswers>();
                boxes = boxesOwned.get();
                exportAs("Song");
                step = Step::WavRunning;
                return;
            }
            case Step::WavRunning:
                if (boxes->pending()) return;
                r.wavExport = lookAtWav(folder + "Song.wav");
                exportAs("Song.MB3");
                step = Step::Mp3Running;
                return;
            case Step::Mp3Running: {
                if (boxes->pending()) return;
                r.captions = boxes->answered();
                r.wavAfterMp3 = lookAtWav(folder + "Song.wav");
                const std::string mp3 = folder + "Song.mp3";
                r.mp3Present = sys::fileExists(mp3);
                if (const auto bytes = sys::readWholeFile(mp3)) r.mp3Head.assign(bytes->begin(), bytes->begin() + std::min<size_t>(bytes->size(), 3));
                playback::Mp3Forms& forms = binding->media()->mp3();
                forms.decode.StartFile(mp3, folder + "Song back.wav", true);
                r.decodeFailed = forms.MP3Abbruch;
                r.mp3Decoded = lookAtWav(folder + "Song back.wav");
                step = Step::Done;
                boxesOwned.reset();
                ui::Schluss(k);
                return;
            }
            case Step::Done:
                return;
        }
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    ASSERT_EQ(script->runs().size(), 2u);
    // Both exports reported success.
    ASSERT_EQ(r.captions.size(), 2u);
    EXPECT_EQ(r.captions[0], r.doneTitle);
    EXPECT_EQ(r.captions[1], r.doneTitle);

    // The WAV: the canonical header over exactly the song's whole bars, with sound in it.
    ASSERT_TRUE(r.wavExport.read);
    ASSERT_EQ(r.wavExport.header.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(r.wavExport.header.format, wav::pcmFormat(44100, 2, 16));
    EXPECT_EQ(r.wavExport.header.dataSize, static_cast<uint32_t>(r.bars * r.taktBytes));
    EXPECT_EQ(r.wavExport.fileBytes, r.wavExport.header.dataOffset + r.wavExport.header.dataSize);
    EXPECT_GT(r.wavExport.peak, 1000) << "the exported song is silent";

    // The MP3: beside the WAV, which it left as it was, and it decodes to the song's sound.
    EXPECT_EQ(r.wavAfterMp3.bytes, r.wavExport.bytes);
    ASSERT_TRUE(r.mp3Present);
    const bool id3 = r.mp3Head == "ID3";
    const bool frame = r.mp3Head.size() >= 2 && static_cast<unsigned char>(r.mp3Head[0]) == 0xFF &&
                       (static_cast<unsigned char>(r.mp3Head[1]) & 0xE0) == 0xE0;
    EXPECT_TRUE(id3 || frame) << "no MP3 header";
    EXPECT_FALSE(r.decodeFailed);
    ASSERT_EQ(r.mp3Decoded.header.status, wav::HeaderStatus::Ok);
    EXPECT_GE(r.mp3Decoded.header.dataSize, r.wavExport.header.dataSize);
    EXPECT_GT(r.mp3Decoded.peak, 1000) << "the MP3 decodes to silence";
}

struct AviRun {
    std::string failure, doneTitle, failedTitle;
    int32_t bars = 0, taktBytes = 0;
    bool started = false;
    size_t menus = 0;
    std::vector<std::string> captions;
    std::string avi, clipWavBefore, clipWavAfter;
};

// The visualiser page on by a click on its button, then an AVI export of the cut song at
// 320 x 240 and 10 frames a second; codecAnswer is the item chosen in the visualiser's codec
// menu (-1: the menu is cancelled). What the program shows and the files it leaves.
AviRun runAviExport(testing::StageCopy& stage, int codecAnswer) {
    constexpr int32_t kVisualiserButton = 34, kVisualiserPage = 1024;
    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    enum class Step { WaitForStart, PageClicked, Exporting, Done };
    Step step = Step::WaitForStart;
    AviRun r;
    std::unique_ptr<testing::BoxAnswers> boxes;
    const std::string folder = "c:\\out\\";
    const auto giveUp = std::chrono::steady_clock::now() + kExportPatience;
    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            if (k.playbackServices) k.playbackServices->AllStop("Normal");
            step = Step::Done;
            boxes.reset();
            ui::Schluss(k);
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        auto* binding = dynamic_cast<PlaybackBinding*>(k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(k.tableSet.get());
        switch (step) {
            case Step::WaitForStart: {
                if (!k.startup.StartFertig || !k.audio.AudioBereit || !tables || !tables->context()) return;
                if (!binding || !binding->songExport()) return end("the program has no export");
                song::SongContext& s = *tables->context();
                cutToOpening(s);
                r.bars = song::ui::songExportBars(s);
                r.taktBytes = s.ed().TaktBytes;
                r.doneTitle = k.texts ? k.texts->textSlot(kDoneTitleSlot) : std::string();
                r.failedTitle = k.texts ? k.texts->textSlot(song::ui::export_slots::kFailedTitle) : std::string();
                // A click on the visualiser button.
                auto* pages = dynamic_cast<PageBinding*>(k.seiten.get());
                const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(kVisualiserButton) : nullptr;
                if (!e) return end("no visualiser button");
                gui::headless::click(k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2,
                                     k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2);
                step = Step::PageClicked;
                return;
            }
            case Step::PageClicked: {
                if (!k.seiten->SeiteAktiv(kVisualiserPage) || !k.playbackState.AnimatorAn) return;
                sys::createFolderTree(folder);
                // A WAV named like the video beside it must stay as it is.
                r.clipWavBefore = "RIFF a user's own clip";
                sys::writeFileAtomic(folder + "clip.wav", r.clipWavBefore.data(), r.clipWavBefore.size());
                boxes = std::make_unique<testing::BoxAnswers>();
                boxes->answerNext(gui::VK_RETURN);
                // The visualiser asks for the video's codec in a menu.
                gui::headless::clearRecords();
                gui::headless::answerMenu(codecAnswer);
                // What the visualiser page's export dialog hands on: the file and the video size.
                r.started = binding->songExport()->startAviExport({folder + "clip.avi", 320, 240, 10});
                if (!r.started) return end("the AVI export did not start");
                step = Step::Exporting;
                return;
            }
            case Step::Exporting: {
                if (boxes->pending()) return;
                r.captions = boxes->answered();
                r.menus = gui::headless::shownMenus().size();
                if (const auto bytes = sys::readWholeFile(folder + "clip.avi")) r.avi.assign(bytes->begin(), bytes->end());
                if (const auto bytes = sys::readWholeFile(folder + "clip.wav")) r.clipWavAfter.assign(bytes->begin(), bytes->end());
                step = Step::Done;
                boxes.reset();
                ui::Schluss(k);
                return;
            }
            case Step::Done:
                return;
        }
    };
    EXPECT_EQ(stage.run(hooks), 0);
    return r;
}

TEST(SongExportProgram, AnAviExportBuildsAVideoWithFramesAndTheSongsSound) {
    testing::StageCopy stage;
    const testing::SoundStageCheck check = testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;
    const AviRun r = runAviExport(stage, 0);  // uncompressed
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_EQ(r.menus, 1u) << "the codec menu";
    ASSERT_EQ(r.captions.size(), 1u);
    EXPECT_EQ(r.captions[0], r.doneTitle);
    EXPECT_EQ(r.clipWavAfter, r.clipWavBefore);

    avi::AviContents avi;
    const std::string why =
        avi::readAvi(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.avi.data()), r.avi.size()), avi);
    ASSERT_TRUE(why.empty()) << why << " (" << r.avi.size() << " bytes)";
    EXPECT_EQ(avi.width, 320u);
    EXPECT_EQ(avi.height, 240u);
    // Ten frames a second over the song's whole bars, give or take a frame.
    const double seconds = double(r.bars) * r.taktBytes / (44100.0 * 4);
    EXPECT_NEAR(double(avi.frames.size()), seconds * 10, 2.0);
    ASSERT_FALSE(avi.frames.empty());
    EXPECT_FALSE(avi::decodeFrame(avi, 0).empty());
    // The song's sound, all of it, and not silence.
    EXPECT_NEAR(double(avi.audio.size()), double(r.bars) * r.taktBytes, 44100.0 * 4 / 10);
    int peak = 0;
    for (size_t i = 0; i + 1 < avi.audio.size(); i += 2)
        peak = std::max(peak, std::abs(int(static_cast<int16_t>(avi.audio[i] | (avi.audio[i + 1] << 8)))));
    EXPECT_GT(peak, 1000) << "the video's sound is silent";
}

// A cancelled codec menu builds no video: the program reports the export as failed, leaves
// no AVI and keeps the user's WAV beside it.
TEST(SongExportProgram, ACancelledCodecChoiceStopsTheAviExport) {
    testing::StageCopy stage;
    const testing::SoundStageCheck check = testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;
    const AviRun r = runAviExport(stage, -1);
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_EQ(r.menus, 1u) << "the codec menu";
    ASSERT_EQ(r.captions.size(), 1u);
    EXPECT_EQ(r.captions[0], r.failedTitle);
    EXPECT_TRUE(r.avi.empty()) << r.avi.size() << " bytes of AVI";
    EXPECT_EQ(r.clipWavAfter, r.clipWavBefore);
}

}  // namespace
}  // namespace yx::app
