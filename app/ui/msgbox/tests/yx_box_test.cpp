// The skinned message box on the headless screen, with the skinning controls created
// in-process and the generated skin: results by key and click, the layout it sets, the
// defaults, the fallback to the system box and the skinned menu.
#include <gtest/gtest.h>

#include <functional>

#include "app/ui/msgbox/box_layout.h"
#include "app/ui/msgbox/yx_box.h"
#include "content/ui/ui_skin.h"
#include "outside/activeskin/activeskin_ids.h"
#include "outside/activeskin/skin_controls.h"
#include "platform/gui/headless.h"
#include "platform/kit/required.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ui::msgbox {
namespace {

bool createInProcess(std::string_view progId, com::Ref<com::Object>& out) {
    // Makes only the three skin controls in process; the result says whether out holds an object
    // afterwards.
    if (progId == activeskin::kSkinFormProgId) out = com::makeRef<activeskin::SkinForm>();
    else if (progId == activeskin::kSkinButtonProgId) out = com::makeRef<activeskin::SkinButton>();
    else if (progId == activeskin::kSkinLabelProgId) out = com::makeRef<activeskin::SkinLabel>();
    return static_cast<bool>(out);
}

class SkinnedBox : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        // Each test starts on a fresh headless backend with a fixed 1024x768 screen.
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::setScreenSize(1024, 768);
        // The generated dark skin is written as prog/yxskn.skn. The fallback test overwrites this
        // same file to break the skin.
        root_.writeNative("prog/yxskn.skn", content::darkSkinText());
        for (auto [k, v] : {std::pair{"M_OK", "OK"}, {"M_CANCEL", "Cancel"}, {"M_YES", "Yes"}, {"M_NO", "No"},
                            {"M_PROGEND_TITLE", "Yaxo"}})
            texts.offer(k, v);
        env.texts = &texts;
        env.programFolder = "c:\\prog\\";
        env.create = createInProcess;
        // The system box goes to the layer's own message box, which the headless backend records
        // in shownMessageBoxes.
        env.systemBox = [](const std::string& t, const std::string& ti, uint32_t b) {
            return gui::messageBox(0, t, ti, b);
        };
        env.fontFace = "Courier New";
        // Records each pointer change, so a test can check busy-then-normal around a message.
        env.pointer = [this](bool busy) { pointers.push_back(busy); };
    }
    void TearDown() override {
        // Shutting the backend down and clearing the quit state keeps one test's windows and quit
        // request out of the next.
        gui::shutdown();
        gui::clearQuit();
    }

    // Runs fn from a timer once the box is up (the modal loop serves timers).
    void whenShown(std::function<void(gui::HWND box)> fn) {
        gui::CreateParams p;
        p.rect = {0, 0, 10, 10};
        p.style = gui::WS_POPUP;
        // A small popup owns the timer, because timers keep firing inside the box's modal loop.
        helper_ = gui::createWindow(p);
        pending_ = std::move(fn);
        // The procedure is installed before the timer starts, so the first tick already finds it.
        helperProc();
        gui::setTimer(helper_, 1, 5);
    }

    text::TextTabelle texts;
    BoxEnvironment env;
    std::vector<bool> pointers;  // the pointer around each message: busy, then normal

  private:
    void helperProc() {
        gui::setProc(helper_, [this](gui::HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
            if (m != gui::WM_TIMER) return gui::defaultProc(h, m, wp, lp);
            const gui::HWND focus = gui::getFocus();
            // The box is found as the top-level window of the focused window.
            const gui::HWND box = focus ? gui::topLevelOf(focus) : 0;
            // fn waits until the focused top level is a visible Yx_Box; until then every tick does
            // nothing and the timer keeps running.
            if (box && gui::className(box) == "Yx_Box" && gui::isVisible(box) && pending_) {
                // The timer is killed and pending_ cleared before fn runs, so fn runs only once,
                // even if it pumps messages itself.
                gui::killTimer(helper_, 1);
                auto fn = std::move(pending_);
                pending_ = nullptr;
                fn(box);
            }
            return 0;
        });
    }
    gui::HWND helper_ = 0;
    std::function<void(gui::HWND)> pending_;
};

TEST_F(SkinnedBox, KeysAndButtonsGiveTheResultCodes) {
    struct Case {
        const char* name;
        int code;
        std::vector<int> keys;
        int result;
    };
    // Keys are pressed before the box opens and are consumed by its modal loop. With
    // Yes/No/Cancel, Escape answers No (7), not Cancel. 'A' and Tab are ignored before Return
    // answers Yes.
    const Case cases[] = {
        {"Yes/No, Escape", 260, {gui::VK_ESCAPE}, 7},
        {"Yes/No, Return", 260, {gui::VK_RETURN}, 6},
        {"OK/Cancel, Return", 49, {gui::VK_RETURN}, 1},
        {"OK/Cancel, Escape", 49, {gui::VK_ESCAPE}, 2},
        {"OK/Cancel, Space", 1, {gui::VK_SPACE}, 1},
        {"Yes/No/Cancel, Escape takes No", 3, {gui::VK_ESCAPE}, 7},
        {"other keys do nothing", 4, {'A', gui::VK_TAB, gui::VK_RETURN}, 6},
    };
    MessageBoxes boxes(env);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k : c.keys) gui::headless::pressKey(k);
        EXPECT_EQ(boxes.MeldungsBox("Quit?", c.code, "Yaxo"), c.result);
    }
    // Codes without captions return 0, and the system box is never shown for them.
    for (int code : {2, 5, 6, 7}) EXPECT_EQ(boxes.MeldungsBox("nothing", code, "Yaxo"), 0) << code;
    EXPECT_TRUE(gui::headless::shownMessageBoxes().empty()) << "the system box is not used";
}

// The pointer shows the hourglass while a message is prepared and the arrow while it waits;
// a box built without any of its hooks is refused by the hook's name.
TEST_F(SkinnedBox, EveryHookIsRequiredAndThePointerShowsBusyThenNormal) {
    gui::headless::pressKey(gui::VK_RETURN);
    EXPECT_EQ(MessageBoxes(env).MeldungsBox("Quit?", gui::MB_YESNO, "Yaxo"), gui::IDYES);
    // One message gives exactly one busy and one normal pointer change.
    EXPECT_EQ(pointers, (std::vector<bool>{true, false}));
    const std::vector<std::pair<std::string, std::function<void(BoxEnvironment&)>>> unbound = {
        {"create", [](BoxEnvironment& e) { e.create = nullptr; }},
        {"systemBox", [](BoxEnvironment& e) { e.systemBox = nullptr; }},
        {"pointer", [](BoxEnvironment& e) { e.pointer = nullptr; }},
    };
    for (const auto& [name, leaveOut] : unbound) {
        // A copy of the complete environment with one hook cleared. Both MessageBoxes and YxBox
        // must refuse it, by that hook's name.
        BoxEnvironment partial = env;
        leaveOut(partial);
        for (const auto& build : std::vector<std::function<void()>>{[&] { MessageBoxes b(partial); },
                                                                    [&] { YxBox b(partial); }}) {
            try {
                build();
                ADD_FAILURE() << "a box without its " << name << " was built";
            } catch (const kit::UnboundHook& e) {
                EXPECT_EQ(std::string(e.what()), "BoxEnvironment." + name + " is not connected");
            }
        }
    }
}

TEST_F(SkinnedBox, ClicksCloseAndAnIgnoredEscape) {
    // Button 3 of Yes/No/Cancel, clicked on its face.
    {
        YxBox box(env);
        ASSERT_TRUE(box.load());
        whenShown([&](gui::HWND w) {
            const YxBox::Placed face = box.part("button.drei");
            const gui::Rect r = gui::windowRect(w);
            // Face positions are relative to the box, so the window's origin is added to click at
            // the centre of the screen face.
            gui::headless::click(r.left + face.left + face.width / 2, r.top + face.top + face.height / 2);
        });
        // The third face of code 3 is Cancel: resultFor(3, 3) = 2, while Ergebnis keeps the
        // pressed index 3.
        EXPECT_EQ(box.MsgBox2("Save?", 3, "Yaxo"), 2);
        EXPECT_EQ(box.Ergebnis, 3);
    }
    // Closed without a button.
    {
        YxBox box(env);
        ASSERT_TRUE(box.load());
        whenShown([&](gui::HWND w) { gui::postMessage(w, gui::WM_CLOSE, 0, 0); });
        // A close without a press returns 0.
        EXPECT_EQ(box.MsgBox2("Go on?", 4, "Yaxo"), 0);
    }
    // With OK alone, Escape does nothing: the box is still open when the close comes.
    {
        // With OK alone, the queued Escape must leave the box open; only the posted close ends it,
        // with 0.
        YxBox box(env);
        ASSERT_TRUE(box.load());
        bool stillOpen = false;
        gui::headless::pressKey(gui::VK_ESCAPE);
        whenShown([&](gui::HWND w) {
            stillOpen = gui::isVisible(w);
            gui::postMessage(w, gui::WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(box.MsgBox2("Done.", 0, "Yaxo"), 0);
        EXPECT_TRUE(stillOpen);
    }
}

TEST_F(SkinnedBox, LaysOutButtonsTextAndTitle) {
    YxBox box(env);
    ASSERT_TRUE(box.load());
    // 140 is Knopfzeile(15): 3200/15 - 73, rounded.
    EXPECT_EQ(box.Knopfzeile, 140);
    gui::headless::pressKey(gui::VK_RETURN);
    EXPECT_EQ(box.MsgBox2("Quit the program?", 260, ""), 6);
    EXPECT_EQ(gui::getCaption(box.window()), "Yaxo") << "an empty title takes M_PROGEND_TITLE";
    EXPECT_EQ(box.part("title").text, "Yaxo");
    EXPECT_EQ(box.KnopfAnzahl, 2);
    // Two buttons fit, so the width stays at 466, the truncated 7000/15.
    EXPECT_EQ(box.boxWidth(), 466);
    // Each face is KnopfBreite + 50 wide, and its left edge follows buttonLefts with s = 233, half
    // the box.
    const int32_t w = box.KnopfBreite + 50;
    const std::array<int32_t, 4> lefts = buttonLefts(2, 233, w);
    const char* faces[] = {"button.eins", "button.zwei", "button.drei", "button.vier"};
    for (size_t k = 0; k < 4; ++k) {
        const YxBox::Placed f = box.part(faces[k]);
        EXPECT_EQ(f.top, 140) << faces[k];
        EXPECT_EQ(f.height, 26) << faces[k];
        EXPECT_EQ(f.left, lefts[k]) << faces[k];
        if (k < 2) {
            EXPECT_EQ(f.width, w) << faces[k];
        }
    }
    EXPECT_EQ(box.part("button.eins").text, "Yes");
    // The third face is unused with two buttons and is parked at kUnusedFaceLeft.
    EXPECT_EQ(box.part("button.drei").left, kUnusedFaceLeft);

    // The short-text rule: centred, above the buttons.
    const YxBox::Placed l = box.label();
    EXPECT_EQ(l.text, "Quit the program?");
    // The label is centred on 233, half the box width.
    EXPECT_EQ(l.left, static_cast<int32_t>(std::lround(233 - l.width / 2.0))) << "centred";
    EXPECT_GT(l.width, 0);
    EXPECT_LT(l.top + l.height, 140 + 26) << "the text stands above the buttons";
    // The label is 0x00FFFF outside the Kolbo edition.
    EXPECT_EQ(box.labelColour(), 0x00FFFF);
    // The title strip centres the title: both fill pieces equal.
    const int32_t edge = box.part("top-edge").width, tl = box.part("top-left").width, tr = box.part("top-right").width;
    EXPECT_EQ(edge, 466);
    EXPECT_EQ(box.part("part1").width, box.part("part2").width);
    EXPECT_GT(box.part("part1").width, 0);
    // Each piece is smaller than half the strip between the corners, because titlePieceWidth also
    // subtracts the title and 40.
    EXPECT_LT(box.part("part1").width, (edge - tl - tr) / 2);

    // The frame shows the text in its colour and the two faces.
    gdi::SurfacePtr f = box.frame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width, 466);
}

TEST_F(SkinnedBox, WideCaptionsWidenTheBoxAndLongTextsWrap) {
    texts.offer("M_X", "");
    env.kolbo = true;
    YxBox box(env);
    ASSERT_TRUE(box.load());
    box.SetButtons("Retry the download", "Cancel the download", "Keep the old version", "Ask me later please");
    gui::headless::pressKey(gui::VK_ESCAPE);  // no No/Cancel caption: nothing
    whenShown([](gui::HWND w) { gui::postMessage(w, gui::WM_CLOSE, 0, 0); });
    std::string words;
    // 400 words make 2000 characters, far wider than any box, so the text must wrap.
    for (int i = 0; i < 400; ++i) words += "word ";
    EXPECT_EQ(box.ZeigeMeldung(words, "Update"), 0);
    // "Keep the old version" has 20 characters, against 19, 19 and 18 for the others, so the third
    // caption is the longest.
    EXPECT_EQ(box.FindLaengster(), 3);
    // For a tall wrapped text, the box is the label's width plus 40.
    EXPECT_EQ(box.boxWidth(), box.label().width + 40) << "a wrapped text taller than 156 pixels sizes the box";
    EXPECT_EQ(box.labelColour(), 0xFFFFFF) << "white in the Kolbo edition";
    EXPECT_LE(box.label().width, 4 * (box.KnopfBreite + 50) + 70 - 40) << "the text wraps at the box width";
    EXPECT_GT(box.label().height, 156) << "a tall wrapped text";
}

TEST_F(SkinnedBox, CaptionDefaultsAreAddedOnceAndKeepPresentKeys) {
    text::TextTabelle bare;
    // M_CANCEL is present with an empty text, while M_YES and M_NO are absent.
    bare.offer("M_CANCEL", "");
    env.texts = &bare;
    MessageBoxes boxes(env);
    gui::headless::pressKey(gui::VK_RETURN);
    EXPECT_EQ(boxes.MeldungsBox("Quit?", gui::MB_YESNO, "Yaxo"), gui::IDYES);
    EXPECT_EQ(bare.Text("M_YES"), "Yes");
    EXPECT_EQ(bare.Text("M_NO"), "No");
    EXPECT_EQ(bare.Text("M_CANCEL"), "") << "a key present with an empty text keeps it";
    const long keys = bare.keyCount();
    gui::headless::pressKey(gui::VK_ESCAPE);
    EXPECT_EQ(boxes.MeldungsBox("Quit?", gui::MB_YESNO, "Yaxo"), gui::IDNO);
    // An unchanged key count shows that the defaults were added only on the first call.
    EXPECT_EQ(bare.keyCount(), keys);
}

TEST_F(SkinnedBox, WithoutTheSkinTheSystemBoxAsksTheSameQuestion) {
    // Text that is not a skin makes the box fall back to the system box.
    root_.writeNative("prog/yxskn.skn", "not a skin");
    struct Asked {
        std::string text, titel;
        uint32_t buttons;
    };
    std::vector<Asked> asked;
    env.systemBox = [&](const std::string& t, const std::string& ti, uint32_t b) {
        asked.push_back({t, ti, b});
        return gui::IDNO;
    };
    MessageBoxes boxes(env);
    EXPECT_EQ(boxes.MeldungsBox("Quit the program?", gui::MB_YESNO | gui::MB_DEFBUTTON2, "Yaxo"), gui::IDNO);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Quit the program?");
    EXPECT_EQ(asked[0].titel, "Yaxo");
    // The flags, including MB_DEFBUTTON2, reach the system box unchanged, and its IDNO is returned
    // as is.
    EXPECT_EQ(asked[0].buttons, gui::MB_YESNO | gui::MB_DEFBUTTON2);
    // Without the controls, and through the layer's own box.
    env.systemBox = [](const std::string& t, const std::string& ti, uint32_t b) {
        return gui::messageBox(0, t, ti, b);
    };
    // A create hook that makes no controls also falls back, here through the headless layer's box,
    // answered in advance with IDYES.
    env.create = [](std::string_view, com::Ref<com::Object>&) { return false; };
    gui::headless::answerMessageBox(gui::IDYES);
    EXPECT_EQ(MessageBoxes(env).MeldungsBox("Really?", gui::MB_YESNO, "Yaxo"), gui::IDYES);
    ASSERT_EQ(gui::headless::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(gui::headless::shownMessageBoxes()[0].text, "Really?");
}

TEST_F(SkinnedBox, MakeMenueShowsTheMenuInTheSkinsColours) {
    MessageBoxes boxes(env);
    // The headless menu is answered in advance with item 1.
    gui::headless::answerMenu(1);
    EXPECT_EQ(boxes.MakeMenue(0, {{"Load", false, true}, {"Save", false, true}}, {40, 40}), 1);
    const auto styles = gui::headless::shownMenuStyles();
    ASSERT_EQ(styles.size(), 1u);
    // The expected colours and font come from parsing the same skin text.
    const activeskin::SkinResult skin = activeskin::parseSkin(content::darkSkinText(), "c:\\prog\\");
    ASSERT_TRUE(skin.skin);
    EXPECT_EQ(styles[0].fill, skin.skin->menu.fill);
    EXPECT_EQ(styles[0].highlight, skin.skin->menu.highlight);
    EXPECT_EQ(styles[0].fontFace, skin.skin->menu.fontFace);

    // A menu with a submenu takes its path through the skinned menu too.
    const std::vector<gui::MenuItem> nested = {{"Hyper", false, true, {{"One", false, true}, {"Two", false, true}}}};
    int child = -1;
    // Picks top item 0 and its child 1; the child index comes back through the pointer argument.
    gui::headless::answerMenu(0, 1);
    EXPECT_EQ(boxes.MakeMenue(0, nested, {40, 40}, &child), 0);
    EXPECT_EQ(child, 1);
    ASSERT_EQ(gui::headless::shownMenuStyles().size(), 2u);
    EXPECT_EQ(gui::headless::shownMenuStyles()[1].fill, skin.skin->menu.fill);
}

}  // namespace
}  // namespace yx::ui::msgbox
