// The song export over a recording port: length, start, the MP3 and AVI finishes, the
// output stage's failures and the stop's guard and messages, on real files in a fresh root.
#include "app/core/command_words.h"
#include "app/song/ui/song_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

#include <sys/stat.h>

#include "app/song/mix_file.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"
#include "app/song/ui/testing/recording_song_export.h"

namespace yx::song::ui {
namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(sys::writeFileAtomic(path, bytes.data(), bytes.size())) << path;
}

std::string bytesOf(const std::string& path) {
    const auto b = sys::readWholeFile(path);
    return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
}

// Plays the output stage, the player, the visualiser and the MP3 window: every call is
// recorded in order, the answers are scripted.
class ScriptedExport : public RecordingExportPort {
  public:
    std::string dialogAnswer;
    int32_t rate = 0;
    int32_t freeMb = 0;
    bool stageStarts = true;
    int32_t stageError = 0;
    bool running = false, songEnd = false, pad = false, isPlaying = true;
    int32_t restart = 0;
    int32_t stopStatus = 0;
    std::deque<int32_t> statuses;
    int32_t exportResult = 0;
    std::string aviBytes;  // what the visualiser writes
    bool encodeOk = true;
    std::string encodedWav;  // the WAV the encoder was given
    std::vector<std::string> messages;
    bool progressShown = false;
    std::vector<double> progress;
    bool cancelPressed = false;  // the user's Cancel in the progress window
    int32_t bytesDone = 0;       // what the player has handed to the output stage
    bool progressCancelled() override { return cancelPressed; }
    int32_t exportedBytes() override { return bytesDone; }

    bool visualiserPage = false;
    bool drawingPageShown() override { return visualiserPage; }
    std::string exportDialog(const std::string& proposedName) override {
        RecordingExportPort::exportDialog(proposedName);
        proposals.push_back(proposedName);
        if (answers.empty()) return dialogAnswer;
        const std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::string> answers;  // the dialog's answers in turn, then dialogAnswer
    std::vector<std::string> proposals;
    std::deque<core::Answer> boxAnswers;  // the message boxes' answers in turn
    std::string ExportNameUndRate(const std::string& name, int32_t& r) override {
        RecordingExportPort::ExportNameUndRate(name, r);
        r = rate;
        const size_t dot = name.rfind('.');
        return dot != std::string::npos && dot > name.rfind('\\') ? name.substr(0, dot) : name;
    }
    int32_t AGetFree(int32_t drive) override {
        RecordingExportPort::AGetFree(drive);
        return freeMb;
    }
    core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) override {
        messages.push_back(prompt + "|" + std::to_string(titleSlot) + "|" + std::to_string(kind));
        RecordingExportPort::messageBox(prompt, titleSlot, kind);
        // Unscripted: the user agrees (Yes to a replace question, OK to a report).
        if (boxAnswers.empty()) return (kind & core::box::ButtonsMask) == core::box::YesNo ? core::Answer::Yes : core::Answer::Ok;
        const core::Answer a = boxAnswers.front();
        boxAnswers.pop_front();
        return a;
    }
    bool ExportFileStart(const std::string& file, bool header) override {
        RecordingExportPort::ExportFileStart(file, header);
        if (!stageStarts) return false;
        writeBytes(file, std::string(44, 'h'));
        return true;
    }
    // The output stage's next piece meets a disk that is full by then: a real write the system
    // refuses, after which the disk has room again (the piece is not kept), so only the write
    // itself tells why.
    const sys::testing::SmallDisk* fullDisk = nullptr;
    int32_t GetExportError() override {
        if (!fullDisk) return stageError;
        fullDisk->fill(0);
        const sys::FileHandle piece = sys::fileOpen("x:\\piece", sys::kWrite, sys::kShareNone, sys::Disposition::CreateAlways);
        const std::string sound(65536, 's');
        const bool written = piece != 0 && sys::fileWrite(piece, sound.data(), sound.size()) == static_cast<int64_t>(sound.size());
        if (piece != 0) sys::fileClose(piece);
        sys::deleteFile("x:\\piece");
        fullDisk->unfill();
        return written ? 0 : 1;
    }
    void beginExport(int32_t len) override {
        RecordingExportPort::beginExport(len);
        running = true;
        songEnd = false;
    }
    void endExport() override {
        RecordingExportPort::endExport();
        running = false;
    }
    bool exportRunning() override { return running; }
    bool songEndReached() override { return songEnd; }
    int32_t stopCore() override {
        RecordingExportPort::stopCore();
        return stopStatus;
    }
    bool playing() override { return isPlaying; }
    int32_t restartMark() override { return restart; }
    bool padPageShown() override { return pad; }
    std::string AnimatorOrdner() override { return "c:\\anim\\"; }
    intptr_t GetAnimatorBuffer() override { return 4096; }
    int32_t GetAnimatorBufferLen() override { return 512; }
    void StartWavExport(const std::string& avi, int32_t w, int32_t h, int32_t fps, bool s,
                        const std::string& wav) override {
        RecordingExportPort::StartWavExport(avi, w, h, fps, s, wav);
        writeBytes(avi, aviBytes);
        if (!writerHoldsFiles) return;
        heldAvi = sys::fileOpen(avi, sys::kWrite, sys::kShareRead, sys::Disposition::OpenExisting);
        heldWav = sys::fileOpen(wav, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    }
    // The video's writer as a thread of its own: it holds the part file and the sound open
    // while it runs; the user cancels at its first status, and it ends a few statuses after
    // it was told to.
    bool writerHoldsFiles = false;
    sys::FileHandle heldAvi = 0, heldWav = 0;
    bool cancelAsked = false;
    int32_t statusesUntilEnd = 3;
    void CancelExport() override {
        RecordingExportPort::CancelExport();
        cancelAsked = true;
    }
    int32_t GetExportStatus() override {
        if (heldAvi) {
            RecordingExportPort::GetExportStatus();
            if (cancelAsked && statusesUntilEnd-- <= 0) {
                sys::fileClose(heldAvi);
                sys::fileClose(heldWav);
                heldAvi = heldWav = 0;
                return 1000;
            }
            if (!cancelAsked) {
                progressShown = false;
                cancelPressed = true;
            }
            return 500;
        }
        RecordingExportPort::GetExportStatus();
        if (statuses.empty()) return 1000;
        const int32_t s = statuses.front();
        statuses.pop_front();
        return s;
    }
    int32_t GetExportResult() override {
        RecordingExportPort::GetExportResult();
        return exportResult;
    }
    void progressStart(const std::string& t) override {
        RecordingExportPort::progressStart(t);
        progressShown = true;
    }
    bool progressVisible() override { return progressShown; }
    void progressSet(double f) override { progress.push_back(f); }
    void progressHide() override {
        RecordingExportPort::progressHide();
        progressShown = false;
    }
    bool MP3Encode(const std::string& wav, const std::string& mp3, int32_t r) override {
        RecordingExportPort::MP3Encode(wav, mp3, r);
        encodedWav = bytesOf(wav);
        if (!encodeOk) return false;
        writeBytes(mp3, "mp3:" + encodedWav);
        return true;
    }

    const std::vector<std::string>& calls() { return log.lineList(); }
    size_t at(std::string_view call) {
        const auto& l = log.lineList();
        return static_cast<size_t>(std::find(l.begin(), l.end(), call) - l.begin());
    }
    bool called(std::string_view call) { return at(call) < log.lineList().size(); }
    bool calledStarting(std::string_view prefix) {
        return std::any_of(log.lineList().begin(), log.lineList().end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
    core::CallLog log;
};

// The report of a finished export, naming the file written.
std::string doneNaming(const std::string& file) { return "<10>\r\n" + file + "|11|48"; }
constexpr const char* kFailed = "<37>|38|48";

class SongExportTest : public ::testing::Test {
  protected:
    SongExportTest() : ctx_(core::BuildEdition(core::EditionKind::Rilo3)), export_(ctx_, port_) {
        port_.setCallLog(&port_.log);
        sys::createFolderTree("c:\\out\\");
    }

    // A sample of bars bars placed on track t at tick.
    void place(int32_t t, int32_t tick, int32_t bars, int32_t rechts = 0) {
        const int32_t nr = kUserFrom + t;
        ctx_.library.Takte[nr] = bars;
        ctx_.library.setLibraryState(nr, 99);
        Spur& s = ctx_.Spuren[static_cast<size_t>(t)];
        s.Slots[static_cast<size_t>(s.Anzahl)] = Platzierung{tick, static_cast<int16_t>(nr), 0, rechts, 0, false};
        ++s.Anzahl;
    }

    // Starts an export to name and lets the song play to its end (or not).
    void exportTo(const std::string& name, bool reachEnd = true) {
        place(0, 0, 2);
        port_.dialogAnswer = name;
        export_.WaveExportStarten();
        port_.songEnd = reachEnd;
    }

    sys::testing::ScopedTestRoot root_;
    SongContext ctx_;
    ScriptedExport port_;
    SongExport export_;
};

TEST_F(SongExportTest, LengthIsTheLastPlacementEndRoundedUpToWholeBars) {
    struct Case {
        int32_t tick, bars, rechts;
        int32_t expectBars;
    };
    EXPECT_EQ(songExportBars(ctx_), 0);
    for (const Case c : {Case{0, 4, 0, 4}, Case{8, 1, 0, 2}, Case{0, 4, 64, 4}, Case{0, 4, 127, 4}}) {
        for (auto& s : ctx_.Spuren) s.Anzahl = 0;
        place(3, c.tick, c.bars, c.rechts);
        EXPECT_EQ(songExportBars(ctx_), c.expectBars) << c.tick << " " << c.bars << " " << c.rechts;
    }
}

// A song with nothing on its tracks is not exported: the user is told why, before any dialog.
TEST_F(SongExportTest, AnEmptySongSaysSoAndStartsNothing) {
    port_.dialogAnswer = "c:\\out\\empty.wav";
    export_.WaveExportStarten();
    EXPECT_EQ(port_.messages, std::vector<std::string>{"<283>|41|48"});
    EXPECT_TRUE(port_.proposals.empty()) << "the export dialog opened";
    EXPECT_FALSE(port_.calledStarting("ExportFileStart"));
    EXPECT_FALSE(sys::fileExists("c:\\out\\empty.wav"));
}

TEST_F(SongExportTest, SizeShownIsWholeMegabytesPlusOne) {
    port_.dialogAnswer = "";
    place(0, 0, 1);
    export_.WaveExportStarten();
    EXPECT_EQ(export_.ExportLaenge, 302400);
    EXPECT_TRUE(port_.called("SetWaveExportSize(1)"));
    for (auto& track : ctx_.Spuren) track.Anzahl = 0;
    place(0, 0, 4);
    export_.WaveExportStarten();
    EXPECT_EQ(export_.ExportLaenge, 1209600);
    EXPECT_TRUE(port_.called("SetWaveExportSize(2)"));
    EXPECT_FALSE(port_.calledStarting("ExportFileStart")) << "a cancelled dialog starts nothing";
}

TEST_F(SongExportTest, StartWritesTheNamedWavAndPlaysFromBarZeroInOrder) {
    place(0, 0, 2);
    port_.dialogAnswer = "c:\\out\\song";
    port_.songEnd = true;  // left over from an earlier export
    export_.WaveExportStarten();
    // The output stage writes a part file beside the target.
    const std::string file = export_.ExportDatei;
    EXPECT_EQ(sys::folderOf(file), "c:\\out\\");
    EXPECT_EQ(export_.wavTarget, "c:\\out\\song.wav");
    EXPECT_EQ(export_.ExportOrdner, "c:\\out\\");
    EXPECT_TRUE(port_.called("beginExport(604800)"));
    EXPECT_FALSE(port_.songEnd) << "the song-end mark is cleared at every start";
    const size_t start = port_.at("ExportFileStart(" + file + ",1)");
    EXPECT_LT(port_.at("beginExport(604800)"), start);
    EXPECT_LT(start, port_.at("TaktAufNull"));
    EXPECT_LT(port_.at("TaktAufNull"), port_.at("updateWindow"));
    EXPECT_LT(port_.at("updateWindow"), port_.at("loopOff"));
    EXPECT_LT(port_.at("loopOff"), port_.at("PlayInit(Normal)"));
    EXPECT_LT(port_.at("PlayInit(Normal)"), port_.calls().size());
}

// The dialog proposes the mix's name as a WAV; an existing target brings the replace
// question naming the file the export writes (the ".mp3" of an MP3 export, never the mix):
// No opens the dialog again with the name chosen, Yes exports.
TEST_F(SongExportTest, DialogProposesTheMixAsWavAndTheReplaceQuestionNamesTheRealTarget) {
    place(0, 0, 2);
    ctx_.currentMixFile = "c:\\mix\\MyNight.mix";
    writeBytes("c:\\out\\MyNight.mp3", "an older mp3");
    port_.rate = 128;
    port_.answers = {"c:\\out\\MyNight.mb3", "c:\\out\\MyNight.mb3"};
    port_.boxAnswers = {core::Answer::No, core::Answer::Yes};
    export_.WaveExportStarten();
    EXPECT_EQ(port_.proposals, (std::vector<std::string>{"MyNight.wav", "MyNight.mp3"}));
    const std::string question = "c:\\out\\MyNight.mp3 <40>|41|" + std::to_string(core::kYesNoSecondDefault);
    EXPECT_EQ(port_.messages, (std::vector<std::string>{question, question}));
    EXPECT_EQ(export_.mp3Target, "c:\\out\\MyNight.mp3");
    EXPECT_TRUE(port_.running);

    // A new mix proposes nothing; a target that does not exist asks nothing.
    port_.running = false;
    port_.messages.clear();
    port_.proposals.clear();
    ctx_.currentMixFile.clear();
    port_.rate = 0;
    port_.dialogAnswer = "c:\\out\\fresh.wav";
    export_.WaveExportStarten();
    EXPECT_EQ(port_.proposals, (std::vector<std::string>{""}));
    EXPECT_TRUE(port_.messages.empty());
    EXPECT_TRUE(port_.running);
}

TEST_F(SongExportTest, TooLittleFreeSpaceStartsNothingButZeroOrNegativeDoes) {
    place(0, 0, 4);  // 2 MB
    port_.dialogAnswer = "c:\\out\\song.wav";
    port_.freeMb = 1;
    export_.WaveExportStarten();
    ASSERT_EQ(port_.messages.size(), 1u);
    EXPECT_EQ(port_.messages[0], "<48> 2<49> 1<50>|51|48");
    EXPECT_TRUE(port_.called("AGetFree(2)")) << "drive C is index 2";
    EXPECT_FALSE(port_.calledStarting("ExportFileStart"));
    for (const int32_t free : {0, -1}) {
        port_.freeMb = free;
        export_.WaveExportStarten();
        EXPECT_TRUE(port_.running) << free;
        port_.running = false;
    }
}

// A WAV export writes a part file beside the target and renames it over the target only
// at the song's end: a stopped or failed export keeps the older file and leaves no part.
TEST_F(SongExportTest, WavExportReplacesTheTargetOnlyWhenWhole) {
    struct Case {
        bool reachEnd;
        int32_t stageError;
    };
    for (const Case c : {Case{true, 0}, Case{false, 0}, Case{true, 5}}) {
        port_.messages.clear();
        writeBytes("c:\\out\\song.wav", "an older export");
        port_.stageError = c.stageError;
        exportTo("c:\\out\\song.wav", c.reachEnd);
        port_.messages.clear();  // Yes to the replace question
        EXPECT_EQ(sys::folderOf(export_.ExportDatei), "c:\\out\\");
        EXPECT_NE(sys::fileNameOf(export_.ExportDatei), "song.wav");
        EXPECT_EQ(bytesOf("c:\\out\\song.wav"), "an older export") << "replaced before the export ended";
        export_.StopUndExport(core::stop_word::Normal);
        const bool done = c.reachEnd && c.stageError == 0;
        EXPECT_EQ(bytesOf("c:\\out\\song.wav"), done ? std::string(44, 'h') : std::string("an older export"));
        EXPECT_EQ(sys::listFolder("c:\\out\\*").size(), 1u) << "a part file is left beside the target";
        ASSERT_EQ(port_.messages.size(), 1u);
        EXPECT_EQ(port_.messages[0], done ? doneNaming("c:\\out\\song.wav") : kFailed);
        EXPECT_FALSE(port_.running);
    }
}

// The finished file replaces the target while the finish box is up; when the replacement
// fails (here a folder took the target's name meanwhile), a failure box follows the finish
// box, the folder stays as it was and no part file is left.
TEST_F(SongExportTest, AReplacementThatFailsBehindTheFinishBoxIsReported) {
    writeBytes("c:\\out\\song.wav", "an older export");
    exportTo("c:\\out\\song.wav");
    port_.messages.clear();  // Yes to the replace question
    ASSERT_TRUE(sys::deleteFile("c:\\out\\song.wav"));
    ASSERT_TRUE(sys::createFolder("c:\\out\\song.wav"));
    writeBytes("c:\\out\\song.wav\\kept.txt", "kept");
    export_.StopUndExport(core::stop_word::Normal);
    EXPECT_EQ(port_.messages, (std::vector<std::string>{doneNaming("c:\\out\\song.wav"), kFailed}));
    EXPECT_EQ(bytesOf("c:\\out\\song.wav\\kept.txt"), "kept");
    EXPECT_EQ(sys::listFolder("c:\\out\\*").size(), 1u) << "a part file is left beside the target";
    EXPECT_FALSE(port_.running);
}

// A failed export says why, where the system told: the disk was full, the folder went away;
// without a cause it says only that it stopped.
TEST_F(SongExportTest, AFailedExportNamesItsReason) {
    const sys::testing::SmallDisk disk(1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "a small disk of its own needs the right to mount";
    ASSERT_TRUE(sys::mapDrive('x', disk.folder()));
    struct Case {
        const char* what;
        const char* target;
        bool fullDisk, folderGone;
        std::string message;
    } cases[] = {
        {"the disk filled up", "x:\\song.wav", true, false, "<37>\r\n<45>|38|48"},
        {"the folder was removed", "c:\\out\\sub\\song.wav", false, true, "<37>\r\n<42>|38|48"},
        {"no cause known", "c:\\out\\sub\\song.wav", false, false, kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys::createFolderTree("c:\\out\\sub\\");
        port_.stageError = 5;
        port_.fullDisk = c.fullDisk ? &disk : nullptr;
        exportTo(c.target);
        if (c.folderGone) {
            sys::deleteFile(export_.ExportDatei);
            ASSERT_TRUE(sys::removeFolder("c:\\out\\sub\\"));
        }
        port_.messages.clear();
        export_.StopUndExport(core::stop_word::Normal);
        EXPECT_EQ(port_.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(sys::fileExists(c.target));
    }
    sys::unmapDrive('x');
}

// Exported files get the user's normal mode (the umask), never owner-only.
TEST_F(SongExportTest, ExportedFilesGetTheUsersNormalMode) {
    const mode_t before = umask(022);
    exportTo("c:\\out\\mode.wav");
    export_.StopUndExport(core::stop_word::Normal);
    port_.rate = 128;
    exportTo("c:\\out\\mode.mb3");
    export_.StopUndExport(core::stop_word::Normal);
    umask(before);
    for (const char* f : {"c:\\out\\mode.wav", "c:\\out\\mode.mp3"}) {
        struct stat st {};
        ASSERT_EQ(stat(sys::toNative(f).value_or("").c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0644u) << f;
    }
}

TEST_F(SongExportTest, Mp3ExportWritesItsWavInTheTempFolderAndLeavesTheUsersWavAlone) {
    writeBytes("c:\\out\\Song.wav", "the user's own wav");
    port_.rate = 128;
    exportTo("c:\\out\\Song.MB3");
    const std::string temp = export_.ExportDatei;
    EXPECT_TRUE(kit::equalText(sys::folderOf(temp), sys::tempFolder())) << temp;
    EXPECT_EQ(export_.mp3Target, "c:\\out\\Song.mp3");
    export_.StopUndExport(core::stop_word::Normal);
    EXPECT_EQ(bytesOf("c:\\out\\Song.wav"), "the user's own wav");
    EXPECT_TRUE(port_.calledStarting("MP3Encode(" + temp + ","));
    EXPECT_EQ(port_.encodedWav, std::string(44, 'h'));
    EXPECT_EQ(bytesOf("c:\\out\\Song.mp3"), "mp3:" + std::string(44, 'h'));
    EXPECT_FALSE(sys::fileExists(temp));
    EXPECT_EQ(port_.messages.back(), doneNaming("c:\\out\\Song.mp3"));
    EXPECT_EQ(sys::listFolder("c:\\out\\*").size(), 2u) << "no part file is left beside the target";
}

TEST_F(SongExportTest, FailedOrStoppedMp3ExportsKeepAnOlderMp3AndReportFailure) {
    struct Case {
        bool encodeOk, reachEnd;
        int32_t stageError;
        bool encodes;
    };
    for (const Case c : {Case{false, true, 0, true}, Case{true, false, 0, false}, Case{true, true, 5, false}}) {
        writeBytes("c:\\out\\Song.mp3", "older mp3");
        port_.rate = 128;
        port_.encodeOk = c.encodeOk;
        port_.stageError = c.stageError;
        port_.log.clearAll();
        exportTo("c:\\out\\Song.MB3", c.reachEnd);
        const std::string temp = export_.ExportDatei;
        export_.StopUndExport(core::stop_word::Normal);
        EXPECT_EQ(port_.calledStarting("MP3Encode"), c.encodes);
        EXPECT_EQ(bytesOf("c:\\out\\Song.mp3"), "older mp3");
        EXPECT_FALSE(sys::fileExists(temp));
        EXPECT_EQ(port_.messages.back(), kFailed);
        EXPECT_EQ(sys::listFolder("c:\\out\\*").size(), 1u);
    }
}

// While the song plays into the file, each pass of the main loop shows the part written in
// the progress window, which is titled by the export's type and closes at the stop.
TEST_F(SongExportTest, TheProgressWindowShowsThePartWrittenWhileTheSongPlays) {
    const struct {
        int32_t rate;
        const char* name;
        const char* title;
    } cases[] = {{0, "c:\\out\\p.wav", "Export Wav..."}, {128, "c:\\out\\p.mb3", "Export Mp3..."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        port_.log.clearAll();
        port_.progress.clear();
        port_.rate = c.rate;
        port_.bytesDone = 0;
        exportTo(c.name, false);
        EXPECT_TRUE(port_.called(std::string("progressStart(") + c.title + ")"));
        EXPECT_LT(port_.at(std::string("progressStart(") + c.title + ")"), port_.at("PlayInit(Normal)"));
        EXPECT_TRUE(port_.progressShown);
        port_.bytesDone = export_.ExportLaenge / 4;
        export_.progressPass();
        port_.bytesDone = export_.ExportLaenge;
        export_.progressPass();
        EXPECT_EQ(port_.progress, (std::vector<double>{0, 0.25, 1}));
        EXPECT_FALSE(port_.called("AllStop(Normal)"));
        port_.songEnd = true;
        export_.StopUndExport(core::stop_word::Normal);
        EXPECT_FALSE(port_.progressShown) << "the window stays after the export";
        // After the export a pass moves nothing.
        export_.progressPass();
        EXPECT_EQ(port_.progress.size(), 3u);
    }
}

// Cancel in the progress window stops the export: the older file stays, no part file is
// left, and no failure is reported for what the user asked for.
TEST_F(SongExportTest, CancelStopsTheExportAndKeepsTheOlderFile) {
    const struct {
        int32_t rate;
        const char* name;
        const char* target;
    } cases[] = {{0, "c:\\out\\kept.wav", "c:\\out\\kept.wav"}, {128, "c:\\out\\kept.mb3", "c:\\out\\kept.mp3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        for (const sys::DirEntry& f : sys::listFolder("c:\\out\\*")) sys::deleteFile("c:\\out\\" + f.name);
        writeBytes(c.target, "the older file");
        port_.rate = c.rate;
        port_.log.clearAll();
        port_.cancelPressed = false;
        exportTo(c.name, false);
        port_.messages.clear();  // Yes to the replace question
        const std::string part = export_.ExportDatei;
        export_.progressPass();
        port_.cancelPressed = true;
        export_.progressPass();
        ASSERT_TRUE(port_.called("AllStop(Normal)")) << "Cancel did not stop the export";
        // The program's stop ends in the export's stop; the song's end may come in that pass.
        port_.songEnd = true;
        export_.StopUndExport(core::stop_word::Normal);
        EXPECT_EQ(bytesOf(c.target), "the older file");
        EXPECT_FALSE(sys::fileExists(part));
        EXPECT_EQ(sys::listFolder("c:\\out\\*").size(), 1u) << "a part file is left beside the target";
        EXPECT_FALSE(port_.calledStarting("MP3Encode"));
        EXPECT_TRUE(port_.messages.empty()) << port_.messages.front();
        EXPECT_FALSE(port_.running);
        EXPECT_FALSE(port_.progressShown);
    }
}

// Cancel in the MP3 window leaves the older MP3 and reports no failure.
TEST_F(SongExportTest, CancelWhileEncodingKeepsTheOlderMp3) {
    writeBytes("c:\\out\\Song.mp3", "older mp3");
    port_.rate = 128;
    exportTo("c:\\out\\Song.MB3");
    port_.messages.clear();
    port_.encodeOk = false;
    port_.cancelPressed = true;  // pressed in the encoding window
    export_.StopUndExport(core::stop_word::Normal);
    EXPECT_TRUE(port_.calledStarting("MP3Encode"));
    EXPECT_EQ(bytesOf("c:\\out\\Song.mp3"), "older mp3");
    EXPECT_EQ(sys::listFolder("c:\\out\\*").size(), 1u);
    EXPECT_TRUE(port_.messages.empty());
}

TEST_F(SongExportTest, FailingOutputStageStartsNothing) {
    port_.stageStarts = false;
    exportTo("c:\\out\\song.wav");
    EXPECT_FALSE(port_.called("PlayInit(Normal)"));
    EXPECT_FALSE(port_.running);
    EXPECT_EQ(port_.messages.back(), kFailed);
}

class AviExportTest : public SongExportTest {
  protected:
    void startAvi() {
        place(0, 0, 2);
        ctx_.currentMixFile = "c:\\mix\\demo.mix";
        writeBytes("c:\\out\\clip.avi", "an older video");
        ASSERT_TRUE(export_.startAviExport(AviRequest{"c:\\out\\clip.avi", 320, 240, 25}, [] {}));
        wav_ = export_.ExportDatei;
        EXPECT_TRUE(kit::equalText(sys::folderOf(wav_), sys::tempFolder()));
    }
    std::string wav_;
};

TEST_F(AviExportTest, FinishBuildsTheVideoFromTheExportedSound) {
    startAvi();
    port_.songEnd = true;
    port_.aviBytes = std::string(11, 'v');
    port_.statuses = {0, 500, 1000};
    export_.StopUndExport(core::stop_word::Normal);
    const std::vector<std::string> expect{"SetSongInfo(c:\\anim\\demo)", "SetSoundPointer(4096,512)",
                                          "SetSongInfo(c:\\anim\\demo)", "WerkzeugBefehl(Animator init)",
                                          "progressStart(Export Avi...)"};
    auto next = port_.calls().begin();
    for (const std::string& c : expect) {
        next = std::find(next, port_.calls().end(), c);
        ASSERT_NE(next, port_.calls().end()) << c << " missing or out of order";
        ++next;
    }
    EXPECT_TRUE(port_.calledStarting("StartWavExport(c:\\out\\.clip.avi.")) << "the video is built in a part file";
    EXPECT_TRUE(port_.calledStarting("StartWavExport")) << "no video was started";
    // The sound's 0, then the video's 0, 0 and half.
    EXPECT_EQ(port_.progress, (std::vector<double>{0, 0, 0, 0.5}));
    EXPECT_FALSE(port_.progressShown);
    EXPECT_LT(port_.at("CancelExport"), port_.at("WerkzeugBefehl(Animator off)"));
    EXPECT_FALSE(port_.called("WerkzeugBefehl(Animator on)")) << "no visualiser page to draw on";
    EXPECT_FALSE(sys::fileExists(wav_));
    EXPECT_EQ(bytesOf("c:\\out\\clip.avi"), std::string(11, 'v'));
    EXPECT_TRUE(port_.called("AllStop(Normal)"));
    EXPECT_EQ(port_.messages.back(), doneNaming("c:\\out\\clip.avi"));
}

TEST_F(AviExportTest, OnTheVisualiserPageTheAnimationStartsAgainAfterTheVideo) {
    port_.visualiserPage = true;
    startAvi();
    port_.songEnd = true;
    port_.aviBytes = std::string(11, 'v');
    port_.statuses = {1000};
    export_.StopUndExport(core::stop_word::Normal);
    EXPECT_LT(port_.at("WerkzeugBefehl(Animator off)"), port_.at("WerkzeugBefehl(Animator on)"));
}

// An empty, failed or stopped video leaves the older video as it was and no part file.
TEST_F(AviExportTest, EmptyFailedOrStoppedVideosReportFailureAndKeepTheOlderVideo) {
    struct Case {
        std::string bytes;
        std::deque<int32_t> statuses;
        int32_t result;
        bool reachEnd;
    };
    const std::vector<Case> cases{{std::string(10, 'v'), {1000}, 0, true},
                                  {std::string(50, 'v'), {200, -3}, 0, true},
                                  {std::string(50, 'v'), {1000}, -1, true},
                                  {std::string(50, 'v'), {1000}, 0, false}};
    for (const Case& c : cases) {
        port_.messages.clear();
        port_.log.clearAll();
        startAvi();
        port_.songEnd = c.reachEnd;
        port_.aviBytes = c.bytes;
        port_.statuses = c.statuses;
        port_.exportResult = c.result;
        export_.StopUndExport(core::stop_word::Normal);
        EXPECT_EQ(port_.calledStarting("StartWavExport"), c.reachEnd);
        EXPECT_FALSE(sys::fileExists(wav_)) << "the sound of a stopped AVI export is not left behind";
        EXPECT_EQ(bytesOf("c:\\out\\clip.avi"), "an older video") << c.bytes.size();
        EXPECT_EQ(sys::listFolder("c:\\out\\*").size(), 1u) << "a part file is left beside the video";
        ASSERT_FALSE(port_.messages.empty());
        EXPECT_EQ(port_.messages.back(), kFailed) << c.bytes.size() << " " << c.result;
    }
}

// Cancel while the video is written: its writer still holds the part file and the sound open
// when it is told to stop, so both go once it has ended; the older video stays.
TEST_F(AviExportTest, CancelDuringTheVideoLeavesNoPartFileAndNoSound) {
    startAvi();
    port_.songEnd = true;
    port_.aviBytes = "half a video";
    port_.writerHoldsFiles = true;
    export_.StopUndExport(core::stop_word::Normal);
    EXPECT_TRUE(port_.cancelAsked);
    EXPECT_EQ(port_.heldAvi, 0) << "the writer was not waited for";
    EXPECT_FALSE(sys::fileExists(wav_)) << "the sound is left in the temp folder";
    EXPECT_EQ(sys::listFolder("c:\\out\\*").size(), 1u) << "a part file is left beside the video";
    EXPECT_EQ(bytesOf("c:\\out\\clip.avi"), "an older video");
    EXPECT_TRUE(port_.messages.empty()) << "a cancel is no failure";
}

TEST_F(SongExportTest, StopWarnsOnceForADryStreamAndGuardsAgainstReentry) {
    port_.stopStatus = 8;
    export_.StopUndExport(core::stop_word::Normal);
    export_.StopUndExport(core::stop_word::Normal);
    EXPECT_EQ(std::count(port_.messages.begin(), port_.messages.end(), "<35>|36|48"), 1);

    // Re-entered from inside the stop (the pumped loop): returns at once.
    class Reentering : public ScriptedExport {
      public:
        SongExport* outer = nullptr;
        int32_t stopCore() override {
            outer->StopUndExport(core::stop_word::Normal);
            return ScriptedExport::stopCore();
        }
    } inner;
    inner.setCallLog(&inner.log);
    SongExport e(ctx_, inner);
    inner.outer = &e;
    e.StopUndExport(core::stop_word::Normal);
    EXPECT_EQ(std::count(inner.calls().begin(), inner.calls().end(), "stopCore"), 1);
    EXPECT_FALSE(e.StopLaeuft);
}

TEST_F(SongExportTest, StopButtonIsNotDrawnOnThePadPageAndTasteSkipsTheLastRedraw) {
    port_.pad = true;
    ctx_.currentMixFile = "c:\\mix\\demo.mix";
    export_.StopUndExport(core::stop_word::Normal);
    EXPECT_FALSE(port_.calledStarting("stopButton"));
    EXPECT_TRUE(port_.called("Mix(DEMO.MIX)"));
    port_.pad = false;
    port_.log.clearAll();
    export_.StopUndExport(core::stop_word::Key);
    EXPECT_EQ(port_.calls().front(), "clearPassCounters");
    EXPECT_TRUE(port_.called("stopButton(2)"));
    EXPECT_FALSE(port_.called("stopButton(0)"));
    port_.log.clearAll();
    export_.StopUndExport(core::stop_word::Normal);
    EXPECT_TRUE(port_.called("stopButton(0)"));
}

}  // namespace
}  // namespace yx::song::ui
