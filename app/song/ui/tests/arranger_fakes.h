// Recording fakes of the arranger's neighbours and a fixture with the test geometry:
// rows from (100, 50), row height 20, gap 4, 32 px per bar, the drum row at (100, 450),
// a page picture with a flat colour per row and a one-bar sample on track 2 at tick 256.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/song/ui/arranger_view.h"
#include "app/song/ui/tests/view_geometry.h"
#include "platform/gui/draw/gdi.h"

namespace yx::song::ui::testing {

using Log = std::vector<std::string>;

// Builds the log entries the tests compare against, such as "SetRot(2)" or
// "slider(10,20,30,40,16484,5000)": the name, then the arguments inside parentheses, joined by
// commas without spaces, and "name()" when there are none. Expected strings in the tests must
// match this format exactly.
inline std::string call(std::string name, std::initializer_list<int32_t> args = {}) {
    std::string s = std::move(name) + "(";
    bool first = true;
    // The first flag puts a comma only between arguments, never before the first one.
    for (int32_t a : args) {
        if (!first) s += ",";
        s += std::to_string(a);
        first = false;
    }
    return s + ")";
}

// A picture box with a real 32-bit surface behind it.
class FakeBox : public PictureBox {
  public:
    // Each box owns a 4096 by 64 surface DC for its whole lifetime and deletes it in the
    // destructor. Pixels the view draws into dc() can be read back with gdi::getPixel, as the
    // press test does to check the picture's colour.
    FakeBox() : dc_(gdi::createSurfaceDC(gdi::makeSurface(4096, 64, 32))) {}
    ~FakeBox() override { gdi::deleteDC(dc_); }
    // place and show only store what the view asks for. Tests then read rect() and visible() to
    // see where the dragged picture or the frame went and whether it is shown.
    void place(const gdi::Rect& r) override { rect_ = r; }
    gdi::Rect rect() const override { return rect_; }
    void show(bool on) override { visible_ = on; }
    bool visible() const override { return visible_; }
    gdi::HDC dc() override { return dc_; }

  private:
    gdi::HDC dc_;
    // A new box has an empty rectangle and stays hidden until the view places or shows it.
    gdi::Rect rect_{};
    bool visible_ = false;
};

// One drawText call on the page, kept with its position, width, text and colour name so ruler
// tests can look up what each cell shows.
struct RulerText {
    int32_t x, y, width;
    std::string text, colour;
};

// pages is a bit set of the pages taken as shown, and pageShown is true when any asked bit is set.
// With pages = kMainPage | kTimeStretchPage, both pageShown(kMainPage) and
// pageShown(kTimeStretchPage) answer true.
class FakePage : public ArrangerPage {
  public:
    int32_t pages = kMainPage;
    bool featurePage = false;  // a feature's page lies over the ruler
    // The bar ruler spans x 100 to 804 (22 cells of 32 px) and y 20 to 40. elementRect hands it
    // out only for the bar ruler's element number and gives an empty rectangle for any other.
    gdi::Rect ruler{100, 20, 100 + 22 * 32, 40};
    gdi::HDC alternative = 0;
    // Every rectangle the view invalidates, in call order; an empty list means no redraw was asked
    // for.
    std::vector<gdi::Rect> invalidated;
    std::vector<RulerText> texts;
    Log log;

    bool pageShown(int32_t bits) override { return (pages & bits) != 0; }
    bool featurePageShown() override { return featurePage; }
    void invalidate(const gdi::Rect& r) override { invalidated.push_back(r); }
    // Zero layout offsets keep page and surface coordinates equal in the tests.
    int32_t layoutX() override { return 0; }
    int32_t layoutY() override { return 0; }
    gdi::Rect elementRect(int32_t onr) override { return onr == core::elementNumber(core::Element::BarRuler) ? ruler : gdi::Rect{}; }
    void drawText(int32_t x, int32_t y, int32_t w, std::string_view text, std::string_view colour) override {
        texts.push_back({x, y, w, std::string(text), std::string(colour)});
    }
    void showField(std::string_view field, std::string_view text) override {
        log.push_back(std::string(field) + "=" + std::string(text));
    }
    // The mouse test expects "Mix=START" after a fine drag's release, so this name comes back
    // shown in capitals.
    std::string mixName() override { return "start"; }
    void setSlider(int32_t onr, int32_t v) override { log.push_back(call("slider", {onr, v})); }
    void setWert(int32_t onr, int32_t v) override { log.push_back(call("Wert", {onr, v})); }
    void showActive(int32_t onr) override { log.push_back(call("active", {onr})); }
    void hourglass(bool on) override { log.push_back(call("hourglass", {on ? 1 : 0})); }
    gdi::HDC alternativeBackground() override { return alternative; }

    // The last text drawn into a ruler cell (1-based), or null.
    const RulerText* cell(int32_t zelle) const {
        // The search runs from the newest text, so a cell redrawn later reports its latest look.
        // Cell z starts at x = ruler.left + 32 (z - 1), e.g. cell 3 at 164, and a cell never drawn
        // gives null.
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->x == ruler.left + 32 * (zelle - 1)) return &*it;
        return nullptr;
    }
};

// Transport state the view reads and writes. setRedBar and setLoop change state silently, while
// SetRot and the playback calls also log, so transport.log shows only those.
class FakeTransport : public ArrangerTransport {
  public:
    // rot is the red bar, and left and right are the loop range; tests set them before a call and
    // read them after.
    int32_t rot = 0, left = 0, right = 0, column = 0;
    bool loopSwitch = false, isPlaying = false;
    Log log;

    int32_t RotTakt() override { return rot; }
    void setRedBar(int32_t bar) override { rot = bar; }
    int32_t LoopLinks() override { return left; }
    int32_t LoopRechts() override { return right; }
    void setLoop(int32_t l, int32_t r) override {
        left = l;
        right = r;
    }
    bool LoopSchalter() override { return loopSwitch; }
    bool playing() override { return isPlaying; }
    int32_t cursorColumn() override { return column; }
    void SetRot(int32_t bar) override {
        rot = bar;
        log.push_back(call("SetRot", {bar}));
    }
    void AllStop(std::string_view mode) override { log.push_back("AllStop " + std::string(mode)); }
    void PlayInit(std::string_view mode) override { log.push_back("PlayInit " + std::string(mode)); }
    void RotPlayRestart() override { log.push_back("RotPlayRestart"); }
    void SofortAus(std::string_view) override {}
};

// Logs each call in order. With forward unset the calls do nothing more and AuswahlAufheben
// answers removedMark, so placements stay where they are and each test case starts from the same
// song.
class FakeEditing : public ArrangerEditing {
  public:
    bool removedMark = false;
    Log log;
    // When set, every call goes on to the real editing after it is logged.
    ArrangerEditing* forward = nullptr;
    bool AuswahlAufheben() override {
        log.push_back("AuswahlAufheben");
        return forward ? forward->AuswahlAufheben() : removedMark;
    }
    void MarkierenImRechteck(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clear) override {
        // The clear flag is logged as 1 or 0, e.g. "MarkierenImRechteck(150,60,250,140,1)".
        log.push_back(call("MarkierenImRechteck", {x1, y1, x2, y2, clear ? 1 : 0}));
        if (forward) forward->MarkierenImRechteck(x1, y1, x2, y2, clear);
    }
    void PlatzierungenVerschieben(int32_t track, int32_t tick, bool copy) override {
        // The copy flag picks the entry name, giving "copy(2,640)" or "move(2,640)".
        log.push_back(call(copy ? "copy" : "move", {track, tick}));
        if (forward) forward->PlatzierungenVerschieben(track, tick, copy);
    }
    void UndoSpeichern() override {
        log.push_back("UndoSpeichern");
        if (forward) forward->UndoSpeichern();
    }
};

// The sample list: fills the tile context with the sample's colour (selected look brighter).
class FakeList : public SampleListPort {
  public:
    // The fixture creates tile; tiles counts how often a sample was drawn into it.
    gdi::HDC tile = 0;
    int32_t tiles = 0;
    Log log;
    // Red is fixed at 200, green is the sample number times 10 modulo 256, and blue tells the
    // mark, so kSample marked gives rgb(200, 50, 255). A pixel read from a drawn picture thus
    // shows which sample and which look were used.
    static gdi::ColorRef colourOf(int32_t sample, bool marked) {
        return gdi::rgb(200, sample * 10 % 256, marked ? 255 : 0);
    }
    void SampleToHdc(int32_t sample, bool marked) override {
        ++tiles;
        // Filling the whole 4096 by 64 tile means any pixel of it carries the colour.
        gdi::fillSolid(tile, gdi::Rect{0, 0, 4096, 64}, colourOf(sample, marked));
    }
    void SelSa(int32_t shift, int32_t x, int32_t y, int32_t w, int32_t h) override {
        log.push_back(call("SelSa", {shift, x, y, w, h}));
    }
    void rowUp() override { log.push_back("rowUp"); }
    void rowDown() override { log.push_back("rowDown"); }
};

class FakeEditView : public EditViewPort {
  public:
    Log log;
    void prepareEditView(int32_t t, int32_t i, int32_t top, int32_t x) override {
        log.push_back(call("prepare", {t, i, top, x}));
    }
    void closeQuickSlider() override {}
    void SEDraw(int32_t) override {}
    // Returns 6; the mouse test expects the view's QuickRegler to read 7 after this call.
    int32_t createQuickSlider(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t step) override {
        log.push_back(call("slider", {x, y, w, h, value, step}));
        return 6;
    }
    // A fixed volume of 100, which the view passes on as the slider start 100 + 16384.
    int32_t volume() override { return 100; }
};

class FakeGroove : public GroovePort {
  public:
    Log log;
    void SetTaktLeds(int32_t bar) override { log.push_back(call("SetTaktLeds", {bar})); }
    bool DrumDoppelTest(int32_t) override { return false; }
};

inline constexpr int32_t kSample = 5;
inline constexpr int32_t kOtherSample = 7;
inline constexpr int32_t kScreenW = 1000, kScreenH = 520;

// Rows 0 to 15 get red parts 0 to 105 and row 99 gets 181. So the rows and the drum row all differ
// from each other and from the tile colours, whose red is 200.
inline gdi::ColorRef rowColour(int32_t row) { return gdi::rgb(row * 7 % 256, 40, 90); }

class ArrangerFixture : public ::testing::Test {
  protected:
    // The view gets references to the fakes, so song and the fakes must be declared before view.
    // Members are built in declaration order, and moving view up would hand it objects not yet
    // built.
    explicit ArrangerFixture(core::Edition ed = core::BuildEdition(core::EditionKind::Rilo3))
        : song(ed), view(song, ArrangerNeighbours{page, transport, editing, list, editView, groove}) {
        // Screen-sized surfaces for drawing into and for the page picture, plus the tile the
        // sample list fills.
        target = gdi::createSurfaceDC(gdi::makeSurface(kScreenW, kScreenH, 32));
        background = gdi::createSurfaceDC(gdi::makeSurface(kScreenW, kScreenH, 32));
        list.tile = gdi::createSurfaceDC(gdi::makeSurface(4096, 64, 32));
        // The page picture: a flat colour per row, row r from 50 + 24 r; the drum row colour 99.
        for (int32_t r = 0; r < 16; ++r) gdi::fillSolid(background, gdi::Rect{0, 50 + 24 * r, kScreenW, 74 + 24 * r}, rowColour(r));
        gdi::fillSolid(background, gdi::Rect{0, 450, kScreenW, 470}, rowColour(99));
        // The view needs these surfaces and boxes before any drawing or mouse call.
        view.SpurenAnsichtInit(testGeometry(&sampi, &rahmen, list.tile, target, background));
        addSample(kSample, 1);
        addSample(kOtherSample, 1);
        // The one placement every test starts with. Tick 256 at 128 ticks per bar is bar 2
        // counting from 0, drawn from x 164 (100 + 256 / 4) to 196 and from y 98 in row 2.
        place(2, 256, kSample);
    }
    // Only the three DCs made here are deleted; sampi and rahmen delete their own.
    ~ArrangerFixture() override {
        gdi::deleteDC(target);
        gdi::deleteDC(background);
        gdi::deleteDC(list.tile);
    }

    // Sets a sample's length in bars and its width in pixels, at 32 per bar.
    void addSample(int32_t n, int32_t bars) {
        song.library.Takte[static_cast<size_t>(n)] = bars;
        song.library.Breite[static_cast<size_t>(n)] = bars * 32;
    }
    // Appends a placement (callers keep each track in time order); returns its index.
    int32_t place(int32_t track, int32_t pos, int32_t sample) {
        Spur& s = song.Spuren[static_cast<size_t>(track)];
        s.Slots[static_cast<size_t>(s.Anzahl)] = Platzierung{pos, static_cast<int16_t>(sample)};
        return s.Anzahl++;
    }
    // Returns a reference so tests can set Markiert or SampleNr directly.
    Platzierung& slot(int32_t track, int32_t i) {
        return song.Spuren[static_cast<size_t>(track)].Slots[static_cast<size_t>(i)];
    }
    gdi::ColorRef pixel(int32_t x, int32_t y) const { return gdi::getPixel(target, x, y); }
    // rgb(1, 2, 3) is used by no row and no tile, so any pixel that differs from it was drawn.
    void clearScreen() { gdi::fillSolid(target, gdi::Rect{0, 0, kScreenW, kScreenH}, gdi::rgb(1, 2, 3)); }
    void drawAll() {
        song.AlleSpurenNeu();
        view.SpurenZeichnen();
    }

    SongContext song;
    FakePage page;
    FakeTransport transport;
    FakeEditing editing;
    FakeList list;
    FakeEditView editView;
    FakeGroove groove;
    FakeBox sampi, rahmen;
    gdi::HDC target = 0, background = 0;
    ArrangerView view;
};

}  // namespace yx::song::ui::testing
