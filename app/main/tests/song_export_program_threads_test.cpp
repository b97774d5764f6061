// The song export in the running program, headless on a copy of the stage with the demo
// library: Ctrl+E opens the export dialog (the scripted stand-in names the file), the start
// mix, cut to its opening placements, plays into the output stage and the program reports
// the finished export in its message box. A plain name gives a WAV of the song's whole
// bars; an MP3 file type gives an MP3 that decodes to sound again, and the WAV of the first
// export beside it is left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main/input_binding.h"
#include "app/main/media_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/program_harness.h"
#include "app/song/song_model.h"
#include "app/song/ui/song_export.h"
#include "app/ui/start/start_context.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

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

}  // namespace
}  // namespace yx::app
