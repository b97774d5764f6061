// The real dialog on the headless screen, driven by scripted input.
#include <unistd.h>

#include "platform/filedialog/tests/dialog_fixture.h"
#include "platform/gui/widgets.h"

namespace yx::filedialog {
namespace {

namespace h = gui::headless;

// Each test drives the dialog through show(), whose modal loop plays the input that observer
// callbacks queue. The folders member records the dialog's folder at every FolderChange, so a test
// can check the exact order in which folders were visited.
class WindowDialog : public testing::DialogFixture {
  protected:
    // A request whose observer runs `atStart` once the dialog is up (input queued there is
    // played by the dialog's modal loop) and records every folder change.
    Request request(Kind kind, std::vector<FilterEntry> filter, std::function<void(Dialog&)> atStart) {
        Request r;
        r.kind = kind;
        r.filter = std::move(filter);
        r.initialFolder = folder();
        r.observer = [this, atStart](Dialog& d, const Event& e) {
            if (e.kind == EventKind::InitDone && atStart) atStart(d);
            if (e.kind == EventKind::FolderChange) folders.push_back(d.folder());
            return Answer::Default;
        };
        return r;
    }
    // Finds the file list by both class name and control id among the dialog's direct children,
    // and returns 0 when none matches.
    static HWND fileList(Dialog& d) {
        for (HWND c : gui::children(d.handle()))
            if (gui::className(c) == "ListBox" && gui::widgets::controlId(c) == kIdFileView) return c;
        return 0;
    }
    // Clicks 4 pixels in from the row's left edge, at its vertical middle. The point is converted
    // from list-client to screen coordinates because the headless click takes screen points. With
    // ctrl, the left control key is held only around the click, so that a second row can join the
    // selection.
    static void clickRow(HWND list, int row, bool ctrl = false) {
        Rect r = gui::widgets::itemRect(list, row);
        gui::Point p = gui::clientToScreen(list, {r.left + 4, (r.top + r.bottom) / 2});
        if (ctrl) h::keyDown(gui::VK_LCONTROL);
        h::click(p.x, p.y);
        if (ctrl) h::keyUp(gui::VK_LCONTROL);
    }
    // The typed text goes to whatever has focus. At dialog start that is the name box, so Enter
    // then confirms the typed name.
    void typeAndEnter(std::string_view text) {
        h::typeText(text);
        h::pressKey(gui::VK_RETURN);
    }
    std::vector<std::string> folders;
};

// The observer selects every row, reads the paths back and ends with false, so show reports
// Cancelled. Of the six entries in dlg/, only a.wav and B.WAV survive the "*.wav" filter, and
// a.wav comes first even though 'B' sorts before 'a' by byte value.
TEST_F(WindowDialog, ListsMatchingFilesOnlySortedIgnoringCase) {
    std::vector<std::string> listed;
    Request r = request(Kind::Open, {{"Sound", "*.wav"}}, [&](Dialog& d) {
        d.selectAllFiles();
        listed = d.selectedPaths();
        d.end(false);
    });
    // Needed because selectAllFiles returns without selecting anything unless kMultiSelect is set.
    r.options = kMultiSelect;
    EXPECT_EQ(show(r).outcome, Outcome::Cancelled);
    EXPECT_EQ(listed, (std::vector<std::string>{"c:\\dlg\\a.wav", "c:\\dlg\\B.WAV"})) << "no hidden name, no name with a quote, no folder";
}

TEST_F(WindowDialog, LinksAreListedAsThemselvesAndDoubleClicksOpenOrConfirm) {
    // One link points at an existing file and one at a target that was never written.
    ASSERT_EQ(symlink(root_.native("dlg/a.wav").c_str(), root_.native("dlg/link.wav").c_str()), 0);
    ASSERT_EQ(symlink(root_.native("dlg/none.wav").c_str(), root_.native("dlg/dangling.wav").c_str()), 0);
    std::vector<std::string> listed;
    Request r = request(Kind::Open, {{"Sound", "*.wav"}}, [&](Dialog& d) {
        d.selectAllFiles();
        listed = d.selectedPaths();
        // A double click on the folder list's "sub\" (after "..") opens it.
        HWND folders = 0;
        for (HWND c : gui::children(d.handle()))
            if (gui::widgets::controlId(c) == kIdFolderList) folders = c;
        // Row 1 is "sub\" because ".." takes row 0 in any folder deeper than a drive root. The two
        // press-release pairs at the same point form the double click.
        Rect row = gui::widgets::itemRect(folders, 1);
        gui::Point p = gui::clientToScreen(folders, {row.left + 4, (row.top + row.bottom) / 2});
        h::mouseButton(1, true, p.x, p.y, 1);
        h::mouseButton(1, false, p.x, p.y, 1);
        h::mouseButton(1, true, p.x, p.y, 2);
        h::mouseButton(1, false, p.x, p.y, 1);
    });
    r.options = kMultiSelect;
    // Wraps the fixture's observer so that folders is still recorded. Only at the second
    // FolderChange, when the dialog is in sub, is the first file row (inner.wav) double-clicked,
    // and that confirms it as the result.
    r.observer = [&, inner = r.observer](Dialog& d, const Event& e) {
        inner(d, e);
        // The count is 2 there because run delivers one FolderChange for the initial folder, and
        // another for each change after it.
        if (e.kind == EventKind::FolderChange && folders.size() == 2) {
            Rect row = gui::widgets::itemRect(fileList(d), 0);
            gui::Point p = gui::clientToScreen(fileList(d), {row.left + 4, (row.top + row.bottom) / 2});
            h::mouseButton(1, true, p.x, p.y, 1);
            h::mouseButton(1, false, p.x, p.y, 1);
            h::mouseButton(1, true, p.x, p.y, 2);
            h::mouseButton(1, false, p.x, p.y, 1);
        }
        return Answer::Default;
    };
    Result res = show(r);
    EXPECT_EQ(listed, (std::vector<std::string>{"c:\\dlg\\a.wav", "c:\\dlg\\B.WAV", "c:\\dlg\\link.wav"}))
        << "the link as its own name, the dangling one left out";
    EXPECT_EQ(folders, (std::vector<std::string>{"c:\\dlg\\", "c:\\dlg\\sub\\"}));
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.path, "c:\\dlg\\sub\\inner.wav");
}

// With two rows chosen, the result carries the folder and the bare names, and path stays empty.
// The second request selects one row, and the result carries a full path instead.
TEST_F(WindowDialog, CtrlClickGivesTheFolderAndTheNamesOneFileAFullPath) {
    Request r = request(Kind::Open, {{"Sound", "*.wav"}}, [&](Dialog& d) {
        HWND list = fileList(d);
        clickRow(list, 0);
        clickRow(list, 1, true);
        h::pressKey(gui::VK_RETURN);
    });
    r.options = kMultiSelect | kFileMustExist;
    Result res = show(r);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.folder, "c:\\dlg\\");
    EXPECT_EQ(res.names, (std::vector<std::string>{"a.wav", "B.WAV"}));
    EXPECT_TRUE(res.path.empty());

    // Reassigning r gives a new observer, so the first run's lambda is not reused.
    r = request(Kind::Open, {{"Sound", "*.wav"}}, [&](Dialog& d) {
        clickRow(fileList(d), 1);
        h::pressKey(gui::VK_RETURN);
    });
    r.options = kMultiSelect;
    res = show(r);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.path, "c:\\dlg\\B.WAV") << "one file of a multi-select dialog is one full path";
    EXPECT_TRUE(res.names.empty());
}

// The typed "x" becomes "x.wav": the extension comes from the selected Sound filter, not from
// defaultExtension. No box appears, because x.wav does not exist yet.
TEST_F(WindowDialog, SaveTakesTheFilterExtensionAndAsksBeforeReplacing) {
    Request r = request(Kind::Save, {{"Sound", "*.wav"}}, [&](Dialog&) { typeAndEnter("x"); });
    r.defaultExtension = "mix";
    r.options = kPromptOverwrite | kPathMustExist;
    Result res = show(r);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.path, "c:\\dlg\\x.wav");
    EXPECT_TRUE(h::shownMessageBoxes().empty());

    // The answers are queued in order for the next message boxes. Typing "a" hits the existing
    // a.wav: the first prompt gets No and the dialog stays open, then the second Enter's prompt
    // gets Yes.
    h::answerMessageBox(gui::IDNO);
    h::answerMessageBox(gui::IDYES);
    r = request(Kind::Save, {{"Sound", "*.wav"}}, [&](Dialog&) {
        typeAndEnter("a");
        h::pressKey(gui::VK_RETURN);
    });
    r.defaultExtension = "mix";
    r.options = kPromptOverwrite;
    res = show(r);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.path, "c:\\dlg\\a.wav");
    ASSERT_EQ(h::shownMessageBoxes().size(), 2u) << "No kept the dialog open, Yes returned the name";
    EXPECT_NE(h::shownMessageBoxes()[0].text.find("c:\\dlg\\a.wav"), std::string::npos);
}

// Each case types a name and then presses Escape. A refused name shows one box and leaves the
// dialog open, so Escape cancels it. An accepted name ends the dialog before Escape, giving Ok.
TEST_F(WindowDialog, RefusesWhatTheOptionsForbidAndEscapeCancels) {
    struct Case {
        uint32_t options;
        const char* typed;
        size_t boxes;
    } cases[] = {
        {kPathMustExist, "nothere\\x.wav", 1},
        {kFileMustExist, "zz.wav", 1},
        {kFileMustExist, "q\"x.wav", 1},  // a quote is never a name
        {0, "zz.wav", 0},                  // nothing forbids a new name: it is returned
    };
    for (const Case& c : cases) {
        // Clears the previous case's records, so shownMessageBoxes counts only this case's boxes.
        h::clearRecords();
        Request r = request(Kind::Open, {{"Sound", "*.wav"}}, [&](Dialog&) {
            typeAndEnter(c.typed);
            h::pressKey(gui::VK_ESCAPE);
        });
        r.options = c.options;
        Result res = show(r);
        EXPECT_EQ(h::shownMessageBoxes().size(), c.boxes) << c.typed;
        EXPECT_EQ(res.outcome, c.boxes ? Outcome::Cancelled : Outcome::Ok) << c.typed;
    }
}

// Typing "SUB" opens the folder "sub". Focus then moves to the file list, because dialogProc
// ignores Backspace while the name box or any Edit has focus. The third FolderChange, back in dlg,
// presses Escape.
TEST_F(WindowDialog, ATypedFolderOpensAndBackspaceGoesUp) {
    std::string shownInSub;
    Request r = request(Kind::Open, {{"Sound", "*.wav"}}, [&](Dialog&) { typeAndEnter("SUB"); });
    r.observer = [&, inner = r.observer](Dialog& d, const Event& e) {
        inner(d, e);
        if (e.kind == EventKind::FolderChange && folders.size() == 2) {
            shownInSub = d.fileNameText();
            d.giveFocus(FocusRole::FileList);
            h::pressKey(gui::VK_BACK);
        }
        if (e.kind == EventKind::FolderChange && folders.size() == 3) h::pressKey(gui::VK_ESCAPE);
        return Answer::Default;
    };
    EXPECT_EQ(show(r).outcome, Outcome::Cancelled);
    EXPECT_EQ(folders, (std::vector<std::string>{"c:\\dlg\\", "c:\\dlg\\sub\\", "c:\\dlg\\"}));
    // The fixture set the current folder to "c:\" before the dialog was shown.
    EXPECT_EQ(sys::currentFolder(), "c:\\") << "a cancelled dialog leaves the current folder";
}

// Panel rectangles are given in dialog units. The edit at x 75, y 60, width 115, height 12 spans
// 75..190 across and 60..72 down. Each horizontal value is scaled by averageWidth/4 and each
// vertical value by lineHeight/8.
TEST_F(WindowDialog, PanelControlsLandOnThePanelFontsPixels) {
    Request r = request(Kind::Save, {}, {});
    PanelTemplate t;
    t.width = 300;
    t.height = 200;
    t.controls = {panelControl(1119, ControlKind::Placeholder, 0, 80, 300, 120), panelControl(1027, ControlKind::Edit, 75, 60, 115, 12),
                  panelControl(1038, ControlKind::MultiLineReadOnly, 5, 5, 100, 40, "stats")};
    r.panel = t;
    std::optional<Rect> edit, box, stats;
    r.observer = [&](Dialog& d, const Event& e) {
        if (e.kind != EventKind::InitDone) return Answer::Default;
        edit = d.controlRect(1027);
        box = d.controlRect(kIdFileNameBox);
        std::optional<Rect> area = d.controlRect(kIdPlaceholder);
        EXPECT_TRUE(area && area->left <= box->left && area->right >= box->right && area->bottom >= box->bottom);
        stats = d.controlRect(1038);
        EXPECT_EQ(d.text(1038), "stats");
        // moveControl takes the same panel-client pixel rectangle that controlRect reports.
        EXPECT_TRUE(d.moveControl(1027, {10, 10, 50, 30}));
        EXPECT_EQ(d.controlRect(1027), (Rect{10, 10, 50, 30}));
        d.end(false);
        return Answer::Default;
    };
    show(r);
    // The expected pixels are recomputed from the font's units, using the same /4 and /8 scaling
    // as the dialog.
    DialogUnits u = dialogUnitsOf("MS Sans Serif", 8);
    EXPECT_GE(u.averageWidth, 4);
    EXPECT_GE(u.lineHeight, 10);
    EXPECT_EQ(edit, (Rect{75 * u.averageWidth / 4, 60 * u.lineHeight / 8, 190 * u.averageWidth / 4, 72 * u.lineHeight / 8}));
    ASSERT_TRUE(box.has_value());
    EXPECT_GE(box->top, 80 * u.lineHeight / 8) << "the standard controls lie in the placeholder's area";
    EXPECT_EQ(stats, u.toPixels({5, 5, 105, 45}));
}

// Two windows are made: an owner, and another top-level window whose timer acts once a dialog is
// open. The timer records whether both windows are disabled, then ends the newest open dialog from
// outside with endDialog(false).
TEST_F(WindowDialog, EndingByHandleFromAnotherWindowCancels) {
    gui::CreateParams op;
    op.rect = {600, 0, 900, 20};
    HWND owner = gui::createWindow(op);
    bool ended = false, ownerDisabled = false, otherDisabled = false;
    gui::CreateParams p;
    p.rect = {0, 0, 40, 40};
    p.proc = [&](HWND w, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == gui::WM_TIMER && !openDialogs().empty()) {
            // Killing the timer first makes its work run once.
            gui::killTimer(w, 1);
            ownerDisabled = !gui::isEnabled(owner);
            otherDisabled = !gui::isEnabled(w);
            ended = endDialog(openDialogs().back(), false);
        }
        return gui::defaultProc(w, m, wp, lp);
    };
    HWND other = gui::createWindow(p);
    HWND shown = 0;
    Request r = request(Kind::Open, {{"Sound", "*.wav"}}, [&](Dialog& d) {
        shown = d.handle();
        // A click on another window of the program does not reach it while the dialog runs;
        // its timer still does.
        h::click(10, 10);
        gui::setTimer(other, 1, 10);
    });
    r.owner = owner;
    EXPECT_EQ(show(r).outcome, Outcome::Cancelled);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(otherDisabled) << "modal to every window of the program";
    EXPECT_TRUE(gui::isEnabled(owner));
    EXPECT_TRUE(gui::isEnabled(other));
    // After show returns, the handle no longer refers to an open dialog, so endDialog fails and
    // the window is gone.
    EXPECT_FALSE(endDialog(shown, true)) << "a closed dialog cannot be ended again";
    EXPECT_FALSE(gui::isWindow(shown));
}

TEST_F(WindowDialog, WithoutTheWindowsLayerNothingIsShown) {
    // Shutting the windows layer down before show makes the backend's initialized() check fail. A
    // default Request passes layout, so NoDisplay is the failure reported.
    gui::shutdown();
    Request r;
    EXPECT_EQ(show(r).failure, Failure::NoDisplay);
}

}  // namespace
}  // namespace yx::filedialog
