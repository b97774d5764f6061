// The disk and web menus of the menu window, the debug window, and the windows that refuse
// to be built without what they call.
#include <gtest/gtest.h>

#include <functional>

#include "app/core/testing/refused_hooks.h"
#include "app/ui/windows/debug_window.h"
#include "app/ui/windows/menu_window.h"
#include "app/ui/windows/small_windows.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/kit/required.h"

namespace yx::ui::windows {
namespace {

class MenuWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::setScreenSize(1280, 1024);
        gui::headless::clearRecords();
        // The popup hook forwards to the headless menu, so the shown items and the canned answer
        // can be checked.
        env.popup = [](const std::vector<gui::MenuItem>& items, gui::Point at, int* child) {
            return gui::popupMenu(0, items, at, {}, child);
        };
        // Texts echo their keys, so each caption in preset is the key that was asked for.
        env.text = [](std::string_view k) { return std::string(k); };
        env.presetstart = [this](int16_t n) { calls.push_back("presetstart(" + std::to_string(n) + ")"); };
        env.normalPointer = [] {};
    }
    void TearDown() override {
        // The window is destroyed before shutdown, while the GUI backend it was made on is still
        // up.
        window.reset();
        gui::shutdown();
        gui::clearQuit();
    }
    MenuWindow& make() {
        window = std::make_unique<MenuWindow>(env);
        return *window;
    }

    MenuEnvironment env;
    std::unique_ptr<MenuWindow> window;
    std::vector<std::string> calls;
};

TEST_F(MenuWindowTest, DiskAndWebMenusByEdition) {
    struct Case {
        bool special, rilo4;
        int32_t art;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {true, false, 1, {"DISK_LOAD", "DISK_SAVE", "DISK_IMPORT", "DISK_EXPORT"}},
        {false, false, 1, {"DISK_LOAD", "DISK_SAVE", "DISK_IMPORT", "DISK_EXPORT", "DISK_AVI"}},
        {false, true, 1,
         {"DISK_LOAD", "DISK_SAVE", "DISK_IMPORT", "DISK_EXPORT", "DISK_AVI", "A_BACKGROUND_LOAD", "A_NEWMIX"}},
        {false, false, 2, {"M_WWWARCHIV", "M_WWWYAXO"}},
    };
    for (const Case& c : cases) {
        gui::headless::clearRecords();
        env.special = c.special;
        env.rilo4 = c.rilo4;
        MenuWindow& m = make();
        // Eight stale captions and a chosen item of 5 show that the menu replaces preset entirely
        // and resets chosenItem to 0.
        m.preset = {"old0", "old1", "old2", "old3", "old4", "old5", "old6", "old7"};
        m.chosenItem = 5;
        // The canned answer 1 comes back through the presetstart hook as presetstart(1).
        gui::headless::answerMenu(1);
        calls.clear();
        m.DiskMenueZeigen(c.art, 30, 40);
        EXPECT_EQ(m.MenueArt, c.art);
        EXPECT_EQ(m.chosenItem, 0);
        EXPECT_EQ(m.preset, c.captions);
        ASSERT_EQ(gui::headless::shownMenus().size(), 1u);
        EXPECT_EQ(gui::headless::shownMenus()[0].size(), c.captions.size());
        EXPECT_EQ(calls, std::vector<std::string>{"presetstart(1)"});
    }
    gui::headless::clearRecords();
    MenuWindow& m = make();
    m.preset = {"a", "b", "c"};
    // Art 3 builds no menu, yet preset is still cut back to its first entry.
    m.DiskMenueZeigen(3, 0, 0);
    EXPECT_TRUE(gui::headless::shownMenus().empty()) << "an unknown art shows nothing";
    EXPECT_EQ(m.preset, std::vector<std::string>{"a"}) << "items beyond 0 were unloaded first";
}

TEST_F(MenuWindowTest, DebugWindowStaysInFrontCopiesOnlyWhenCheckedAndEnds) {
    bool active = false;
    std::vector<std::string> seen;
    // The hooks record Schluss and EndeMeldung with its argument, and active is the flag the
    // window sets while it is open.
    R3Form debug({[&] { seen.push_back("Schluss"); }, [&](int32_t b) { seen.push_back("EndeMeldung" + std::to_string(b)); },
                  &active});
    debug.load();
    ASSERT_TRUE(debug.open());
    EXPECT_TRUE(active);
    EXPECT_EQ(gui::getCaption(debug.hwnd()), "Debug");
    EXPECT_TRUE(gui::getExStyle(debug.hwnd()) & gui::WS_EX_TOPMOST);
    gui::setClipboardText("before");
    debug.setLine(R3Form::kDebu3, "trace");
    debug.timerTick();
    // setLine alone does not reach the clipboard; each timer tick copies the line only while
    // Check2 is checked.
    EXPECT_EQ(gui::clipboardText(), "before") << "Check2 is off by default";
    gui::widgets::setChecked(debug.control(R3Form::kCheck2), true);
    debug.timerTick();
    EXPECT_EQ(gui::clipboardText(), "trace");
    // The Ende command calls Schluss only; closing the window then reports EndeMeldung with 12 and
    // clears the active flag.
    gui::sendMessage(debug.hwnd(), gui::WM_COMMAND, R3Form::kEnde, 0);
    EXPECT_EQ(seen, std::vector<std::string>{"Schluss"});
    gui::sendMessage(debug.hwnd(), gui::WM_CLOSE, 0, 0);
    EXPECT_EQ(seen.back(), "EndeMeldung12");
    EXPECT_FALSE(debug.open());
    EXPECT_FALSE(active);
}

// A window built without a hook it calls is refused at once with the hook's name, so a
// composition that forgets one fails at start instead of showing a menu item that does nothing.
TEST_F(MenuWindowTest, WindowsRefuseAMissingHookByName) {
    const WindowTexts texts{[](int32_t) { return std::string(); }, [](std::string_view) { return std::string(); }};
    bool flag = false;
    const auto help = [] {
        HelpEnvironment h;
        h.exists = [](const std::string&) { return false; };
        h.open = [](const std::string&) { return true; };
        h.log = [](const std::string&) {};
        h.tell = [](const std::string&) {};
        return h;
    };
    const auto debugEnv = [&flag] { return R3Form::Environment{[] {}, [](int32_t) {}, &flag}; };
    using Case = core::testing::RefusalCase<>;
    using core::testing::NoFixture;
    // Each case copies the complete fixture environment, lets a function null exactly one hook,
    // and builds the window from it.
    const auto menuWithout = [this](void (*empty)(MenuEnvironment&)) {
        return [this, empty](NoFixture&) {
            MenuEnvironment e = env;
            empty(e);
            MenuWindow m(e);
        };
    };
    const Case cases[] = {
        {"MenuEnvironment.popup", menuWithout([](MenuEnvironment& e) { e.popup = nullptr; })},
        {"MenuEnvironment.text", menuWithout([](MenuEnvironment& e) { e.text = nullptr; })},
        {"MenuEnvironment.presetstart", menuWithout([](MenuEnvironment& e) { e.presetstart = nullptr; })},
        {"MenuEnvironment.normalPointer", menuWithout([](MenuEnvironment& e) { e.normalPointer = nullptr; })},
        {"R3Form::Environment.Schluss", [&](NoFixture&) { auto e = debugEnv(); e.Schluss = nullptr; R3Form f(e); }},
        {"R3Form::Environment.EndeMeldung", [&](NoFixture&) { auto e = debugEnv(); e.EndeMeldung = nullptr; R3Form f(e); }},
        {"R3Form::Environment.DebugAktiv", [&](NoFixture&) { auto e = debugEnv(); e.DebugAktiv = nullptr; R3Form f(e); }},
        {"HelpEnvironment.exists", [&](NoFixture&) { auto h = help(); h.exists = nullptr; yxhelp w(texts, h); }},
        {"HelpEnvironment.open", [&](NoFixture&) { auto h = help(); h.open = nullptr; yxhelp w(texts, h); }},
        {"HelpEnvironment.log", [&](NoFixture&) { auto h = help(); h.log = nullptr; yxhelp w(texts, h); }},
        {"HelpEnvironment.tell", [&](NoFixture&) { auto h = help(); h.tell = nullptr; yxhelp w(texts, h); }},
        {"Msg.msgok", [&](NoFixture&) { Msg m(texts, nullptr); }},
        {"VBVerlauf::showModal.tick", [&](NoFixture&) { VBVerlauf v(texts); v.Starten("x"); v.showModal(1, nullptr); }},
    };
    // Each case must be refused, and the refusal must name the hook given in the case.
    core::testing::expectEachRefusedByName(cases);
}

}  // namespace
}  // namespace yx::ui::windows
