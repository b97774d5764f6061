// One script against both backends: the real dialog on the headless screen, driven by
// scripted input, and the scripted stand-in. Both must tell the observer the same story.
#include <algorithm>
#include <memory>

#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/filedialog/tests/dialog_fixture.h"
#include "platform/gui/widgets.h"

namespace yx::filedialog {
namespace {

// Which backend a Contract case runs against; each TEST_P runs once per value.
enum class Which { Window, Scripted };

class Contract : public testing::DialogFixture, public ::testing::WithParamInterface<Which> {};

// Returns a screen point 5 units inside a control's top-left corner, converting panel to
// dialog-client to screen coordinates, for the headless clicks.
gui::Point screenPointOf(Dialog& d, int id) {
    Rect r = *d.controlRect(id);
    return gui::clientToScreen(d.handle(), d.panelToDialog({r.left + 5, r.top + 5}));
}

TEST_P(Contract, EventsArriveInTheOrderHostsRelyOn) {
    std::vector<std::string> seen;
    Request r;
    r.title = "Pick";
    r.filter = textThenSound();
    r.initialFolder = folder();
    r.userValue = 4711;
    intptr_t initValue = 0;
    r.observer = [&](Dialog& d, const Event& e) {
        // Paint events are left out of the compared sequence.
        if (e.kind == EventKind::PanelPaint) return Answer::Default;
        std::string name = e.kind == EventKind::PanelInit      ? "PanelInit"
                           : e.kind == EventKind::InitDone     ? "InitDone"
                           : e.kind == EventKind::FolderChange ? "FolderChange"
                           : e.kind == EventKind::SelChange    ? "SelChange"
                           : e.kind == EventKind::TypeChange   ? "TypeChange " + std::to_string(e.filterIndex)
                           : e.kind == EventKind::FileOk       ? "FileOk"
                           : e.kind == EventKind::Private      ? "Private " + std::to_string(e.message)
                           : e.kind == EventKind::Destroyed    ? "Destroyed"
                                                               : "other";
        seen.push_back(name);
        // PanelInit must carry the request's userValue, checked as 4711 below.
        if (e.kind == EventKind::PanelInit) initValue = e.userValue;
        // In the window run, the menu answer is queued before the click that opens the file-type
        // list, giving the change to entry 2 that Step::changeFilter(2) plays in the scripted run.
        if (e.kind == EventKind::InitDone && GetParam() == Which::Window) {
            gui::headless::answerMenu(1);
            gui::Point combo = screenPointOf(d, kIdFileTypeList);
            gui::headless::click(combo.x, combo.y);
        }
        // Down then Return in the file list selects and accepts a.wav, matching the scripted
        // select and ok steps.
        if (e.kind == EventKind::TypeChange && GetParam() == Which::Window) {
            d.giveFocus(FocusRole::FileList);
            gui::headless::pressKey(gui::VK_DOWN);
            gui::headless::pressKey(gui::VK_RETURN);
        }
        if (e.kind == EventKind::SelChange) {
            // "SelChange returns" is pushed before "Private 1025" appears, showing that the posted
            // message arrives only after the handler returns.
            EXPECT_TRUE(d.postPrivate(kFirstPrivateMessage, 1, 2));
            seen.push_back("SelChange returns");
        }
        return Answer::Default;
    };
    std::shared_ptr<ScriptedFileDialog> scripted;
    if (GetParam() == Which::Scripted) {
        scripted = std::make_shared<ScriptedFileDialog>();
        // The script mirrors what the window run does through input.
        scripted->expect({Step::changeFilter(2), Step::select({"a.wav"}), Step::ok()});
        setBackend(scripted);
    }
    Result res = show(r);
    ASSERT_EQ(res.outcome, Outcome::Ok);
    EXPECT_EQ(res.path, "c:\\dlg\\a.wav");
    EXPECT_EQ(res.filterIndex, 2);
    EXPECT_EQ(initValue, 4711);
    // Both backends must produce exactly this sequence.
    EXPECT_EQ(seen, (std::vector<std::string>{"PanelInit", "InitDone", "FolderChange", "TypeChange 2", "SelChange", "SelChange returns",
                                              "Private 1025", "FileOk", "Destroyed"}));
    EXPECT_EQ(sys::currentFolder(), folder()) << "OK leaves the shown folder current";
    // No dialog stays registered after show returns.
    EXPECT_TRUE(openDialogs().empty());
}

TEST_P(Contract, ATypedNameOfTheListIsSelectedBeforeItIsAccepted) {
    std::vector<std::string> seen;
    Request r;
    r.filter = {{"Sound", "*.wav"}};
    r.initialFolder = folder();
    r.observer = [&](Dialog& d, const Event& e) {
        // at(0) throws if SelChange arrives with nothing selected.
        if (e.kind == EventKind::SelChange) seen.push_back("SelChange " + d.selectedPaths().at(0));
        if (e.kind == EventKind::FileOk) seen.push_back("FileOk");
        if (e.kind == EventKind::InitDone && GetParam() == Which::Window) {
            // The name is typed in capitals, while the result must use the list's spelling.
            gui::headless::typeText("A.WAV");
            gui::headless::pressKey(gui::VK_RETURN);
        }
        return Answer::Default;
    };
    if (GetParam() == Which::Scripted) {
        auto scripted = std::make_shared<ScriptedFileDialog>();
        scripted->expect({Step::type("A.WAV"), Step::ok()});
        setBackend(scripted);
    }
    Result res = show(r);
    EXPECT_EQ(res.path, "c:\\dlg\\a.wav") << "spelled as listed";
    // Accepting a listed name first selects it, so SelChange comes before FileOk.
    EXPECT_EQ(seen, (std::vector<std::string>{"SelChange c:\\dlg\\a.wav", "FileOk"}));
}

TEST_P(Contract, RefusedRequestsShowNothing) {
    if (GetParam() == Which::Scripted) setBackend(std::make_shared<ScriptedFileDialog>());
    int events = 0;
    Request r;
    r.observer = [&](Dialog&, const Event&) { ++events; return Answer::Default; };
    // Ten characters: a capacity of 9 refuses them and 10 accepts them.
    r.initialName = std::string(10, 'n');
    r.nameCapacity = 9;
    EXPECT_EQ(show(r).failure, Failure::NameTooLong);
    r.nameCapacity = 10;
    // The edit control spans x 60 to 101, one unit past the template's width of 100.
    PanelTemplate t{100, 50, "MS Sans Serif", 8, {panelControl(1119, ControlKind::Placeholder, 0, 0, 100, 30), panelControl(7, ControlKind::Edit, 60, 40, 41, 10)}};
    r.panel = t;
    Result res = show(r);
    EXPECT_EQ(res.outcome, Outcome::Failed);
    EXPECT_EQ(res.failure, Failure::PanelInvalid) << "a control past the template's right edge";
    r.panel->controls[1].kind = static_cast<ControlKind>(99);
    // Units are set as edges here: this rect lies inside the template, so only the kind can be
    // refused.
    r.panel->controls[1].units = {0, 35, 10, 45};
    EXPECT_EQ(show(r).failure, Failure::PanelInvalid) << "an unknown kind";
    // No refused request ever reached the observer.
    EXPECT_EQ(events, 0);
}

// Names the instances Window and Scripted in test output.
INSTANTIATE_TEST_SUITE_P(Backends, Contract, ::testing::Values(Which::Window, Which::Scripted),
                         [](const ::testing::TestParamInfo<Which>& i) { return i.param == Which::Window ? "Window" : "Scripted"; });

TEST(BufferForm, FolderNamesAndTwoClosingNuls) {
    Result r;
    r.outcome = Outcome::Ok;
    r.folder = "c:\\dlg\\";
    r.names = {"a.wav", "B.WAV"};
    // Six folder characters without the backslash, a NUL, two five-letter names each followed by a
    // NUL, and the closing NUL make 20 bytes.
    std::string expected("c:\\dlg\0a.wav\0B.WAV\0\0", 20);
    // The '#' fill shows which bytes are written.
    std::vector<char> buf(expected.size(), '#');
    ASSERT_EQ(writeBufferForm(r, buf.data(), buf.size()), Failure::None);
    EXPECT_EQ(std::string(buf.data(), buf.size()), expected);
    std::vector<char> small(expected.size() - 1, '#');
    EXPECT_EQ(writeBufferForm(r, small.data(), small.size()), Failure::DoesNotFit);
    // A buffer one byte short must be left entirely unwritten.
    EXPECT_EQ(std::count(small.begin(), small.end(), '#'), static_cast<long>(small.size())) << "nothing written";
    Result one;
    one.outcome = Outcome::Ok;
    one.path = "c:\\dlg\\a.wav";
    // Fifteen bytes hold the 12-character path and its two NULs with one to spare; 13 bytes are
    // too few.
    std::vector<char> b2(15);
    ASSERT_EQ(writeBufferForm(one, b2.data(), b2.size()), Failure::None);
    EXPECT_EQ(std::string(b2.data(), 14), std::string("c:\\dlg\\a.wav\0\0", 14));
    EXPECT_EQ(writeBufferForm(one, b2.data(), 13), Failure::DoesNotFit);
}

TEST(FilterText, PairsUpToTheClosingBars) {
    // The closing bars add no entry.
    EXPECT_EQ(parseFilter("Mixes (*.mix)|*.mix|All|*.*||"), (std::vector<FilterEntry>{{"Mixes (*.mix)", "*.mix"}, {"All", "*.*"}}));
    EXPECT_EQ(parseFilter("Sound|*.wav;*.kit"), (std::vector<FilterEntry>{{"Sound", "*.wav;*.kit"}}));
    EXPECT_TRUE(parseFilter("").empty());
    // The unpaired trailing item is dropped.
    EXPECT_EQ(parseFilter("odd|*.a|left").size(), 1u);
}

}  // namespace
}  // namespace yx::filedialog
