// The sample list and the text field: layout, list files, categories and remembered entries,
// the scroller arithmetic in both directions, the reports, and the text field's styling.
#include "modules/special/tests/special_fixture.h"
#include "platform/gui/widgets.h"

namespace yx::special::testing {
namespace {

namespace w = gui::widgets;

// Writes a list file into the module folder, which the fixture sets as the store's application
// path.
void writeList(const std::string& file, const std::string& bytes) {
    ASSERT_TRUE(sys::writeFileAtomic(std::string(kModuleFolder) + "\\" + file, bytes.data(), bytes.size()));
}
// n lines "Hyper 0" to "Hyper n-1", each ended by CR LF.
std::string names(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "Hyper " + std::to_string(i) + "\r\n";
    return s;
}

// A list of 200x300 at 12 points whose related value binds the name display NAMEDISPLAY with its
// picture NAME_PIC. The fixture also adds the four category buttons and a vertical scroller tied
// to the list, with a head 20 px high.
class SampleListTest : public SpecialFixture {
  protected:
    SampleListTest() {
        ctx_.ModusWort = "HYPER";
        addElement(ctx_.store, "YX_SAMPLELIST", "Yx_Samplelist", 20, 30, 200, 300,
                   {{"fontsize", "12"}, {"related", "NAMEDISPLAY"}})
            .persistent = "Global";
        addElement(ctx_.store, "NAMEDISPLAY", "display", 0, 0, 100, 20).passive = "NAME_PIC";
        addPicture(ctx_.store, "NAME_PIC");
        for (const char* c : {"MELLOW", "ACID", "BASS", "XTRA"}) addElement(ctx_.store, c, "onoff", 0, 0, 10, 10);
        skin::SkinElement& s = addElement(ctx_.store, "SCROLLER1", "scroller", 300, 0, 20, 200, {{"related", "YX_SAMPLELIST"}});
        s.orientation = "vertical";
        s.pointerheight = 20;
        list_ = dynamic_cast<SampleList*>(&show("YX_SAMPLELIST"));
    }
    SampleList* list_ = nullptr;
};

TEST_F(SampleListTest, LayoutRowsAndListFileFields) {
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->Zeilen, 15) << "300 px at 12 pt and 96 dpi";
    EXPECT_EQ(gui::clientRect(list_->hwnd()).width(), 200);
    EXPECT_EQ(gui::clientRect(list_->listBox()).width(), 230) << "the bar lies beyond the window";
    writeList("tliste1.txt", names(40));
    // The word MELLOW reads tliste1.txt; 40 entries fill all 15 rows, and row 14 still ends inside
    // the 300 px.
    command("FillList", "MELLOW");
    EXPECT_EQ(list_->listCount(), 40);
    EXPECT_FALSE(w::itemRect(list_->listBox(), 14).empty());
    EXPECT_LE(w::itemRect(list_->listBox(), 14).bottom, 300) << "15 whole rows";

    // Unquoted commas split a line into entries, a quoted field keeps its comma, and a 5000-byte
    // line is cut to 4096 bytes. The 35 bytes end just before the third line's LF, so the run of x
    // follows a lone CR and still forms a fifth entry.
    writeList("tliste1.txt", std::string("Acid, Bass\r\n\"Acid, Bass\"\r\nnul\0byte\r\n", 35) + std::string(5000, 'x'));
    // The word in lower case reads the same file.
    command("FillList", "mellow");
    ASSERT_EQ(list_->listCount(), 5);
    EXPECT_EQ(list_->entry(0), "Acid");
    EXPECT_EQ(list_->entry(1), "Bass");
    EXPECT_EQ(list_->entry(2), "Acid, Bass");
    EXPECT_EQ(list_->entry(3).size(), 8u) << "a NUL byte is an ordinary byte";
    EXPECT_EQ(list_->entry(4).size(), SampleList::kMaxEntryBytes);
    command("FillList", "drums");
    EXPECT_EQ(list_->listCount(), 5) << "another word reads nothing";
}

TEST_F(SampleListTest, CategoriesRememberTheirEntries) {
    writeList("tliste3.txt", names(20));
    writeList("tliste1.txt", names(3));
    element("ACID").state = "active";
    // With ACID active, "acid" reads tliste3.txt.
    command("FillList", "acid");
    // A press on entry 7 (the list shows from entry 0).
    const gui::Rect r = w::itemRect(list_->listBox(), 7);
    // A press two pixels into row 7 selects it, remembers 7 for ACID and persists "7" under the
    // list's name. It also names "Hyper 7" on the display and to the host.
    list_->SampleList_MouseDown(1, 5, static_cast<float>(r.top + 2));
    EXPECT_EQ(list_->EintragAcid, 7);
    EXPECT_EQ(skin::SkinStore::GetEintrag(ctx_.store.PersistenzGlobal, "YX_SAMPLELIST"), "7");
    EXPECT_EQ(ctx_.store.Bitmaps[1].text, "Hyper 7") << "the name display shows the pressed entry";
    EXPECT_EQ(eventsLike("YaxoBefehl|SetzeName").back(), "YaxoBefehl|SetzeName|Hyper 7");

    form_->events.clear();
    // Refilling restores the remembered 7 without a Listclick report; 20 entries in 15 rows put
    // the top at most at 20 - 15 = 5.
    command("FillList", "acid");
    EXPECT_EQ(list_->listIndex(), 7);
    EXPECT_EQ(list_->topIndex(), 5) << "as near the top as the rows below it allow";
    EXPECT_TRUE(eventsLike("YaxoBefehl|Listclick").empty());

    element("ACID").state = "passive";
    element("MELLOW").state = "active";
    list_->EintragMellow = 9;
    // MELLOW remembers 9 but its file holds 3 entries, so the last entry, 2, is selected and
    // remembered, while ACID keeps its 7.
    command("FillList", "mellow");
    EXPECT_EQ(list_->listIndex(), 2) << "a shorter file selects its last entry";
    EXPECT_EQ(list_->EintragMellow, 2);
    EXPECT_EQ(list_->EintragAcid, 7);

    // An empty file selects nothing, remembers -1 and persists "-1".
    writeList("tliste1.txt", "");
    command("FillList", "mellow");
    EXPECT_EQ(list_->listIndex(), -1);
    EXPECT_EQ(skin::SkinStore::GetEintrag(ctx_.store.PersistenzGlobal, "YX_SAMPLELIST"), "-1");
}

// The start preset gives the list its entry before the list is filled (the entry then falls
// to -1); once the category's sounds arrive its first sound is chosen, so the Hyper plays.
TEST_F(SampleListTest, ACategoryFilledAfterItsPresetStartsOnItsFirstSound) {
    // Choosing entry 0 in the empty list leaves -1 remembered for MELLOW; the fill then selects
    // the first entry and names it once.
    element("MELLOW").state = "active";
    Long first = 0;
    list_->SetListEntryActive(first);
    EXPECT_EQ(list_->EintragMellow, -1);
    writeList("tliste1.txt", names(2));
    form_->events.clear();
    command("FillList", "mellow");
    EXPECT_EQ(list_->listIndex(), 0);
    EXPECT_EQ(list_->EintragMellow, 0);
    EXPECT_EQ(eventsLike("YaxoBefehl|SetzeName"), std::vector<std::string>{"YaxoBefehl|SetzeName|Hyper 0"});
}

TEST_F(SampleListTest, ScrollerFollowsTheListAndTheListTheScroller) {
    // 200 px give 10 rows, so 20 entries allow top entries 0 to 10.
    element("YX_SAMPLELIST").height = 200;
    list_->Start();
    ASSERT_EQ(list_->Zeilen, 10);
    for (int i = 0; i < 20; ++i) list_->AddEntry("e" + std::to_string(i));
    Long five = 5;
    list_->SetListEntryActive(five);
    // SetListEntryActive makes 5 the top entry: 180 / 11 x 5 + 10 = 91.8.
    EXPECT_EQ(element("SCROLLER1").startwert, 92);
    // Head positions map back to top entries: the head's half-height 10 is top 0, and positions
    // past the last top are held at top 10.
    const std::pair<Long, Long> cases[] = {{10, 0}, {100, 5}, {170, 9}, {185, 10}, {190, 10}};
    const Long scroller = *ctx_.store.ButtonCollection.item("SCROLLER1");
    for (auto [start, top] : cases) {
        element("SCROLLER1").startwert = start;
        values_.special().ScrolleListe(scroller);
        EXPECT_EQ(list_->topIndex(), top) << start;
    }
    // A horizontal scroller leaves the top where it was. A 200 px head on the 200 px track leaves
    // no travel, so the list goes to top 0.
    element("SCROLLER1").orientation = "horizontal";
    element("SCROLLER1").startwert = 10;
    values_.special().ScrolleListe(scroller);
    EXPECT_EQ(list_->topIndex(), 10) << "a horizontal scroller does not scroll the list";
    element("SCROLLER1").orientation = "vertical";
    element("SCROLLER1").pointerheight = 200;
    element("SCROLLER1").startwert = 150;
    values_.special().ScrolleListe(scroller);
    EXPECT_EQ(list_->topIndex(), 0) << "a head filling the track";

    // Index 30 lies past the last of the 20 entries and is held at 19.
    Long thirty = 30;
    list_->SetListEntryActive(thirty);
    EXPECT_EQ(thirty, 19) << "lowered in the caller's variable";
    EXPECT_EQ(list_->listIndex(), 19);
}

TEST_F(SampleListTest, ScrollerDragInTheSceneScrollsTheList) {
    // The store's scene hooks are the value parts, which pass the list's questions on to
    // these windows.
    EXPECT_EQ(&ctx_.store.sceneHooks(), &values_);
    // The list's questions pass from the store through the value parts to these windows, so the
    // drag below reaches the list without calling it directly.
    EXPECT_EQ(&values_.special(), static_cast<scenes::SpecialAnswers*>(&windows_));
    element("YX_SAMPLELIST").height = 200;
    list_->Start();
    ASSERT_EQ(list_->Zeilen, 10);
    for (int i = 0; i < 20; ++i) list_->AddEntry("e" + std::to_string(i));
    skin::SkinElement& s = element("SCROLLER1");
    s.order = "first";
    // The head starts at 10, under the press at 310,10 inside the scroller's span from 300 to 320.
    s.startwert = 10;
    // The scene's own mouse path and tick: press the head, drag it down, let go.
    auto window = std::make_shared<scenes::SceneWindow>(scenes_);
    scenes_.ElementMouseDown(*window, 1, 0, 310, 10);
    // Each move and tick sets the head to the pointer's y and the list follows: 100 gives top 5,
    // 185 the last top 10 and 55 top 2. Each step reports ScrollerChanged once.
    const std::pair<float, Long> steps[] = {{100, 5}, {185, 10}, {55, 2}};
    for (auto [y, top] : steps) {
        scenes_.ElementMouseMove(*window, 1, 0, 310, y);
        scenes_.SzenenTick();
        EXPECT_EQ(list_->topIndex(), top) << y;
    }
    EXPECT_EQ(element("SCROLLER1").startwert, 55);
    EXPECT_EQ(eventsLike("YaxoBefehl|ScrollerChanged").size(), 3u);
    scenes_.ElementMouseUp(*window, 1, 0, 310, 55);
    // After the release, a move with no button pressed changes nothing.
    scenes_.ElementMouseMove(*window, 0, 0, 310, 150);
    scenes_.SzenenTick();
    EXPECT_EQ(list_->topIndex(), 2) << "a released head moves nothing";
    scenes_.AktuelleForm.reset();
}

TEST_F(SampleListTest, ScrollerStepAtAndBelowTheRowCount) {
    element("YX_SAMPLELIST").height = 200;
    list_->Start();
    element("SCROLLER1").startwert = 55;
    // With 9 entries in 10 rows nothing scrolls and the head keeps 55; at 10 entries the head goes
    // to 10, half of its 20 px height.
    for (int i = 0; i < 9; ++i) list_->AddEntry("e");
    Long zero = 0;
    list_->SetListEntryActive(zero);
    EXPECT_EQ(element("SCROLLER1").startwert, 55) << "one entry fewer than the rows: unchanged";
    list_->AddEntry("e");
    list_->SetListEntryActive(zero);
    EXPECT_EQ(element("SCROLLER1").startwert, 10) << "as many entries as rows: half the head";
}

// A selection made through SetListEntryActive reports nothing. A down key moves from 3 to 4 and
// reports Listclick, but it neither names nor persists. A double click reports the chosen entry.
TEST_F(SampleListTest, ReportsByWhoSelected) {
    for (int i = 0; i < 20; ++i) list_->AddEntry("e" + std::to_string(i));
    Long three = 3;
    list_->SetListEntryActive(three);
    EXPECT_TRUE(eventsLike("YaxoBefehl|Listclick").empty()) << "a selection by the program";
    gui::setFocus(list_->listBox());
    gui::headless::pressKey(gui::VK_DOWN);
    // The message loop runs a few passes so that the key press is handled.
    for (int i = 0; i < 5; ++i) gui::pumpOnce();
    EXPECT_EQ(eventsLike("YaxoBefehl|Listclick"), std::vector<std::string>{"YaxoBefehl|Listclick|e4"});
    EXPECT_TRUE(eventsLike("YaxoBefehl|SetzeName").empty()) << "keys neither name nor persist";
    EXPECT_EQ(skin::SkinStore::GetEintrag(ctx_.store.PersistenzGlobal, "YX_SAMPLELIST"), "");
    list_->SampleList_DblClick();
    EXPECT_EQ(eventsLike("YaxoBefehl|ListDblclick"), std::vector<std::string>{"YaxoBefehl|ListDblclick|e4"});
}

TEST_F(SampleListTest, RelatedNamingNoElementBindsButPaintsNothing) {
    // A related value naming no element still binds the display, with element 0, and showName then
    // paints nothing.
    addElement(ctx_.store, "ROBOT_TEXTFELD", "Yx_TextFeld", 0, 0, 100, 40, {{"related", "NOSUCH"}});
    show("ROBOT_TEXTFELD");
    EXPECT_TRUE(windows_.Namensanzeige.present);
    EXPECT_EQ(windows_.Namensanzeige.element, 0);
    ctx_.store.Bitmaps[1].text = "before";
    windows_.showName("after");
    EXPECT_EQ(ctx_.store.Bitmaps[1].text, "before");
}

TEST_F(SampleListTest, TextFieldStylingAndSlots) {
    const struct {
        Long factor;
        Long points;
    } sizes[] = {{40, 14}, {20, 7}};
    for (auto [factor, points] : sizes) {
        // The font size follows SkinEinheit: 40 gives 14 points and 20 gives 7. By default the
        // font is Arial, the back colour white and the fore colour black.
        ctx_.store.SkinEinheit = factor;
        addElement(ctx_.store, "T" + std::to_string(factor), "Yx_TextFeld", 0, 0, 100, 40);
        auto* t = dynamic_cast<TextField*>(&show("T" + std::to_string(factor)));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->fontSize(), points);
        EXPECT_EQ(t->fontName(), "Arial");
        EXPECT_EQ(t->backColour(), 0xFFFFFF);
        EXPECT_EQ(t->foreColour(), 0);
    }
    // "0000FF" is the number 255, which is red in GDI's byte order; "zz" is not hexadecimal and
    // leaves the fore colour at 0.
    addElement(ctx_.store, "RED", "Yx_TextFeld", 0, 0, 100, 40, {{"backcolor", "0000FF"}, {"forecolor", "zz"}});
    auto* red = dynamic_cast<TextField*>(&show("RED"));
    EXPECT_EQ(red->backColour(), static_cast<int32_t>(gdi::rgb(255, 0, 0)));
    EXPECT_EQ(red->foreColour(), 0) << "not hexadecimal: the colour stays";
    // Each text field has its own slot in SpezialFenster and keeps its own text.
    auto* a = dynamic_cast<TextField*>(scenes_.SpezialFenster[static_cast<std::size_t>(element("T40").specialindex)].get());
    auto* b = dynamic_cast<TextField*>(scenes_.SpezialFenster[static_cast<std::size_t>(element("T20").specialindex)].get());
    ASSERT_TRUE(a && b && a != b);
    a->setText("one");
    b->setText("two");
    EXPECT_EQ(a->text(), "one");
    EXPECT_EQ(b->text(), "two");

    a->takeFocus();
    // Each key in the focused field sets LetzteEingabeZeit to the clock, so a second key 50 later
    // moves it on by 50.
    scenes_.LetzteEingabeZeit = 0;
    clock_.advance(50);
    gui::headless::pressKey('A');
    gui::pumpOnce();
    const Long first = scenes_.LetzteEingabeZeit;
    EXPECT_NE(first, 0);
    clock_.advance(50);
    gui::headless::pressKey('B');
    gui::pumpOnce();
    EXPECT_EQ(scenes_.LetzteEingabeZeit, first + 50) << "every key restarts the clock";
}

}  // namespace
}  // namespace yx::special::testing
