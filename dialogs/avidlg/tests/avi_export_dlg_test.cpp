// The dialog control hosted as a program hosts it, its dialogs played by the scripted
// stand-in of the file dialog layer in a folder of test files.
#include "dialogs/avidlg/avi_export_dlg_ctrl.h"

#include <gtest/gtest.h>

#include <limits>

#include "dialogs/avidlg/dialog_templates.h"
#include "platform/com/component.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::dialogs {
namespace {

namespace fd = filedialog;
using fd::Step;

// Each test hosts a fresh control and writes a small folder of test files: a mix with a mixed-case
// name, two WAVs, a text file and a subfolder. Every file dialog then goes to a scripted backend,
// whose steps a test queues with expect before starting the dialog.
class AviExportDlg : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        // If the control cannot be hosted, the test stops here before any script or handler is set
        // up.
        ASSERT_TRUE(hosted.start(com::makeRef<AviExportDlgCtrl>()));
        for (const char* n : {"dlg/song.MiX", "dlg/a.wav", "dlg/B.WAV", "dlg/c.txt"}) root_.writeNative(n, "x");
        root_.writeNative("dlg/sub/x.wav", "x");
        script = std::make_shared<fd::ScriptedFileDialog>();
        // The backend is process-wide, so TearDown resets it to null for the next test.
        fd::setBackend(script);
        ctrl().setInitialDirectory("c:\\dlg\\");
        // Records each mix path the control reports. While answerMix is set, it replies at once
        // through SetLoadMixInfo, and the open mix load dialog shows that reply in its fields.
        hosted.host->on("MixFileIsSelected", [this](std::span<com::Value> a) {
            mixEvents.push_back(a[0].variant().textOr(""));
            if (answerMix) call(disp::SetLoadMixInfo, "Format 3", "My Song", "Me");
        });
        // Collects the path of each preview the control asks the host to play.
        hosted.host->on("PlayWaveFile", [this](std::span<com::Value> a) { played.push_back(a[0].variant().textOr("")); });
    }
    void TearDown() override {
        // Clearing the backend before stopping the host leaves no script behind for the next test.
        fd::setBackend(nullptr);
        hosted.stop();
    }
    AviExportDlgCtrl& ctrl() { return *hosted.ctrl; }
    // Invokes a dispatch id with the given arguments. A failed call is reported with its id, and
    // the empty result is still returned, so the test keeps running.
    template <class... A>
    com::Value call(int32_t id, A&&... a) {
        com::Value r;
        EXPECT_TRUE(hosted.host->call(id, &r, std::forward<A>(a)...).isOk()) << id;
        return r;
    }
    // The start methods return -1, the automation true value, when the user confirmed. Any other
    // value, including a missing one read as 0, counts as false.
    bool start(int32_t id) { return call(id).variant().longOr(0) == -1; }
    // A result that is not text reads back as "?", which no expectation uses.
    std::string text(int32_t id, int32_t arg) { return call(id, arg).variant().textOr("?"); }
    // GetVideoInfo fills its three by-reference arguments. They go in as -1, and a non-number
    // reads back as -7, so neither can pass for a real value.
    std::vector<int32_t> videoInfo() {
        com::Value args[3] = {int32_t{-1}, int32_t{-1}, int32_t{-1}};
        EXPECT_TRUE(hosted.host->invoke(disp::GetVideoInfo, args).isOk());
        return {args[0].variant().longOr(-7), args[1].variant().longOr(-7), args[2].variant().longOr(-7)};
    }

    com::testing::HostedControl<AviExportDlgCtrl> hosted;
    std::shared_ptr<fd::ScriptedFileDialog> script;
    std::vector<std::string> mixEvents, played;
    bool answerMix = true;
};

TEST_F(AviExportDlg, DispatchIdsNamesEventsAndIdentity) {
    const char* names[] = {"SetWindowTitle", "SetFieldText", "SetFieldValue", "SetInfoText", "SetDefExtension", "SetDefFilter",
                           "SetDefPathAndFile", "GetSelectedFileName", "GetVideoInfo", "StartLoadBMPDialog", "StartAviExportDialog",
                           "StartMixSaveDialog", "SetTitel", "SetAutor", "SetImportSamples", "GetTitel", "GetAutor", "GetImportSamples",
                           "StartMixLoadDialog", "StartExportWavDialog", "SetDiskInfo", "SetSizeOfMix", "StartSampleImportDialog",
                           "SetCaptionImportAll", "SetCaptionPlay", "SetCaptionAutoPlay", "GetFileNameCount", "GetFileName",
                           "StartSaveDialog", "StartLoadDialog", "SetVBCallBack", "SetInitialDirectory", "StartSimpleSaveDialog",
                           "SetLoadMixCaptions", "SetLoadMixInfo"};
    const com::TypeInfo* t = ctrl().typeInfo();
    EXPECT_EQ(t->dispatch.name, "_DYx_AviExportDlg");
    // The ids run from 1 to 35 in declaration order, and the array is zero-based, so id n is
    // checked against names[n - 1].
    for (int id = 1; id <= 35; ++id) EXPECT_EQ(t->dispatch.idOfName(names[id - 1]), id) << names[id - 1];
    EXPECT_EQ(t->dispatch.idOfName("AboutBox"), com::kDispIdAboutBox);
    EXPECT_EQ(t->events.idOfName("PlayWaveFile"), 1);
    EXPECT_EQ(t->events.idOfName("MixFileIsSelected"), 2);
    EXPECT_EQ(ctrl().aboutText(), "Yx_AviExportDlg, Version 1.0");
    EXPECT_EQ(ctrl().versionStamp(), 0x10000);
    bool declared = false;
    for (const com::ClassInfo& c : com::declaredClasses())
        if (c.progId == kAviExportDlgProgId && c.typeLibName == "YX_AVIEXPORTDLGLib") declared = true;
    EXPECT_TRUE(declared);
    // Design time: a frame with the caption in the middle.
    auto surface = gdi::makeSurface(200, 40, 32);
    gdi::HDC dc = gdi::createSurfaceDC(surface);
    ctrl().paintDesignTime(dc, {0, 0, 200, 40});
    gdi::deleteDC(dc);
    EXPECT_EQ(surface->getColor(0, 0), 0u);
    bool inked = false;
    for (int x = 60; x < 140; ++x)
        if (surface->getColor(x, 20) == 0) inked = true;
    EXPECT_TRUE(inked) << "caption drawn in the middle";
}

TEST_F(AviExportDlg, StateGoesInAtStartAndBackOnOkOnly) {
    // AVI: the three values shown, kept on Cancel, read as leading digits on OK.
    call(disp::SetFieldValue, int32_t{640}, int32_t{480}, int32_t{25});
    std::vector<std::string> shown;
    script->expect({Step::look([&](fd::Dialog& d) {
                        for (int id : {kAviWidth, kAviHeight, kAviFrames}) shown.push_back(d.text(id));
                    }),
                    Step::cancel()});
    EXPECT_FALSE(start(disp::StartAviExportDialog));
    EXPECT_EQ(shown, (std::vector<std::string>{"640", "480", "25"}));
    EXPECT_EQ(videoInfo(), (std::vector<int32_t>{640, 480, 25}));
    // Trace: "12x" keeps its leading 12, the empty height reads as 0, and eleven nines overflow
    // int32 and are clamped to its maximum.
    script->expect({Step::look([](fd::Dialog& d) {
                        d.setText(kAviWidth, "12x");
                        d.setText(kAviHeight, "");
                        d.setText(kAviFrames, "99999999999");
                    }),
                    Step::type("movie.avi"), Step::ok()});
    EXPECT_TRUE(start(disp::StartSaveDialog));
    EXPECT_EQ(videoInfo(), (std::vector<int32_t>{12, 0, std::numeric_limits<int32_t>::max()}));
    // The typed name is joined to the initial folder.
    EXPECT_EQ(call(disp::GetSelectedFileName).variant().textOr(""), "c:\\dlg\\movie.avi");

    // Mix save: Cancel keeps the title, OK takes the edited one.
    call(disp::SetTitel, "Title:", "Old");
    call(disp::SetImportSamples, "Samples", int32_t{1});
    call(disp::SetDefFilter, "Mixes|*.mix||");
    // The title is edited and then cancelled, so the stored title must stay "Old".
    script->expect({Step::look([](fd::Dialog& d) { d.setText(kSaveTitle, "New"); }), Step::type("fresh"), Step::cancel()});
    EXPECT_FALSE(start(disp::StartMixSaveDialog));
    EXPECT_EQ(call(disp::GetTitel).variant().textOr(""), "Old");
    script->expect({Step::look([](fd::Dialog& d) { d.setText(kSaveTitle, "New"); }), Step::click(kSaveImportSamples), Step::type("fresh"),
                    Step::ok()});
    EXPECT_TRUE(start(disp::StartMixSaveDialog));
    EXPECT_EQ(call(disp::GetTitel).variant().textOr(""), "New");
    // The value was set to 1 and the click turned the box off, so it reads 0. The default of 7
    // would expose a missing value.
    EXPECT_EQ(call(disp::GetImportSamples).variant().longOr(7), 0) << "the check box was clicked off";
    // The typed "fresh" gets its "mix" extension, which comes from the filter set above.
    EXPECT_EQ(call(disp::GetSelectedFileName).variant().textOr(""), "c:\\dlg\\fresh.mix");

    // Sample import: the list is emptied at the start, so a cancelled one leaves none.
    call(disp::SetDefFilter, "Sounds|*.wav||");
    script->expect({Step::select({"a.wav", "B.WAV"}), Step::ok()});
    EXPECT_TRUE(start(disp::StartSampleImportDialog));
    EXPECT_EQ(call(disp::GetFileNameCount).variant().longOr(0), 2);
    EXPECT_EQ(text(disp::GetFileName, 1), "c:\\dlg\\B.WAV");
    // Index 2 is one past the end and -1 is below the start. Both give kOutOfIndex instead of a
    // path.
    for (int32_t bad : {2, -1}) EXPECT_EQ(text(disp::GetFileName, bad), kOutOfIndex) << bad;
    script->expect({Step::cancel()});
    EXPECT_FALSE(start(disp::StartSampleImportDialog));
    EXPECT_EQ(call(disp::GetFileNameCount).variant().longOr(-1), 0);
    EXPECT_EQ(text(disp::GetFileName, 0), kOutOfIndex);

    // The title caption is one state for both mix dialogs.
    call(disp::SetLoadMixCaptions, "Type:", "T1", "A1");
    call(disp::SetTitel, "T2", "x");
    std::string caption;
    script->expect({Step::look([&](fd::Dialog& d) { caption = d.text(kLoadTitleCaption); }), Step::cancel()});
    start(disp::StartMixLoadDialog);
    EXPECT_EQ(caption, "T2");
}

// A successful import first leaves one name in the list. Over-long default names then make each
// dialog fail without changing the selected name or that list.
TEST_F(AviExportDlg, TooLongInitialNameReturnsFalseAndChangesNothing) {
    call(disp::SetDefFilter, "Sounds|*.wav||");
    script->expect({Step::select({"a.wav"}), Step::ok()});
    ASSERT_TRUE(start(disp::StartSampleImportDialog));
    // 300 characters exceed what the single-file dialogs accept as an initial name. Each of them
    // fails with NameTooLong, and start returns false.
    call(disp::SetDefPathAndFile, std::string(300, 'n'));
    for (int32_t id : {disp::StartAviExportDialog, disp::StartMixLoadDialog, disp::StartLoadDialog}) {
        EXPECT_FALSE(start(id)) << id;
        EXPECT_EQ(script->last().result.failure, fd::Failure::NameTooLong) << id;
    }
    EXPECT_EQ(call(disp::GetSelectedFileName).variant().textOr(""), "");
    // The import dialog rejects 60000 characters but accepts 59999. The rejected run keeps the old
    // list of one name, while the accepted run reaches the script and is cancelled.
    call(disp::SetDefPathAndFile, std::string(60000, 'n'));
    EXPECT_FALSE(start(disp::StartSampleImportDialog));
    EXPECT_EQ(call(disp::GetFileNameCount).variant().longOr(0), 1) << "the list of the last import stays";
    call(disp::SetDefPathAndFile, std::string(59999, 'n'));
    script->expect({Step::cancel()});
    EXPECT_FALSE(start(disp::StartSampleImportDialog));
    EXPECT_EQ(script->last().result.outcome, fd::Outcome::Cancelled) << "59999 characters fit";
}

// Selecting a mix fires MixFileIsSelected. The sink's SetLoadMixInfo reply fills the three sunken
// fields, and selecting anything else empties them.
TEST_F(AviExportDlg, MixSelectionFiresTheEventAndTheSinkFillsTheFields) {
    std::vector<std::vector<std::string>> fields;
    auto look = Step::look([&](fd::Dialog& d) { fields.push_back({d.text(kLoadType), d.text(kLoadTitle), d.text(kLoadAuthor)}); });
    // Trace: song.MiX fires and is filled, a.wav clears the fields, song.mix fires again, sub
    // clears, then song.mix fires a third time before OK. The three looks snapshot after MiX,
    // after the WAV and after the folder.
    script->expect({Step::select({"song.MiX"}), look, Step::select({"a.wav"}), look, Step::select({"song.mix"}), Step::select({"sub"}), look,
                    Step::select({"song.mix"}), Step::ok()});
    EXPECT_TRUE(start(disp::StartMixLoadDialog));
    // Each of the three events carries the name as it is on disk, even where the script typed
    // song.mix in lower case.
    EXPECT_EQ(mixEvents, (std::vector<std::string>{"c:\\dlg\\song.MiX", "c:\\dlg\\song.MiX", "c:\\dlg\\song.MiX"}));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], (std::vector<std::string>{"Format 3", "My Song", "Me"}));
    EXPECT_EQ(fields[1], (std::vector<std::string>{"", "", ""})) << "a WAV clears them";
    EXPECT_EQ(fields[2], (std::vector<std::string>{"", "", ""})) << "a folder clears them";
    EXPECT_EQ(call(disp::GetSelectedFileName).variant().textOr(""), "c:\\dlg\\song.MiX");
    // With no mix load dialog open the info goes nowhere.
    size_t runs = script->runs().size();
    call(disp::SetLoadMixInfo, "a", "b", "c");
    EXPECT_EQ(script->runs().size(), runs);
}

TEST_F(AviExportDlg, PlayAutomaticPlayAndImportAll) {
    call(disp::SetDefFilter, "Sounds|*.wav||");
    // Trace: one file and Play give one preview, two files and Play give none, then auto-play is
    // switched on and each of the next two selections plays one.
    script->expect({Step::select({"a.wav"}), Step::click(kImportPlay), Step::select({"a.wav", "B.WAV"}), Step::click(kImportPlay),
                    Step::click(kImportAutoPlay), Step::select({"B.WAV"}), Step::select({"a.wav"}), Step::cancel()});
    EXPECT_FALSE(start(disp::StartSampleImportDialog));
    EXPECT_EQ(played, (std::vector<std::string>{"c:\\dlg\\a.wav", "c:\\dlg\\B.WAV", "c:\\dlg\\a.wav"}))
        << "one play by the button, none for two files, one per selection with automatic play";
    const fd::ScriptedRun& run = script->last();
    // The import dialog asked the platform for multiple selection.
    EXPECT_EQ(run.request.options & fd::kMultiSelect, fd::kMultiSelect);

    played.clear();
    // Import All ends the dialog with every matching file in the folder. The call still counts as
    // confirmed, and a.wav comes first.
    script->expect({Step::click(kImportAll)});
    EXPECT_TRUE(start(disp::StartSampleImportDialog));
    EXPECT_EQ(call(disp::GetFileNameCount).variant().longOr(0), 2);
    EXPECT_EQ(text(disp::GetFileName, 0), "c:\\dlg\\a.wav");
    // The recorded actions run in order. First the three button captions are set (empty, since
    // none were given), then the auto-play box is unchecked, then the script selects all and posts
    // message 1025 before pressing OK.
    EXPECT_EQ(script->last().actions, (std::vector<std::string>{"setText 216 ", "setText 215 ", "setText 217 ", "check 217 0", "selectAll",
                                                                 "post 1025", "pressOk"}));
    EXPECT_TRUE(played.empty());
}

TEST_F(AviExportDlg, AlignmentContextMenuAndTheSaveDialogsAsk) {
    std::map<int, gdi::Rect> at;
    script->expect({Step::paint(), Step::look([&](fd::Dialog& d) {
                        // The rectangles are read after a paint, so the alignment done while the
                        // dialog set itself up is already applied.
                        for (int id : {int(fd::kIdFileNameBox), int(fd::kIdFileTypeCaption), int(kLoadTitle), int(kLoadTitleCaption)}) at[id] = *d.controlRect(id);
                    }),
                    Step::contextMenu(), Step::cancel()});
    start(disp::StartMixLoadDialog);
    const gdi::Rect& box = at[fd::kIdFileNameBox];
    const gdi::Rect& cap = at[fd::kIdFileTypeCaption];
    // The panel font's dialog units turn the template's top of 115 into pixels for the comparison
    // below.
    fd::DialogUnits u = fd::dialogUnitsOf("MS Sans Serif", 8);
    EXPECT_EQ(at[kLoadTitle].left, box.left);
    EXPECT_EQ(at[kLoadTitle].width(), box.width());
    EXPECT_EQ(at[kLoadTitle].height(), box.height());
    EXPECT_GE(at[kLoadTitle].top, u.toPixels({0, 115, 0, 0}).top) << "keeps its own top (moved below the grown placeholder)";
    EXPECT_EQ(at[kLoadTitleCaption].left, cap.left);
    EXPECT_EQ(at[kLoadTitleCaption].width(), cap.width());
    // The mix load dialog got exactly one context menu and let it through.
    EXPECT_EQ(script->last().contextMenusSwallowed, (std::vector<bool>{false}));

    script->expect({Step::contextMenu(), Step::cancel()});
    start(disp::StartAviExportDialog);
    EXPECT_EQ(script->last().contextMenusSwallowed, (std::vector<bool>{true})) << "the AVI dialog swallows it";

    call(disp::SetDefFilter, "Mixes|*.mix||");
    for (int32_t id : {disp::StartMixSaveDialog, disp::StartExportWavDialog}) {
        // Saving over the existing song.mix raises two prompts. After the first one the dialog
        // stays open; the second is answered yes and accepts the name.
        script->expect({Step::type("song.mix"), Step::ok(), Step::answer(gui::IDYES), Step::ok()});
        EXPECT_TRUE(start(id)) << id;
        EXPECT_EQ(script->last().prompts.size(), 2u) << "No kept it open, Yes replaced: " << id;
    }
    // The plain open dialog wants an existing file.
    script->expect({Step::type("missing.mix"), Step::ok(), Step::cancel()});
    EXPECT_FALSE(start(disp::StartLoadDialog));
    EXPECT_EQ(script->last().prompts.size(), 1u);
}

// The real dialog on the headless screen: the panels are laid out, aligned at their
// paints (which must settle), and the typed name is read back on OK.
TEST_F(AviExportDlg, MixDialogsOnTheRealDialog) {
    // Without a backend, the real dialog runs on the headless screen.
    fd::setBackend(nullptr);
    call(disp::SetTitel, "Title:", "Old");
    call(disp::SetAutor, "Author:", "Ann");
    call(disp::SetDefFilter, "Mixes|*.mix||");
    call(disp::SetDefExtension, "mix");
    // These keys are queued before the modal dialog starts, and the open dialog reads them, so
    // "night" followed by Enter confirms it.
    gui::headless::typeText("night");
    gui::headless::pressKey(gui::VK_RETURN);
    EXPECT_TRUE(start(disp::StartMixSaveDialog));
    EXPECT_EQ(call(disp::GetSelectedFileName).variant().textOr(""), "c:\\dlg\\night.mix");
    // The prefilled title and author were left as they were, so the values stored on OK are
    // unchanged.
    EXPECT_EQ(call(disp::GetTitel).variant().textOr(""), "Old");
    EXPECT_EQ(call(disp::GetAutor).variant().textOr(""), "Ann");

    answerMix = true;
    gui::headless::typeText("SONG.MIX");
    gui::headless::pressKey(gui::VK_RETURN);
    EXPECT_TRUE(start(disp::StartMixLoadDialog));
    // The typed upper-case name resolves to the file on disk, and selecting it fires one event.
    EXPECT_EQ(mixEvents, (std::vector<std::string>{"c:\\dlg\\song.MiX"}));
    EXPECT_EQ(call(disp::GetSelectedFileName).variant().textOr(""), "c:\\dlg\\song.MiX");
}

}  // namespace
}  // namespace yx::dialogs
