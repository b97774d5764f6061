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
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/input_binding.h"
#include "app/main/media_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/song_export_run.h"
#include "app/main/tests/window_watcher.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/song_player.h"
#include "app/song/song_model.h"
#include "app/song/ui/song_export.h"
#include "app/ui/start/start_context.h"
#include "app/ui/windows/small_windows.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"
#include "visualiser/avi/avi_reader.h"
#include "visualiser/tests/process_threads.h"

namespace yx::app {
namespace {

// The export dialog's file types (from 1): the WAV, then the MP3 qualities from 256 kbit/s.
constexpr int kWaveType = 1, kMp3NormalType = 3;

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

struct ExportRun {
    std::vector<std::string> captions;
    WavLook wavExport, wavAfterMp3, mp3Decoded;
    std::string mp3Head;
    bool mp3Present = false, decodeFailed = true;
};

TEST_F(SongExportProgram, CtrlEExportsTheSongAsWavAndAsMp3) {
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    enum Step { ExportWav, ExportMp3, Decode };
    ExportRun r;
    // The user's Ctrl+E, the name typed into the export dialog, and OK to the report.
    auto exportAs = [&](const std::string& name, int type) {
        script->expect({filedialog::Step::changeFolder(folder), filedialog::Step::changeFilter(type),
                        filedialog::Step::type(name), filedialog::Step::ok()});
        filedialog::setBackend(script);
        boxes->answerNext(gui::VK_RETURN);
        int32_t code = 5;  // Ctrl+E
        input->keyPreview(code, 0, true);
        filedialog::setBackend(nullptr);
    };
    runExport([&](ui::StartContext& k, PlaybackBinding& binding, int& step) {
        switch (step) {
            case ExportWav:
                if (!input) return;
                if (!partsMade(binding)) return end(k, "the program has no export");
                if (bars < 1 || bars > 8) return end(k, "the cut song has " + std::to_string(bars) + " bars");
                exportAs("Song", kWaveType);
                step = ExportMp3;
                return;
            case ExportMp3:
                if (boxes->pending()) return;
                r.wavExport = lookAtWav(folder + "Song.wav");
                exportAs("Song", kMp3NormalType);
                step = Decode;
                return;
            default: {
                if (boxes->pending()) return;
                r.captions = boxes->answered();
                r.wavAfterMp3 = lookAtWav(folder + "Song.wav");
                const std::string mp3 = folder + "Song.mp3";
                r.mp3Present = sys::fileExists(mp3);
                if (const auto bytes = sys::readWholeFile(mp3)) r.mp3Head.assign(bytes->begin(), bytes->begin() + std::min<size_t>(bytes->size(), 3));
                playback::Mp3Forms& forms = reach(binding).media().parts().mp3;
                forms.decode.StartFile(mp3, folder + "Song back.wav", true);
                r.decodeFailed = forms.MP3Abbruch;
                r.mp3Decoded = lookAtWav(folder + "Song back.wav");
                return finish(k);
            }
        }
    });
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(script->runs().size(), 2u);
    // Both exports reported success.
    ASSERT_EQ(r.captions.size(), 2u);
    EXPECT_EQ(r.captions[0], doneTitle);
    EXPECT_EQ(r.captions[1], doneTitle);

    // The WAV: the canonical header over exactly the song's whole bars, with sound in it.
    ASSERT_TRUE(r.wavExport.read);
    ASSERT_EQ(r.wavExport.header.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(r.wavExport.header.format, wav::pcmFormat(44100, 2, 16));
    EXPECT_EQ(r.wavExport.header.dataSize, static_cast<uint32_t>(bars * barBytes));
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

// Ctrl+E typed on the keyboard, in the special edition, whose pads are rendered only when
// first struck: E is also the first pad's key, and the keys that opened the dialog must not
// strike that pad once the export plays (its render would stop the export). The export
// writes the whole song and reports it finished.
TEST_F(SongExportProgram, CtrlETypedOnTheKeyboardWritesTheWholeSongInTheSpecialEdition) {
    if (!std::filesystem::exists(std::filesystem::path(stage.root()) / "Yaxo" / "zul" / "syaxo20"))
        GTEST_SKIP() << "the special edition's sample library is not on the stage";
    programOptions = {"--title", "Yaxo Special Edition2"};
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    enum Step { PressKeys, Collect };
    std::vector<std::string> captions;
    WavLook written;
    bool firstPadWaiting = false;
    runExport([&](ui::StartContext& k, PlaybackBinding&, int& step) {
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        switch (step) {
            case PressKeys:
                // The fault needs a first pad with a sound still to render.
                firstPadWaiting = tables->context().PadTabelle[1].Sample > 0 &&
                                  tables->context().PadTabelle[1].Gerendert != -1;
                script->expect({filedialog::Step::changeFolder(folder), filedialog::Step::type("Keys"),
                                filedialog::Step::ok()});
                filedialog::setBackend(script);
                boxes->answerNext(gui::VK_RETURN);  // the report
                gui::headless::keyDown(gui::VK_CONTROL);
                gui::headless::pressKey('E');
                gui::headless::keyUp(gui::VK_CONTROL);
                step = Collect;
                return;
            default:
                if (boxes->pending()) return;
                filedialog::setBackend(nullptr);
                captions = boxes->answered();
                written = lookAtWav(folder + "Keys.wav");
                return finish(k);
        }
    });
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(firstPadWaiting) << "the special edition's first pad was rendered before it was struck";
    ASSERT_EQ(script->runs().size(), 1u) << "Ctrl+E did not open the export dialog";
    EXPECT_EQ(captions, (std::vector<std::string>{doneTitle}));
    ASSERT_TRUE(written.read) << "no WAV written";
    ASSERT_EQ(written.header.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(written.header.dataSize, static_cast<uint32_t>(bars * barBytes));
    EXPECT_GT(written.peak, 1000) << "the exported song is silent";
}

// The part files an export leaves in a folder.
size_t partFilesIn(const std::string& folder) {
    size_t n = 0;
    for (const sys::DirEntry& e : sys::listFolder(folder + "*"))
        if (e.name.size() > 5 && e.name.compare(e.name.size() - 5, 5, ".part") == 0) ++n;
    return n;
}

// The export dialog proposes the mix's name as a WAV; the MP3 type chosen for a name typed
// with the mix's extension writes the MP3 (after the replace question about that MP3), and
// nothing else. An export stopped half-way leaves the older file as it was and no part file.
TEST_F(SongExportProgram, TheChosenTypeDecidesTheFileAndAStoppedExportKeepsTheOlderFile) {
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    enum Step { ExportMp3, StopHalfWay, Collect };
    const std::string older = "an older export";
    std::string proposal, replaceTitle, mixStem, mp3Head, keptAfter;
    std::vector<std::string> mp3Captions, stopCaptions;
    bool wavBeside = true, mixBeside = true, stopped = false;
    size_t partsAfterMp3 = 99, partsAfterStop = 99;
    auto pressCtrlE = [&] {
        filedialog::setBackend(script);
        int32_t code = 5;  // Ctrl+E
        input->keyPreview(code, 0, true);
        filedialog::setBackend(nullptr);
    };
    runExport([&](ui::StartContext& k, PlaybackBinding& binding, int& step) {
        switch (step) {
            case ExportMp3: {
                if (!input) return;
                auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
                const std::string mix = sys::fileNameOf(tables->context().currentMixFile);
                mixStem = mix.substr(0, mix.rfind('.'));
                if (mixStem.empty()) return end(k, "the start mix has no name");
                replaceTitle = k.texts->textSlot(core::slotNumber(core::TextSlot::ExportReplaceTitle));
                sys::writeFileAtomic(folder + "Night.mp3", older.data(), older.size());
                sys::writeFileAtomic(folder + "Kept.wav", older.data(), older.size());
                script->expect({filedialog::Step::changeFolder(folder), filedialog::Step::changeFilter(kMp3NormalType),
                                filedialog::Step::type("Night.mix"), filedialog::Step::ok()});
                boxes->answerNext(gui::VK_RETURN);  // Yes: replace the older MP3
                boxes->answerNext(gui::VK_RETURN);  // the report
                pressCtrlE();
                step = StopHalfWay;
                return;
            }
            case StopHalfWay:
                if (boxes->pending()) return;
                if (!stopped) {
                    proposal = script->runs().front().request.initialName;
                    mp3Captions = boxes->answered();
                    if (const auto bytes = sys::readWholeFile(folder + "Night.mp3"))
                        mp3Head.assign(bytes->begin(), bytes->begin() + std::min<size_t>(bytes->size(), 3));
                    wavBeside = sys::fileExists(folder + "Night.wav");
                    mixBeside = sys::fileExists(folder + "Night.mix");
                    partsAfterMp3 = partFilesIn(folder);
                    boxes.reset();
                    boxes = std::make_unique<testing::BoxAnswers>();
                    script->expect({filedialog::Step::changeFolder(folder), filedialog::Step::type("Kept"),
                                    filedialog::Step::ok()});
                    boxes->answerNext(gui::VK_RETURN);  // Yes: replace the older WAV
                    pressCtrlE();
                    stopped = true;
                    return;
                }
                // Stopped by the user once the export has written into its part file.
                if (!partsMade(binding) || partFilesIn(folder) == 0) return;
                boxes->answerNext(gui::VK_RETURN);  // the report
                k.playbackServices->AllStop(core::stop_word::Normal);
                step = Collect;
                return;
            default:
                if (boxes->pending()) return;
                stopCaptions = boxes->answered();
                if (const auto bytes = sys::readWholeFile(folder + "Kept.wav")) keptAfter.assign(bytes->begin(), bytes->end());
                partsAfterStop = partFilesIn(folder);
                return finish(k);
        }
    });
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(proposal, mixStem + ".wav");
    EXPECT_EQ(mp3Captions, (std::vector<std::string>{replaceTitle, doneTitle}));
    const bool id3 = mp3Head == "ID3";
    const bool frame = mp3Head.size() >= 2 && static_cast<unsigned char>(mp3Head[0]) == 0xFF &&
                       (static_cast<unsigned char>(mp3Head[1]) & 0xE0) == 0xE0;
    EXPECT_TRUE(id3 || frame) << "no MP3 replaced the older one: " << mp3Head;
    EXPECT_FALSE(wavBeside) << "a WAV was written for the MP3 export";
    EXPECT_FALSE(mixBeside);
    EXPECT_EQ(partsAfterMp3, 0u);
    EXPECT_EQ(stopCaptions, (std::vector<std::string>{replaceTitle, failedTitle}));
    EXPECT_EQ(keptAfter, older) << "the stopped export replaced the older file";
    EXPECT_EQ(partsAfterStop, 0u);
}

// While the song plays into the file the program's progress window names the export and
// shows the part written; its Cancel stops the export, which leaves the older file as it
// was, no part file, and no failure box.
TEST_F(SongExportProgram, AnExportShowsItsProgressAndCancelKeepsTheOlderFile) {
    using ui::windows::VBVerlauf;
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    enum Step { Export, Cancel, Collect };
    const std::string older = "an older export";
    std::string replaceTitle, caption, title, percent, cancelText, keptAfter;
    std::vector<std::string> captions;
    size_t partsWhileShown = 0, partsAfter = 99;
    runExport([&](ui::StartContext& k, PlaybackBinding& binding, int& step) {
        const playback::SongPlayer* player = &reach(binding).songPlayer();
        switch (step) {
            case Export:
                if (!input) return;
                if (!player) return end(k, "the program has no player");
                replaceTitle = k.texts->textSlot(core::slotNumber(core::TextSlot::ExportReplaceTitle));
                sys::writeFileAtomic(folder + "Kept.wav", older.data(), older.size());
                script->expect({filedialog::Step::changeFolder(folder), filedialog::Step::changeFilter(kWaveType),
                                filedialog::Step::type("Kept"), filedialog::Step::ok()});
                boxes->answerNext(gui::VK_RETURN);  // Yes: replace the older WAV
                boxes->answerNext(gui::VK_RETURN);  // any box the cancel should not bring
                filedialog::setBackend(script);
                {
                    int32_t code = 5;  // Ctrl+E
                    input->keyPreview(code, 0, true);
                }
                filedialog::setBackend(nullptr);
                if (!player->state().ExportAktiv) return end(k, "no export started");
                step = Cancel;
                return;
            case Cancel: {
                // The window shows while the song plays into the file, one ring part a pass:
                // the user presses Cancel once it shows some of the song written.
                const gui::HWND w = gui::foregroundWindow();
                if (!w || gui::className(w) != "VBVerlauf") return;
                const std::string shown = gui::widgets::text(testing::childWithId(w, VBVerlauf::kProzent));
                if (shown.empty() || shown == "0 %") return;
                if (!player->state().ExportAktiv) return end(k, "the export ended before Cancel");
                caption = gui::getCaption(w);
                title = gui::widgets::text(testing::childWithId(w, VBVerlauf::kTitel));
                percent = shown;
                cancelText = gui::widgets::text(testing::childWithId(w, VBVerlauf::kCancel));
                partsWhileShown = partFilesIn(folder);
                gui::sendMessage(w, gui::WM_COMMAND, VBVerlauf::kCancel, testing::childWithId(w, VBVerlauf::kCancel));
                step = Collect;
                return;
            }
            default:
                if (player->state().ExportAktiv) return;
                captions = boxes->answered();
                if (const auto bytes = sys::readWholeFile(folder + "Kept.wav")) keptAfter.assign(bytes->begin(), bytes->end());
                partsAfter = partFilesIn(folder);
                return finish(k);
        }
    });
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(caption, "Export Wav...");
    EXPECT_EQ(title, "Export Wav...");
    EXPECT_EQ(cancelText, "Cancel");
    ASSERT_GE(percent.size(), 3u);
    const int shownPercent = std::atoi(percent.c_str());
    EXPECT_GT(shownPercent, 0) << percent;
    EXPECT_LT(shownPercent, 100) << percent;
    EXPECT_EQ(percent.substr(percent.size() - 2), " %");
    EXPECT_EQ(partsWhileShown, 1u) << "the export writes no part file";
    EXPECT_EQ(captions, (std::vector<std::string>{replaceTitle})) << "a box after the user's Cancel";
    EXPECT_EQ(keptAfter, older) << "the cancelled export replaced the older file";
    EXPECT_EQ(partsAfter, 0u);
}

struct AviRun {
    bool busyAtEnd = false;
    bool animatorOnAfter = false;
    int renderThreadsAfter = -1;
    size_t questions = 0;
    std::vector<std::string> captions;
    std::string avi, clipWavBefore, clipWavAfter;
};

// A window timer that is due again after every pass of the message pump: it fires every
// millisecond and each firing takes longer than that. A program this busy must still finish
// its exports. It stops by itself after a while, so a pump that waits for a quiet moment
// ends too, only late.
class BusyTimer {
  public:
    BusyTimer() {
        gui::CreateParams p;
        p.style = 0;
        p.className = "BusyTimer";
        p.proc = [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
            if (msg != gui::WM_TIMER) return gui::defaultProc(w, msg, wp, lp);
            if (std::chrono::steady_clock::now() > until_) {
                gui::killTimer(w, kId);
                alive_ = false;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return 0;
        };
        window_ = gui::createWindow(p);
        alive_ = window_ && gui::setTimer(window_, kId, 1);
    }
    ~BusyTimer() {
        if (window_ && gui::isWindow(window_)) gui::destroyWindow(window_);
    }
    bool alive() const { return alive_; }

  private:
    static constexpr uintptr_t kId = 1;
    const std::chrono::steady_clock::time_point until_ =
        std::chrono::steady_clock::now() + std::chrono::seconds(240);
    gui::HWND window_ = 0;
    bool alive_ = false;
};

// The visualiser page on by a click on its button, then an AVI export of the cut song at
// 320 x 240 and 10 frames a second, with a busy timer running; codecAnswer is the choice
// made in the visualiser's codec dialog (-1: the dialog is cancelled). What the program shows
// and the files it leaves.
class AviExportProgram : public SongExportProgram {
  protected:
    AviRun runAviExport(int codecAnswer) {
        enum Step { ClickPage, StartExport, Collect };
        AviRun r;
        std::unique_ptr<BusyTimer> busy;
        runExport([&](ui::StartContext& k, PlaybackBinding& binding, int& step) {
            switch (step) {
                case ClickPage: {
                    // A click on the visualiser button.
                    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
                    const ui::pages::ElementEintrag* e =
                        pages ? pages->pages().elements().at(
                                    core::elementNumber(core::Element::VisualiserButton))
                              : nullptr;
                    if (!e) return end(k, "no visualiser button");
                    gui::headless::click(k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2,
                                         k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2);
                    step = StartExport;
                    return;
                }
                case StartExport: {
                    if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser)) ||
                        !k.playbackState.AnimatorAn)
                        return;
                    // A WAV named like the video beside it must stay as it is.
                    r.clipWavBefore = "RIFF a user's own clip";
                    sys::writeFileAtomic(folder + "clip.wav", r.clipWavBefore.data(), r.clipWavBefore.size());
                    boxes->answerNext(gui::VK_RETURN);
                    // The visualiser asks for the video's codec in a dialog.
                    gui::headless::clearRecords();
                    gui::headless::answerChoice(codecAnswer);
                    busy = std::make_unique<BusyTimer>();
                    if (!busy->alive()) return end(k, "no busy timer");
                    // What the visualiser page's export dialog hands on: the file and the video size.
                    if (!reach(binding).songExport().startAviExport({folder + "clip.avi", 320, 240, 10}, [] {}))
                        return end(k, "the AVI export did not start");
                    step = Collect;
                    return;
                }
                default:
                    if (boxes->pending()) return;
                    // The page the export ran on draws again.
                    r.animatorOnAfter = k.playbackState.AnimatorAn;
                    r.renderThreadsAfter = vis::testing::renderThreads();
                    r.busyAtEnd = busy->alive();
                    busy.reset();
                    r.captions = boxes->answered();
                    r.questions = gui::headless::shownChoices().size();
                    if (const auto bytes = sys::readWholeFile(folder + "clip.avi")) r.avi.assign(bytes->begin(), bytes->end());
                    if (const auto bytes = sys::readWholeFile(folder + "clip.wav")) r.clipWavAfter.assign(bytes->begin(), bytes->end());
                    return finish(k);
            }
        });
        busy.reset();
        return r;
    }
};

TEST_F(AviExportProgram, AnAviExportBuildsAVideoWithFramesAndTheSongsSound) {
    const AviRun r = runAviExport(0);  // uncompressed
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(r.busyAtEnd) << "the export waited for the busy timer to stop";
    EXPECT_EQ(r.questions, 1u) << "the codec question";
    ASSERT_EQ(r.captions.size(), 1u);
    EXPECT_EQ(r.captions[0], doneTitle);
    EXPECT_EQ(r.clipWavAfter, r.clipWavBefore);

    avi::AviContents avi;
    const std::string why =
        avi::readAvi(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.avi.data()), r.avi.size()), avi);
    ASSERT_TRUE(why.empty()) << why << " (" << r.avi.size() << " bytes)";
    EXPECT_EQ(avi.width, 320u);
    EXPECT_EQ(avi.height, 240u);
    // Ten frames a second over the song's whole bars, give or take a frame.
    const double seconds = double(bars) * barBytes / (44100.0 * 4);
    EXPECT_NEAR(double(avi.frames.size()), seconds * 10, 2.0);
    ASSERT_FALSE(avi.frames.empty());
    EXPECT_FALSE(avi::decodeFrame(avi, 0).empty());
    // The frames are drawn in the page's colour set (red_room, the page's first): at a
    // quarter, half and three quarters of the song, red pixels and no other hue.
    for (size_t at : {avi.frames.size() / 4, avi.frames.size() / 2, avi.frames.size() * 3 / 4}) {
        const std::vector<uint32_t> frame = avi::decodeFrame(avi, at);
        size_t red = 0, otherHue = 0;
        for (uint32_t p : frame) {
            const int rr = int(p >> 16) & 255, g = int(p >> 8) & 255, b = int(p) & 255;
            if (rr > g + 24 && rr > b + 24) ++red;
            else if (std::max(g, b) > rr + 24) ++otherHue;
        }
        EXPECT_GT(red, frame.size() / 100) << "frame " << at << " has no colour";
        EXPECT_LT(otherHue, red / 10 + 1) << "frame " << at;
    }
    EXPECT_TRUE(r.animatorOnAfter) << "the visualiser is off after the export";
    EXPECT_EQ(r.renderThreadsAfter, 1) << "the page does not draw after the export";
    // The song's sound, all of it, and not silence.
    EXPECT_NEAR(double(avi.audio.size()), double(bars) * barBytes, 44100.0 * 4 / 10);
    int peak = 0;
    for (size_t i = 0; i + 1 < avi.audio.size(); i += 2)
        peak = std::max(peak, std::abs(int(static_cast<int16_t>(avi.audio[i] | (avi.audio[i + 1] << 8)))));
    EXPECT_GT(peak, 1000) << "the video's sound is silent";
}

// A cancelled codec menu builds no video: the program reports the export as failed, leaves
// no AVI and keeps the user's WAV beside it.
TEST_F(AviExportProgram, ACancelledCodecChoiceStopsTheAviExport) {
    const AviRun r = runAviExport(-1);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(r.busyAtEnd) << "the export waited for the busy timer to stop";
    EXPECT_EQ(r.questions, 1u) << "the codec question";
    ASSERT_EQ(r.captions.size(), 1u);
    EXPECT_EQ(r.captions[0], failedTitle);
    EXPECT_TRUE(r.avi.empty()) << r.avi.size() << " bytes of AVI";
    EXPECT_EQ(r.clipWavAfter, r.clipWavBefore);
}

}  // namespace
}  // namespace yx::app
