// The tempo dialog, the help window, the rename dialog and the progress window on the
// headless screen, driven by keys, clicks and their handlers.
#include <gtest/gtest.h>

#include <set>

#include "app/core/testing/refused_hooks.h"
#include "app/ui/windows/small_windows.h"
#include "app/ui/windows/tempo_dialog.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ui::windows {
namespace {

namespace wg = gui::widgets;

class SmallWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::setScreenSize(1280, 1024);
    }
    void TearDown() override {
        gui::shutdown();
        gui::clearQuit();
    }
    void pump() {
        while (gui::pumpOnce() > 0) {
        }
    }
    // Slot texts come back as "slotN" and key texts as "key:K", so a check can tell which slot or
    // key a control shows.
    WindowTexts texts{[](int32_t n) { return "slot" + std::to_string(n); },
                      [](std::string_view k) { return "key:" + std::string(k); }};
};

// Every small dialog says what its buttons, its unload, its keys and its other messages do
// when it is made: a frame left without one of them is refused, naming it.
TEST(DialogFrame, AFrameWithoutOneOfItsHandlersIsRefusedByName) {
    using Case = core::testing::RefusalCase<>;
    // A Handling with all four handlers set, which the DialogFrame constructor accepts.
    const auto complete = [] {
        return DialogFrame::Handling{.onCommand = [](int, int) {},
                                     .onUnload = [] {},
                                     .onKey = DialogFrame::keysGoToControls,
                                     .onMessage = DialogFrame::noOtherMessages};
    };
    const auto without = [complete](auto member) {
        return [complete, member](core::testing::NoFixture&) {
            DialogFrame::Handling h = complete();
            // The pointer to member nulls exactly one handler, so each case is refused for that
            // handler alone.
            h.*member = nullptr;
            DialogFrame frame(std::move(h));
        };
    };
    const Case cases[] = {
        {"DialogFrame.onCommand", without(&DialogFrame::Handling::onCommand)},
        {"DialogFrame.onUnload", without(&DialogFrame::Handling::onUnload)},
        {"DialogFrame.onKey", without(&DialogFrame::Handling::onKey)},
        {"DialogFrame.onMessage", without(&DialogFrame::Handling::onMessage)},
    };
    core::testing::expectEachRefusedByName(cases);
}

// The texts a window shows come from the language texts; a composition that leaves either
// source out is refused when the texts are made.
TEST(WindowTextsRefusal, ATextSourceLeftEmptyIsRefusedByName) {
    using Case = core::testing::RefusalCase<>;
    const auto slotText = [](int32_t) { return std::string(); };
    const auto keyText = [](std::string_view) { return std::string(); };
    // Each case leaves out one of the two sources and must be refused under that source's name.
    const Case cases[] = {
        {"WindowTexts.slot", [&](core::testing::NoFixture&) { WindowTexts texts(nullptr, keyText); }},
        {"WindowTexts.key", [&](core::testing::NoFixture&) { WindowTexts texts(slotText, nullptr); }},
    };
    core::testing::expectEachRefusedByName(cases);
}

TEST(TempoText, TypedTextGivesTheStoredTempo) {
    // "122.5" gives 122 because halves round to even, "69.9" rounds to 70, "140 bpm" keeps its
    // leading 140, "abc" and "" give 0 and clamp to 70, and "1234567" is cut to 123456 and clamps
    // to 280.
    const std::pair<const char*, int32_t> cases[] = {{"125.7", 126}, {"300", 280}, {"abc", 70}, {"1234567", 280},
                                                     {"", 70},       {"70", 70},   {"122.5", 122}, {"69.9", 70},
                                                     {"140 bpm", 140}};
    for (const auto& [typed, stored] : cases) EXPECT_EQ(tempoFromText(typed), stored) << typed;
}

TEST_F(SmallWindows, TempoDialogLoadsSelectsAndStoresOnEnterOnly) {
    int32_t source = 120, target = 130;
    TimeStretch dialog(texts, source, target);
    dialog.load();
    ASSERT_TRUE(dialog.open());
    // The caption, both buttons and both labels come from slots 194 to 198.
    EXPECT_EQ(gui::getCaption(dialog.hwnd()), "slot194");
    EXPECT_EQ(wg::text(dialog.control(TimeStretch::kOk)), "slot197");
    EXPECT_EQ(wg::text(dialog.control(TimeStretch::kAbbrechen)), "slot198");
    EXPECT_EQ(wg::text(dialog.control(TimeStretch::kQuellText)), "slot195");
    EXPECT_EQ(wg::text(dialog.control(TimeStretch::kZielText)), "slot196");
    EXPECT_EQ(wg::text(dialog.control(TimeStretch::kQuellBPM)), "120");
    EXPECT_EQ(wg::selection(dialog.control(TimeStretch::kQuellBPM)), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(gui::getFocus(), dialog.control(TimeStretch::kQuellBPM));
    // Typing replaces the selected source tempo; Escape keeps both tempos.
    gui::headless::typeText("99");
    gui::headless::pressKey(gui::VK_ESCAPE);
    pump();
    EXPECT_FALSE(dialog.open());
    EXPECT_EQ(source, 120);
    EXPECT_EQ(target, 130);
    // Enter acts as Ok.
    dialog.load();
    gui::headless::typeText("125.7");
    wg::setText(dialog.control(TimeStretch::kZielBPM), "300");
    gui::headless::pressKey(gui::VK_RETURN);
    pump();
    EXPECT_FALSE(dialog.open());
    EXPECT_EQ(source, 126);
    // 125.7 rounds to 126 and 300 clamps to 280; Enter stored both boxes.
    EXPECT_EQ(target, 280);
}

// present lists the paths that exist, and opened is the expected document, empty when none may be
// opened.
struct HelpCase {
    const char* name;
    bool kolbo;
    std::set<std::string> present;
    std::string opened;
};

TEST_F(SmallWindows, HelpOpensOnlyKnownDocumentsPreferringTheirHtmlTwins) {
    const HelpCase cases[] = {
        {"own file", false, {"c:\\Y\\Rilo3.hlp"}, "c:\\Y\\Rilo3.hlp"},
        {"its twin first", false, {"c:\\Y\\Rilo3.hlp", "c:\\Y\\Rilo3.html"}, "c:\\Y\\Rilo3.html"},
        {"Kolbo falls back to Pelmo", true, {"c:\\Y\\Pelmo.hlp", "c:\\Y\\Yaxo.hlp"}, "c:\\Y\\Pelmo.hlp"},
        {"then Yaxo", true, {"c:\\Y\\Yaxo.hlp"}, "c:\\Y\\Yaxo.hlp"},
        {"a stray help file is never opened", false, {"c:\\Y\\evil.hlp"}, ""},
        {"nothing there", true, {}, ""},
    };
    // The Kolbo flag only switches HilfeDatei, which decides which fallback documents are looked
    // for.
    for (const HelpCase& c : cases) {
        HelpEnvironment env;
        env.InstallWurzel = "c:\\Y\\";
        env.HilfeDatei = c.kolbo ? "KolboStyle.hlp" : "Rilo3.hlp";
        env.exists = [&c](const std::string& p) { return c.present.count(p) > 0; };
        EXPECT_EQ(helpDocument(env), c.opened) << c.name;
    }
}

TEST_F(SmallWindows, HelpWindowOpensTheDocumentAndKeepsTheQuickHelpSetting) {
    bool quick = false, changed = false;
    std::vector<std::string> opened, logged;
    HelpEnvironment env;
    env.InstallWurzel = "c:\\Y\\";
    env.HilfeDatei = "Rilo3.hlp";
    env.exists = [](const std::string& p) { return p == "c:\\Y\\Rilo3.html"; };
    env.open = [&](const std::string& p) {
        opened.push_back(p);
        return true;
    };
    env.log = [&](const std::string& l) { logged.push_back(l); };
    env.tell = [](const std::string&) {};
    // SchnellHilfe and BibliothekGeaendert point at the test's flags, so the window's writes to
    // them can be seen after it closes.
    env.SchnellHilfe = &quick;
    env.BibliothekGeaendert = &changed;
    yxhelp help(texts, env);
    help.load();
    ASSERT_TRUE(help.open());
    EXPECT_EQ(gui::getCaption(help.hwnd()), "slot190");
    for (auto [id, slot] : {std::pair{yxhelp::kOk, 185}, {yxhelp::kWinhelp, 186}, {yxhelp::kQuick, 188},
                            {yxhelp::kFragetext, 189}})
        EXPECT_EQ(wg::text(help.control(id)), "slot" + std::to_string(slot));
    // The help button sits left of Ok.
    EXPECT_LT(gui::windowRect(help.control(yxhelp::kWinhelp)).left, gui::windowRect(help.control(yxhelp::kOk)).left)
        << "the help button moves to the left";
    EXPECT_FALSE(wg::isChecked(help.control(yxhelp::kQuick)));
    // Escape closes and keeps the box's setting.
    wg::setChecked(help.control(yxhelp::kQuick), true);
    // Escape writes the box's state into SchnellHilfe and sets BibliothekGeaendert, because the
    // box was changed.
    gui::headless::pressKey(gui::VK_ESCAPE);
    pump();
    EXPECT_FALSE(help.open());
    EXPECT_TRUE(quick);
    EXPECT_TRUE(changed);
    // The help button opens the twin and closes.
    changed = false;
    help.load();
    EXPECT_TRUE(wg::isChecked(help.control(yxhelp::kQuick)));
    // The help button opens the HTML twin, the only path exists() accepts, and closes the window;
    // the box was not changed, so the changed flag stays false.
    help.winhelpClick();
    EXPECT_EQ(opened, std::vector<std::string>{"c:\\Y\\Rilo3.html"});
    EXPECT_FALSE(help.open());
    EXPECT_FALSE(changed) << "an unchanged box changes nothing";
    EXPECT_TRUE(logged.empty());
}

// A help that cannot be shown says why, and where the page lies on the disk, once the
// window has closed.
TEST_F(SmallWindows, HelpThatDoesNotOpenSaysWhyAndWhereThePageIs) {
    // The expected messages are built with root.native, so the paths told must match their native
    // form under the scoped test root.
    const sys::testing::ScopedTestRoot root;
    struct Case {
        const char* what;
        bool present, opens;
        std::vector<std::string> told;
    } cases[] = {
        {"opened", true, true, {}},
        {"no program shows it", true, false, {"slot284\r\n" + root.native("Y/Rilo3.html")}},
        {"no document", false, false, {"slot285\r\n" + root.native("Y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> told;
        HelpEnvironment env;
        env.InstallWurzel = "c:\\Y\\";
        env.HilfeDatei = "Rilo3.hlp";
        env.exists = [&c](const std::string& p) { return c.present && p == "c:\\Y\\Rilo3.html"; };
        env.open = [&c](const std::string&) { return c.opens; };
        env.log = [](const std::string&) {};
        env.tell = [&](const std::string& text) { told.push_back(text); };
        yxhelp shown(texts, env);
        shown.load();
        shown.winhelpClick();
        EXPECT_FALSE(shown.open());
        EXPECT_EQ(told, c.told);
    }
}

TEST_F(SmallWindows, RenameCaptionsAndButtons) {
    std::vector<std::string> stored;
    Msg msg(texts, [&](const std::string& a, const std::string& b) { stored = {a, b}; });
    msg.load("Name", "Second");
    // Rename captions and buttons come from slots 111 to 115.
    EXPECT_EQ(wg::text(msg.control(Msg::kLabel1)), "slot111");
    EXPECT_EQ(wg::text(msg.control(Msg::kLabel3)), "slot112");
    EXPECT_EQ(wg::text(msg.control(Msg::kLabel2)), "slot113");
    EXPECT_EQ(wg::text(msg.control(Msg::kAbb)), "slot114");
    EXPECT_EQ(wg::text(msg.control(Msg::kOk)), "slot115");
    msg.abbClick();
    EXPECT_FALSE(msg.open());
    // Cancel closes the dialog without calling the store callback.
    EXPECT_TRUE(stored.empty()) << "cancel only unloads";

    msg.FlowModus = true;
    msg.load("Flow", "");
    // In flow mode both labels come from keys instead of slots.
    EXPECT_EQ(wg::text(msg.control(Msg::kLabel1)), "key:M_RENAME_FLOW");
    EXPECT_EQ(wg::text(msg.control(Msg::kLabel3)), "key:M_FLOW_NAME");
    wg::setText(msg.control(Msg::kText1), "New");
    msg.okClick();
    // Ok passes the first box's new text and the unchanged second box, which was loaded empty.
    EXPECT_EQ(stored, (std::vector<std::string>{"New", ""}));
    EXPECT_FALSE(msg.open());
}

TEST_F(SmallWindows, ProgressBarClampsDrawsOnceAndCancels) {
    VBVerlauf progress(texts);
    progress.Starten("Importing");
    ASSERT_TRUE(progress.open());
    // The fill stays hidden until the first SetProzent.
    EXPECT_FALSE(progress.fillVisible());
    const double frame = progress.Rahmen().Width.value_or(0);
    ASSERT_GT(frame, 0);
    const gui::Rect first = gui::windowRect(progress.hwnd());
    progress.SetProzent(1.5);
    // 1.5 is clamped to 1.0, and a full bar's fill is as wide as its frame.
    EXPECT_EQ(progress.awert, 1.0);
    EXPECT_EQ(progress.Farbe().Width.value_or(-1), frame) << "full";
    EXPECT_TRUE(progress.fillVisible());
    progress.SetProzent(-1);
    EXPECT_EQ(progress.Farbe().Width.value_or(-1), 0) << "empty";
    const int draws = progress.draws();
    progress.SetProzent(0.5);
    progress.SetProzent(0.5);
    // Setting the same 0.5 twice draws once, since the second call changes nothing.
    EXPECT_EQ(progress.draws(), draws + 1) << "a repeated value draws once";
    // Only the first start scales the window.
    progress.Beenden();
    EXPECT_FALSE(progress.open());
    progress.Starten("Again");
    // After the second start the window has been scaled only once, so it keeps its first
    // rectangle, while the value goes back to 0.
    EXPECT_EQ(progress.scalings(), 1);
    EXPECT_EQ(gui::windowRect(progress.hwnd()), first);
    EXPECT_EQ(progress.awert, 0);
    // The Cancel command sets CancelClick and closes the window.
    gui::sendMessage(progress.hwnd(), gui::WM_COMMAND, VBVerlauf::kCancel, 0);
    EXPECT_TRUE(progress.CancelClick);
    EXPECT_FALSE(progress.open());
}

// The window names its job in its caption and bold label and shows the percentage done
// beside the bar.
TEST_F(SmallWindows, ProgressShowsItsTitleAndThePercentage) {
    VBVerlauf progress(texts);
    progress.Starten("Export Wav...");
    ASSERT_TRUE(progress.open());
    EXPECT_EQ(gui::getCaption(progress.hwnd()), "Export Wav...");
    EXPECT_EQ(progress.title(), "Export Wav...");
    EXPECT_EQ(progress.percentText(), "0 %");
    for (gui::HWND c : gui::children(progress.hwnd()))
        if (wg::controlId(c) == VBVerlauf::kCancel) {
            EXPECT_EQ(wg::text(c), "key:M_CANCEL");
        }
    const struct {
        double fraction;
        const char* shown;
    } cases[] = {{0.421, "42 %"}, {0.999, "99 %"}, {1.0, "100 %"}, {2.0, "100 %"}, {-0.5, "0 %"}};
    for (const auto& c : cases) {
        progress.SetProzent(c.fraction);
        EXPECT_EQ(progress.percentText(), c.shown) << c.fraction;
    }
    progress.Beenden();
    progress.Starten("Export Mp3...");
    EXPECT_EQ(gui::getCaption(progress.hwnd()), "Export Mp3...");
    // Starten resets the value, so the new job's label starts at 0 %.
    EXPECT_EQ(progress.percentText(), "0 %") << "a new job starts at nothing";
}

TEST_F(SmallWindows, ProgressRunsItsJobModallyUntilTheJobOrTheUserEndsIt) {
    VBVerlauf progress(texts);
    // The job ends the window from its fourth tick; the bar shows what the job set.
    progress.Starten("Encoding");
    int ticks = 0;
    // The tick runs again and again until the window closes; on the fourth tick the job sets 1.0
    // and calls Beenden, which ends the wait.
    progress.showModal(1, [&] {
        ++ticks;
        progress.SetProzent(ticks / 4.0);
        if (ticks == 4) progress.Beenden();
    });
    EXPECT_EQ(4, ticks);
    EXPECT_FALSE(progress.open());
    EXPECT_FALSE(progress.CancelClick);
    EXPECT_EQ(1.0, progress.awert);

    // Cancel during the job ends the modal wait with CancelClick; no tick runs after it.
    progress.Starten("Decoding");
    ticks = 0;
    progress.showModal(1, [&] {
        // Cancel on the second tick closes the window, so the loop ends before a third tick.
        if (++ticks == 2) gui::sendMessage(progress.hwnd(), gui::WM_COMMAND, VBVerlauf::kCancel, 0);
    });
    EXPECT_EQ(2, ticks);
    EXPECT_TRUE(progress.CancelClick);
    EXPECT_FALSE(progress.open());

    // Without Starten there is no window to wait on.
    progress.showModal(1, [&] { ++ticks; });
    EXPECT_EQ(2, ticks);
}

}  // namespace
}  // namespace yx::ui::windows
