// The menu window's load with and without a dialog request, its sort items and Hyper
// submenus, the disk and web menus, the debug window, and the windows that refuse to be built
// without what they call.
#include <gtest/gtest.h>

#include <functional>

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
        env.popup = [](const std::vector<gui::MenuItem>& items, gui::Point at, int* child) {
            return gui::popupMenu(0, items, at, {}, child);
        };
        env.text = [](std::string_view k) { return std::string(k); };
        env.presetstart = [this](int16_t n) { calls.push_back("presetstart(" + std::to_string(n) + ")"); };
        env.normalPointer = [] {};
        env.openDialog = [this](int16_t r, gui::HWND owner) {
            calls.push_back("dialog(" + std::to_string(r) + (owner && owner == ownerSeen() ? ",menu)" : ")"));
        };
        env.DialogModus = &dialogMode;
        env.ExternerDialogOffen = &external;
        env.ClearTasten = [this] { calls.push_back("ClearTasten"); };
        env.ZeigeWindow = [this] { calls.push_back("ZeigeWindow"); };
        env.RWaveParam = [this](int32_t n, int32_t v) {
            calls.push_back("RWaveParam(" + std::to_string(n) + "," + std::to_string(v) + ")");
        };
        env.SortierModus = &sortMode;
        env.sorting = [this](int16_t m) { calls.push_back("sorting(" + std::to_string(m) + ")"); };
    }
    void TearDown() override {
        window.reset();
        gui::shutdown();
        gui::clearQuit();
    }
    MenuWindow& make() {
        window = std::make_unique<MenuWindow>(env);
        return *window;
    }
    gui::HWND ownerSeen() { return window ? window->hwnd() : 0; }

    MenuEnvironment env;
    std::unique_ptr<MenuWindow> window;
    std::vector<std::string> calls;
    int16_t dialogMode = 0, sortMode = 1;
    bool external = true;
};

TEST_F(MenuWindowTest, LoadServesTheDialogRequestThenEndsThePreview) {
    MenuWindow& m = make();
    m.load();
    EXPECT_EQ(calls, std::vector<std::string>{"RWaveParam(50,0)"}) << "without a request only the preview ends";
    EXPECT_TRUE(external);
    calls.clear();
    dialogMode = kWaveExportDialog;
    m.load();
    EXPECT_EQ(calls, (std::vector<std::string>{"dialog(3,menu)", "ClearTasten", "ZeigeWindow", "RWaveParam(50,0)"}));
    EXPECT_EQ(dialogMode, 0);
    EXPECT_FALSE(external);
    const gui::Rect r = gui::windowRect(m.hwnd());
    EXPECT_EQ(r.left, (1280 - 600) / 2);
    EXPECT_EQ(r.top, (1024 - 530) / 2);
    EXPECT_EQ(r.width(), 1) << "10 twips";
}

TEST_F(MenuWindowTest, SortItemsAndHyperSubmenus) {
    MenuWindow& m = make();
    EXPECT_TRUE(m.sortChecked()[0]) << "import order is checked at start";
    m.sortClick(1);
    EXPECT_EQ(m.sortChecked(), (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(sortMode, 2);
    EXPECT_EQ(calls, std::vector<std::string>{"sorting(-1)"});
    m.sortClick(3);
    EXPECT_EQ(sortMode, 8);

    std::array<std::string, 9> captions{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    std::array<std::vector<std::string>, 8> items;
    items[2] = {"c0", "c1", "c2"};
    gui::headless::answerMenu(2, 1);
    EXPECT_EQ(m.hypmenu({5, 5}, captions, items), (std::pair<int, int>{2, 1}));
    gui::headless::answerMenu(8);
    EXPECT_EQ(m.hypmenu({5, 5}, captions, items), (std::pair<int, int>{-1, -1}));
    const auto shown = gui::headless::shownMenus();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown[0].size(), 9u);
    EXPECT_EQ(shown[0][2].children.size(), 3u);
}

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
        m.preset = {"old0", "old1", "old2", "old3", "old4", "old5", "old6", "old7"};
        m.chosenItem = 5;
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
    m.DiskMenueZeigen(3, 0, 0);
    EXPECT_TRUE(gui::headless::shownMenus().empty()) << "an unknown art shows nothing";
    EXPECT_EQ(m.preset, std::vector<std::string>{"a"}) << "items beyond 0 were unloaded first";
}

TEST_F(MenuWindowTest, DebugWindowStaysInFrontCopiesOnlyWhenCheckedAndEnds) {
    bool active = false;
    std::vector<std::string> seen;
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
    EXPECT_EQ(gui::clipboardText(), "before") << "Check2 is off by default";
    gui::widgets::setChecked(debug.control(R3Form::kCheck2), true);
    debug.timerTick();
    EXPECT_EQ(gui::clipboardText(), "trace");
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
    const WindowTexts texts;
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
    struct Case {
        const char* missing;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"MenuEnvironment.popup", [&] { env.popup = nullptr; MenuWindow m(env); }},
        {"MenuEnvironment.text", [&] { env.text = nullptr; MenuWindow m(env); }},
        {"MenuEnvironment.presetstart", [&] { env.presetstart = nullptr; MenuWindow m(env); }},
        {"MenuEnvironment.normalPointer", [&] { env.normalPointer = nullptr; MenuWindow m(env); }},
        {"R3Form::Environment.Schluss", [&] { auto e = debugEnv(); e.Schluss = nullptr; R3Form f(e); }},
        {"R3Form::Environment.EndeMeldung", [&] { auto e = debugEnv(); e.EndeMeldung = nullptr; R3Form f(e); }},
        {"R3Form::Environment.DebugAktiv", [&] { auto e = debugEnv(); e.DebugAktiv = nullptr; R3Form f(e); }},
        {"HelpEnvironment.exists", [&] { auto h = help(); h.exists = nullptr; yxhelp w(texts, h); }},
        {"HelpEnvironment.open", [&] { auto h = help(); h.open = nullptr; yxhelp w(texts, h); }},
        {"HelpEnvironment.log", [&] { auto h = help(); h.log = nullptr; yxhelp w(texts, h); }},
        {"HelpEnvironment.tell", [&] { auto h = help(); h.tell = nullptr; yxhelp w(texts, h); }},
        {"Msg.msgok", [&] { Msg m(texts, nullptr); }},
        {"VBVerlauf::showModal.tick", [&] { VBVerlauf v(texts); v.Starten("x"); v.showModal(1, nullptr); }},
    };
    const MenuEnvironment full = env;
    for (const Case& c : cases) {
        env = full;
        try {
            c.build();
            ADD_FAILURE() << c.missing << " was accepted";
        } catch (const kit::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.missing) + " is not connected");
        }
    }
}

}  // namespace
}  // namespace yx::ui::windows
