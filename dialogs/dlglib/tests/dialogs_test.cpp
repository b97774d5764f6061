#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/dlglib/dlglib.h"
#include "dialogs/dlglib/tests/mix_fixtures.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/sys/file_calls.h"
#include "platform/sys/log.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::dlglib {
namespace {

namespace fd = filedialog;
using fd::Step;

// Holds each path passed to the play callback, in call order. recordPlay is a plain function with
// no captures, so the list lives at namespace scope and SetUp empties it for every test.
std::vector<std::string> played;
void recordPlay(const char* path) { played.emplace_back(path); }

class Dialogs : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        // State is reset before the script is installed, so nothing left open or set by an earlier
        // test shows up in this one.
        resetState();
        played.clear();
        // From here on, every dialog the library opens runs the steps queued on script rather than
        // showing a window.
        fd::setBackend(script);
        // Template texts carry ##NAME## placeholders that the dialogs fill in. For example,
        // DLG_SE_DISKDISPLAY with 3072 free megabytes reads "3072 MB" in the export test.
        const std::pair<const char*, const char*> keys[] = {
            {"DLG_LM_CAPTION", "Load mix"},
            {"DLG_SM_CAPTION", "Save mix"},
            {"DLG_LI_CAPTION", "Import samples"},
            {"DLG_SE_CAPTION", "Export"},
            {"DLG_LM_FILEFILTER", "Mixes (*.mix)|*.mix"},
            {"DLG_SM_FILEFILTER", "Mixes (*.mix)|*.mix"},
            {"DLG_LI_FILEFILTER", "All|*.kit;*.wav;*.WAV|Kits|*.kit|Texts|*.txt"},
            {"DLG_SE_FILEFILTER", "Wave file (*.wav)|*.wav"},
            {"DLG_XM_EDITTITEL", "Song title"},
            {"DLG_XM_EDITCOMPOSER", "Composer"},
            {"DLG_SM_MIXSAVEPLUS", "Save my samples"},
            {"DLG_LM_LISTHEADER", "Tempo: ##NUM_BPM## BPM, play time ##NUM_HOURS##:##NUM_MINUTES##:##NUM_SECONDS##"},
            {"DLG_LM_LISTFOOTER", "Made on ##TXT_MACHINE##"},
            {"DLG_LM_LISTNORMINS", "Normal: ##NUM_NORMAL_INS##"},
            {"DLG_LM_LISTSKINS", "##TXT_SK_INS##: ##NUM_SK_INS##"},
            {"DLG_LM_LISTIMPINS", "Imported: ##NUM_IMPORT_INS##"},
            {"DLG_SE_DISKDISPLAY", "##NUM_DISKSPACE## MB"},
            {"DLG_SE_FILEDISPLAY", "##NUM_FILESPACE## MB"},
        };
        for (auto [k, v] : keys) DLG_SetKey(k, v);
    }
    // Both hooks are cleared because the free-space lambda in the export test captures that test's
    // locals by reference, and a later call through it would reach destroyed objects.
    void TearDown() override {
        fd::setBackend(nullptr);
        setFreeSpaceQuery(nullptr);
        resetState();
    }
    // Only the actions of the most recent run are searched, so a check never matches an action
    // from an earlier dialog in the same test.
    const std::vector<std::string>& actions() const { return script->last().actions; }
    bool did(const std::string& action) const {
        return std::find(actions().begin(), actions().end(), action) != actions().end();
    }
    // The buffer is kResultSize long, which is the size DLG_GetResult writes into. A cancelled
    // dialog reads back as an empty string.
    static std::string result() {
        char out[kResultSize];
        DLG_GetResult(out);
        return out;
    }
    // The 256-byte buffer leaves room for the 255 characters the composer field keeps plus the
    // terminator.
    static std::string songName() {
        char out[256];
        GetMixSongName(out);
        return out;
    }
    static std::string composerName() {
        char out[256];
        GetMixComposerName(out);
        return out;
    }

    // Each test gets its own script. Its runs() list grows with every dialog opened, and last() is
    // the newest run.
    std::shared_ptr<fd::ScriptedFileDialog> script = std::make_shared<fd::ScriptedFileDialog>();
};

// The save dialog fills the composer field with the user name cut to 255 characters. It joins the
// folder, the typed name and the "mix" extension, asks before overwriting, and sets OpenDialogKind
// back to 0 once it closes.
TEST_F(Dialogs, MixSaveShowsTheUserAsComposerAndReturnsTheChosenPath) {
    root_.writeNative("mix/old.mix", "x");
    std::string shown;
    script->expect({Step::changeFolder("c:\\mix\\"), Step::look([&](fd::Dialog& d) { shown = d.text(kComposer); }),
                    Step::type("Song"), Step::ok()});
    ASSERT_NE(DoMixSaveDlg(0), nullptr);
    EXPECT_EQ(result(), "c:\\mix\\Song.mix");
    EXPECT_FALSE(sys::userName().empty());
    EXPECT_EQ(shown, sys::userName().substr(0, 255));
    EXPECT_EQ(composerName(), shown);
    EXPECT_EQ(script->last().request.title, "Save mix");
    EXPECT_EQ(script->last().request.defaultExtension, "mix");
    EXPECT_TRUE(script->last().request.options & fd::kPromptOverwrite);
    EXPECT_EQ(state().OpenDialogKind, 0);
}

// Cancelling keeps "Old" as the song name even though the title field was edited. With no song
// name, the title field shows the key text, and OK stores that text as the song name.
TEST_F(Dialogs, MixSaveKeepsNamesOnCancelAndShowsTheKeyTextWithoutASongName) {
    SetMixSongName("Old");
    script->expect({Step::look([](fd::Dialog& d) { d.setText(kTitle, "New"); }), Step::cancel()});
    EXPECT_EQ(DoMixSaveDlg(0), nullptr);
    EXPECT_EQ(songName(), "Old");
    EXPECT_EQ(result(), "");
    SetMixSongName("");
    std::string title;
    script->expect({Step::look([&](fd::Dialog& d) { title = d.text(kTitle); }), Step::type("a"), Step::ok()});
    ASSERT_NE(DoMixSaveDlg(0), nullptr);
    EXPECT_EQ(title, "Song title");
    EXPECT_EQ(songName(), "Song title");
}

// Control 1026 starts checked when the flag is 1. Each click flips the flag: one click takes 1 to
// 0, and three clicks take 0 to 1.
TEST_F(Dialogs, MixSaveCheckBoxTogglesTheSavePlusFlag) {
    SetSavePlusSave(1);
    script->expect({Step::click(kSavePlus), Step::cancel()});
    DoMixSaveDlg(0);
    EXPECT_TRUE(did("check 1026 1"));
    EXPECT_EQ(GetSavePlusSave(), 0);
    script->expect({Step::click(kSavePlus), Step::click(kSavePlus), Step::click(kSavePlus), Step::cancel()});
    DoMixSaveDlg(0);
    EXPECT_EQ(GetSavePlusSave(), 1);
}

// The field column starts 6 pixels right of the file name box. Fields end 15 pixels before the
// placeholder's right edge, and the check box ends 14 before it. Field heights match the box.
TEST_F(Dialogs, PanelAlignsWithTheFileNameBoxOnlyWhenItHasTheFocus) {
    gui::Rect box, holder, title, composer, check, titleCaption, composerCaption;
    script->expect({Step::look([&](fd::Dialog& d) {
        box = *d.controlRect(fd::kIdFileNameBox);
        holder = *d.controlRect(fd::kIdPlaceholder);
        title = *d.controlRect(kTitle);
        composer = *d.controlRect(kComposer);
        check = *d.controlRect(kSavePlus);
        titleCaption = *d.controlRect(kTitleCaption);
        composerCaption = *d.controlRect(kComposerCaption);
    })});
    DoMixSaveDlg(0);
    // For example, a box whose left edge is at 100 gives a column at 106, and the captions then
    // end at 102.
    const int32_t column = box.left + 6;
    EXPECT_EQ(title.left, column);
    EXPECT_EQ(title.width(), holder.right - column - 15);
    EXPECT_EQ(title.height(), box.height());
    EXPECT_EQ(composer.left, column);
    EXPECT_EQ(composer.width(), holder.right - column - 15);
    EXPECT_EQ(check.width(), holder.right - column - 14);
    EXPECT_EQ(check.height(), box.height());
    // Each caption ends a little before its field begins, so the right-aligned title caption
    // shows beside its field instead of under it.
    EXPECT_EQ(titleCaption.right, column - 4);
    EXPECT_EQ(composerCaption.right, column - 4);
    EXPECT_LT(titleCaption.left, column);
    // Counts "move" actions in the last run's log. A run lays out five controls: two fields, two
    // captions and the check box.
    const auto moves = [this] {
        return std::count_if(actions().begin(), actions().end(), [](const std::string& a) { return a.rfind("move ", 0) == 0; });
    };
    const long atStart = moves();
    EXPECT_EQ(atStart, 5);
    // With the file list focused when init completes, the panel is not moved again. A plain
    // initDone, with no focus change, moves all five once more.
    script->expect({Step::focus(fd::FocusRole::FileList), Step::initDone()});
    DoMixSaveDlg(0);
    EXPECT_EQ(moves(), atStart);
    script->expect({Step::initDone()});
    DoMixSaveDlg(0);
    EXPECT_EQ(moves(), 2 * atStart);
}

// The expected statistics are the header, footer, normal, per-kit, blank and imported lines, each
// followed by \r\n, with each kit's line carrying that kit's name.
TEST_F(Dialogs, MixLoadShowsTheStatisticsOfTheSelectedFile) {
    std::vector<uint8_t> old = testing::firstGeneration(2566, {{0, 1000}, {8, 1001}, {16, 2100}, {24, 3050}, {32, 3150}},
                                                        false, "Studio", {{3000, 3100, "Drums"}, {3100, 3200, "Bass"}});
    root_.writeNative("mix/old.mix", std::string(old.begin(), old.end()));
    testing::SecondGeneration second;
    std::vector<uint8_t> nb = second.bytes();
    root_.writeNative("mix/second.mix", std::string(nb.begin(), nb.end()));
    std::vector<uint8_t> current = testing::firstGeneration(9585, {{0, 1000}}, false);
    current[11234] = 0x71;
    root_.writeNative("mix/current.mix", std::string(current.begin(), current.end()));
    std::string stats;
    bool enabled = false;
    script->expect({Step::changeFolder("c:\\mix\\"), Step::select({"old.mix"}), Step::look([&](fd::Dialog& d) {
                        stats = d.text(kStats);
                        enabled = d.isEnabled(kStats);
                    }),
                    Step::ok()});
    ASSERT_NE(DoMixLoadDlg(0), nullptr);
    EXPECT_EQ(stats,
              "Tempo: 140 BPM, play time 00:00:10\r\nMade on Studio\r\nNormal: 2\r\nDrums: 1\r\nBass: 1\r\n\r\n"
              "Imported: 1\r\n\r\n");
    EXPECT_TRUE(enabled);
    EXPECT_EQ(result(), "c:\\mix\\old.mix");
    EXPECT_EQ(script->last().request.title, "Load mix");

    script->expect({Step::changeFolder("c:\\mix\\"), Step::select({"current.mix"}), Step::cancel()});
    EXPECT_EQ(DoMixLoadDlg(0), nullptr);
    // Selecting current.mix sets controls 1027 and 1028 to spaces and disables 1038, so none of
    // old.mix's figures stay on screen.
    EXPECT_TRUE(did("setText 1027   "));
    EXPECT_TRUE(did("setText 1028   "));
    EXPECT_TRUE(did("enable 1038 0"));

    // Selecting a mix updates the song and composer names even when the dialog is then cancelled.
    script->expect({Step::changeFolder("c:\\mix\\"), Step::select({"second.mix"}), Step::cancel()});
    DoMixLoadDlg(0);
    EXPECT_EQ(songName(), "Tune");
    EXPECT_EQ(composerName(), "Ann");
}

// A second argument of 1 disables control 1023 and turns off multi-select. With 0, several files
// can be chosen.
TEST_F(Dialogs, WaveImportPlaysSelectionsAndTheFirstOfSeveralNames) {
    for (const char* n : {"wav/a.wav", "wav/b.wav", "wav/c.wav"}) root_.writeNative(n, "x");
    VB_CallBack(&recordPlay);
    script->expect({Step::look([](fd::Dialog&) {})});
    DoWaveImportDlg(0, 1);
    EXPECT_TRUE(did("enable 1023 0"));
    EXPECT_FALSE(script->last().request.options & fd::kMultiSelect);

    // With auto-play on, each selection plays at once and focus goes back to the list, which
    // accounts for the two "focus list" actions.
    SetLoadAutoPlay(1);
    script->expect({Step::changeFolder("c:\\wav\\"), Step::select({"a.wav"}), Step::select({"b.wav"}), Step::cancel()});
    DoWaveImportDlg(0, 0);
    EXPECT_TRUE(did("check 1025 1"));
    EXPECT_TRUE(script->last().request.options & fd::kMultiSelect);
    EXPECT_EQ(played, (std::vector<std::string>{"c:\\wav\\a.wav", "c:\\wav\\b.wav"}));
    EXPECT_EQ(std::count(actions().begin(), actions().end(), "focus list"), 2);

    played.clear();
    // Clicking kAutoPlay first turns auto-play off, so only the Play clicks can play. For three
    // quoted names, Play plays only b.wav, the first. A missing file and an empty name play
    // nothing.
    script->expect({Step::click(kAutoPlay), Step::changeFolder("c:\\wav\\"), Step::type("\"b.wav\" \"a.wav\" \"c.wav\""),
                    Step::click(kPlay), Step::type("missing.wav"), Step::click(kPlay), Step::type(""), Step::click(kPlay),
                    Step::cancel()});
    DoWaveImportDlg(0, 0);
    EXPECT_EQ(GetLoadAutoPlay(), 0);
    EXPECT_EQ(played, (std::vector<std::string>{"c:\\wav\\b.wav"}));
}

// The first filter's patterns list x.kit and y.wav. The hidden .h.wav, the folder d.wav and
// note.doc are left out, and y.wav is not listed a second time for *.WAV.
TEST_F(Dialogs, WaveImportAllReturnsTheShownFolderFilesOfTheCurrentPattern) {
    for (const char* n : {"imp/x.kit", "imp/y.wav", "imp/.h.wav", "imp/d.wav/inner.wav", "imp/note.doc"}) root_.writeNative(n, "x");
    script->expect({Step::changeFolder("c:\\imp\\"), Step::click(kImportAll), Step::cancel()});
    ASSERT_NE(DoWaveImportDlg(0, 0), nullptr);
    EXPECT_EQ(result(), "c:\\imp\\\"x.kit\"y.wav");
    // Import-all ends the dialog with a result, and the run counts as cancelled, so the queued
    // cancel step may never be reached.
    EXPECT_TRUE(did("end cancel") || script->last().result.outcome == fd::Outcome::Cancelled);

    // With the second filter, import-all returns x.kit and closes the dialog without any cancel
    // step.
    script->expect({Step::changeFolder("c:\\imp\\"), Step::changeFilter(2), Step::click(kImportAll)});
    ASSERT_NE(DoWaveImportDlg(0, 0), nullptr);
    EXPECT_EQ(result(), "c:\\imp\\\"x.kit");

    bool stillOpen = false;
    // The third filter matches no file, so import-all leaves the dialog open, the later look still
    // runs, and the cancel gives no result.
    script->expect({Step::changeFolder("c:\\imp\\"), Step::changeFilter(3), Step::click(kImportAll),
                    Step::look([&](fd::Dialog&) { stillOpen = true; }), Step::cancel()});
    EXPECT_EQ(DoWaveImportDlg(0, 0), nullptr);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result(), "");
}

TEST_F(Dialogs, ImportAllStopsBeforeTheResultOverflows) {
    for (int i = 0; i < 5; ++i) root_.writeNative("many/n" + std::to_string(i) + ".wav", "x");
    // "c:\many\"" is 9 bytes; each name adds 6 and a separator.
    EXPECT_EQ(importAllText("c:\\many\\", "*.wav", 9 + 6 + 1 + 6), "c:\\many\\\"n0.wav\"n1.wav");
    // A limit of 10 leaves room only for the folder and one separator, so not even one name fits
    // and nothing is returned.
    EXPECT_EQ(importAllText("c:\\many\\", "*.wav", 10), std::nullopt);
}

TEST_F(Dialogs, ImportAllListsEachPatternInTurnAndEveryNameOnce) {
    for (const char* n : {"imp2/b.wav", "imp2/a.WAV", "imp2/A.wav", "imp2/k.kit", "imp2/.h.kit", "imp2/sub/z.wav"})
        root_.writeNative(n, "x");
    const struct {
        const char* patterns;
        const char* names;
    } cases[] = {
        {"*.wav;*.kit", "\"A.wav\"b.wav\"k.kit"},  // names alike but for case: the first only
        {"*.kit;*.wav", "\"k.kit\"A.wav\"b.wav"},
        {"*.wav;B*;*.WAV", "\"A.wav\"b.wav"},       // a name found again is not listed again
        {";*.kit;", "\"k.kit"},
        {"sub\\*.wav;*.kit", "\"z.wav\"k.kit"},    // a pattern with a subfolder lists that one
        {"*.doc", nullptr},
    };
    // A limit of 1000 is large enough that only matching and order are tested here. A case with no
    // names expects nullopt.
    for (const auto& c : cases) {
        const auto text = importAllText("c:\\imp2\\", c.patterns, 1000);
        if (!c.names) {
            EXPECT_EQ(text, std::nullopt) << c.patterns;
            continue;
        }
        EXPECT_EQ(text, std::string("c:\\imp2\\") + c.names) << c.patterns;
    }
}

TEST_F(Dialogs, WaveExportShowsFreeSpaceAndSizeAndAppendsTheWavExtension) {
    root_.writeNative("out/keep.txt", "x");
    std::vector<std::string> asked;
    bool fail = false;
    // The query records which root it was asked about. It reports 3 << 30 bytes, which the dialog
    // shows as 3072 MB, or it fails when fail is set.
    setFreeSpaceQuery([&](std::string_view root) -> std::optional<uint64_t> {
        asked.emplace_back(root);
        if (fail) return std::nullopt;
        return uint64_t(3) << 30;
    });
    SetWaveExportSize(42);
    std::string disk, size;
    script->expect({Step::changeFolder("c:\\out\\"), Step::look([&](fd::Dialog& d) {
                        disk = d.text(kDiskSpace);
                        size = d.text(kFileSpace);
                    }),
                    Step::type("song"), Step::ok()});
    ASSERT_NE(DoWaveExportDlg(0), nullptr);
    EXPECT_EQ(disk, "3072 MB");
    EXPECT_EQ(size, "42 MB");
    // Free space is asked for the drive root of the chosen folder, not the folder itself.
    EXPECT_EQ(asked.back(), "c:\\");
    EXPECT_EQ(result(), "c:\\out\\song.wav");
    EXPECT_EQ(script->last().request.defaultExtension, "wav");

    // A failed query is shown as 0 MB rather than leaving the field unset.
    fail = true;
    script->expect({Step::look([&](fd::Dialog& d) { disk = d.text(kDiskSpace); })});
    DoWaveExportDlg(0);
    EXPECT_EQ(disk, "0 MB");
}

// The export's file types as the host offers them with the MP3 libraries present.
constexpr const char* kExportTypesWithMp3 =
    "Wave file (*.wav)|*.wav|MP3 HighQuality 256kbit/s|*.ma3|MP3 Normal-Quality 128kbit/s|*.mb3|"
    "MP3 Half-Quality 64kbit/s|*.mc3|MP3 Low-Quality 32kbit/s|*.md3";

// The chosen type decides the extension the dialog returns: a name without one gets the
// type's, a name carrying another type's, a mix's or an MP3's gets the type's in its place,
// and any other dotted name keeps its dot and gains the type's. The dialog asks no replace
// question of its own: the host asks about the file the export really writes.
TEST_F(Dialogs, WaveExportReturnsTheChosenTypesExtension) {
    DLG_SetKey("DLG_SE_FILEFILTER", kExportTypesWithMp3);
    // MyNight.wav already exists, so an empty prompts list in every case shows the dialog never
    // asked about replacing it.
    root_.writeNative("out/MyNight.wav", "old");
    struct Case {
        int type;
        const char* typed;
        const char* returned;
    } cases[] = {
        {1, "MyNight", "c:\\out\\MyNight.wav"},
        {1, "MyNight.mix", "c:\\out\\MyNight.wav"},
        {1, "MyNight.WAV", "c:\\out\\MyNight.wav"},
        {3, "MyNight.mix", "c:\\out\\MyNight.mb3"},
        {3, "MyNight.wav", "c:\\out\\MyNight.mb3"},
        {3, "MyNight.mp3", "c:\\out\\MyNight.mb3"},
        {2, "MyNight", "c:\\out\\MyNight.ma3"},
        {5, "Take.1", "c:\\out\\Take.1.md3"},
        {1, "Take.1", "c:\\out\\Take.1.wav"},
    };
    for (const Case& c : cases) {
        script->expect({Step::changeFolder("c:\\out\\"), Step::changeFilter(c.type), Step::type(c.typed), Step::ok()});
        ASSERT_NE(DoWaveExportDlg(0), nullptr) << c.typed;
        EXPECT_EQ(result(), c.returned) << c.typed << " as type " << c.type;
        EXPECT_TRUE(script->last().prompts.empty()) << c.typed;
    }
}

// The size the export will take follows the chosen type: the WAV size, and an MP3
// quality's share of it.
TEST_F(Dialogs, WaveExportSizeFollowsTheChosenType) {
    DLG_SetKey("DLG_SE_FILEFILTER", kExportTypesWithMp3);
    SetWaveExportSize(100);
    std::vector<std::string> sizes;
    auto look = [&] { return Step::look([&](fd::Dialog& d) { sizes.push_back(d.text(kFileSpace)); }); };
    script->expect({look(), Step::changeFilter(2), look(), Step::changeFilter(3), look(), Step::changeFilter(5), look(),
                    Step::changeFilter(1), look(), Step::cancel()});
    DoWaveExportDlg(0);
    // Going back to the WAV type shows 100 MB again, so each shown size is worked out from the
    // stored WAV size and not from the size shown before.
    EXPECT_EQ(sizes, (std::vector<std::string>{"100 MB", "19 MB", "10 MB", "3 MB", "100 MB"}));
}

// The name proposed follows the chosen type: the user reads the file the export will write
// (".mp3" for each MP3 quality, ".wav" again for the WAV type).
TEST_F(Dialogs, WaveExportNameFollowsTheChosenType) {
    DLG_SetKey("DLG_SE_FILEFILTER", kExportTypesWithMp3);
    SetDlgDefaultFile("Night Drive.wav");
    std::vector<std::string> names;
    auto look = [&] { return Step::look([&](fd::Dialog& d) { names.push_back(d.fileNameText()); }); };
    script->expect({look(), Step::changeFilter(2), look(), Step::changeFilter(4), look(), Step::changeFilter(1), look(),
                    Step::changeFilter(3), look(), Step::changeFolder("c:\\out\\"), Step::ok()});
    root_.writeNative("out/keep.txt", "x");
    ASSERT_NE(DoWaveExportDlg(0), nullptr);
    // Every MP3 quality proposes ".mp3", while the returned path carries the chosen type's own
    // extension, here ".mb3".
    EXPECT_EQ(names, (std::vector<std::string>{"Night Drive.wav", "Night Drive.mp3", "Night Drive.mp3", "Night Drive.wav",
                                               "Night Drive.mp3"}));
    EXPECT_EQ(result(), "c:\\out\\Night Drive.mb3") << "the host reads the quality from the type";
}

TEST_F(Dialogs, FailedDialogIsLoggedAndShownPlainOnceMore) {
    sys::setDebugLog(true);
    root_.writeNative("mix/old.mix", "x");
    // The first run fails with NameTooLong. The dialog then runs a second time with the steps
    // queued next.
    script->expect({Step::fail(fd::Failure::NameTooLong)});
    script->expect({Step::changeFolder("c:\\mix\\"), Step::type("plain"), Step::ok()});
    ASSERT_NE(DoMixSaveDlg(0), nullptr);
    sys::setDebugLog(false);
    EXPECT_EQ(result(), "c:\\mix\\plain.mix");
    ASSERT_EQ(script->runs().size(), 2u);
    const fd::Request& plain = script->runs()[1].request;
    // The retry has no panel and only the three plain options, and it keeps the title.
    EXPECT_FALSE(plain.panel.has_value());
    EXPECT_EQ(plain.options, uint32_t(fd::kHideReadOnly | fd::kNoNetworkButton | fd::kPromptOverwrite));
    EXPECT_EQ(plain.title, "Save mix");
    // With the debug log on, the failure is written to log/vdebug.txt.
    EXPECT_NE(root_.readNative("log/vdebug.txt").find("error 102"), std::string::npos);

    // A later dialog opens with its full request and runs once, making three runs in all, so the
    // earlier failure does not carry over.
    script->expect({Step::cancel()});
    EXPECT_EQ(DoWaveImportDlg(0, 0), nullptr);
    EXPECT_EQ(script->runs().size(), 3u);
}

TEST_F(Dialogs, CloseExternalEndsTheOpenDialogAsCancelled) {
    int32_t closed = -1, kindInside = -1, kindAfter = -1;
    // DLG_CloseExternal runs while the dialog is open. It returns 1 and clears OpenDialogKind at
    // once, so the queued type and ok steps give no result.
    script->expect({Step::look([&](fd::Dialog&) {
                        kindInside = state().OpenDialogKind;
                        closed = DLG_CloseExternal();
                        kindAfter = state().OpenDialogKind;
                    }),
                    Step::type("x"), Step::ok()});
    EXPECT_EQ(DoWaveExportDlg(0), nullptr);
    EXPECT_EQ(kindInside, kWaveExport);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(kindAfter, 0);
    EXPECT_EQ(script->last().result.outcome, fd::Outcome::Cancelled);
    // With no dialog open there is nothing to close, and the call returns 0.
    EXPECT_EQ(DLG_CloseExternal(), 0);
}

TEST_F(Dialogs, ReadMixInfoOpensFilesByPath) {
    std::vector<uint8_t> b = testing::firstGeneration(2566, {});
    root_.writeNative("mix/grid.mix", std::string(b.begin(), b.end()));
    DLG_SetKey("DLG_RILOMACHINE", "Our machine");
    // For this first-generation file, the machine text comes from the DLG_RILOMACHINE key.
    EXPECT_EQ(ReadMixInfo("c:\\mix\\grid.mix").machine, "Our machine");
    // A missing file and an empty file both give a record that is not readable.
    EXPECT_FALSE(ReadMixInfo("c:\\mix\\none.mix").readable());
    root_.writeNative("mix/empty.mix", "");
    EXPECT_FALSE(ReadMixInfo("c:\\mix\\empty.mix").readable());

    // A file that keeps its size is read in one call and gives what its bytes give.
    testing::SecondGeneration g;
    g.kits = {{10, 20, "Drums"}};
    g.tracks[0] = {{3, 4, 15}, {1, -1, 30}};
    g.tracks[16] = {{0, 8, 40}};
    const std::vector<uint8_t> second = g.bytes();
    root_.writeNative("mix/second.mix", std::string(second.begin(), second.end()));
    // The counter is created after the file is written, so its tally covers only the file calls
    // ReadMixInfo makes.
    const sys::FileCallCounter counter;
    const MixInfoRecord r = ReadMixInfo("c:\\mix\\second.mix");
    EXPECT_EQ(counter.tally().reads, 1u);
    ASSERT_TRUE(r.readable());
    EXPECT_EQ(r.title, "Tune");
    EXPECT_EQ(r.kitCounts[0], 1);
    EXPECT_EQ(r.normalInstruments, 1);
    EXPECT_EQ(r.importedInstruments, 1);
}

}  // namespace
}  // namespace yx::dlglib
