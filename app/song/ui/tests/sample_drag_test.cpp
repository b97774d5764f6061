// The sample drag over the real sample list, arranger view and editing commands in the
// arranger's test geometry (rows from (100, 50), 24 px apart, 32 px per bar, the drum row at
// y 450, no layout offset); the window, the tools, the imports and the download form are
// recording fakes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "app/song/ui/arranger_editing_commands.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/tests/arranger_fakes.h"
#include "app/song/ui/tests/list_fixture.h"
#include "platform/kit/required.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"
#include "app/song/ui/testing/recording_mix_commands.h"
#include "app/song/testing/fake_dialogs.h"

namespace yx::song::ui::testing {
namespace {

constexpr int32_t kUserSample = 10205;
// The pad test gives this sample group 2, which makes it a drum loop there.
constexpr int32_t kDrumLoop = 4001;

// Drop source for DropEreignis: Data() returns the dropped items and GetDragPos returns the
// position in twips. The tests pass pixels times 15.
class FakeDragWindow : public DragWindowPort {
  public:
    std::vector<std::string> items;
    double twipsX = 0, twipsY = 0;
    std::vector<std::string> Data() override { return items; }
    void GetDragPos(double& x, double& y) override {
        x = twipsX;
        y = twipsY;
    }
    bool IsDragging() override { return false; }
    void StartDrag(int32_t, int32_t) override {}
    void StopDrag() override {}
};

// Records each port call in order in calls, answers queries from the flags below, and hands
// placement, import and download to the optional functions that the fixture or a test sets.
class FakeDragPorts : public SampleDragPorts {
  public:
    Log calls;
    int32_t pages = kMainPage;
    PictureBox* picture = nullptr;
    PictureBox* rahmen = nullptr;
    std::map<int32_t, gdi::Rect> elements;
    bool outsideDrop = false, repeat = false, scratch = false, vocoder = false, scratchObject = true;
    bool infoPicture = false, palette = false;
    std::function<int32_t(int32_t, int32_t, int32_t, int32_t)> place;
    std::function<int16_t(const std::string&)> import;
    std::function<std::string(const std::string&, const std::string&)> download;
    std::vector<std::string> imports, downloads, lines;
    int32_t copiedWidth = -1;
    std::vector<size_t> undoAt;

    // pages is a bit set, and a query is true when any requested bit is shown; with pages =
    // kEffectPage the main-page bit tests false.
    bool pageShown(int32_t bits) override { return (pages & bits) != 0; }
    int32_t layoutX() override { return 0; }
    int32_t layoutY() override { return 0; }
    gdi::Rect elementRect(int32_t onr) override { return elements.count(onr) ? elements[onr] : gdi::Rect{}; }
    PictureBox* sampi() override { return picture; }
    PictureBox* frame() override { return rahmen; }
    // Only the requested width is kept, so the picture-cap test can read it.
    void copyTileToSampi(int32_t w, int32_t) override { copiedWidth = w; }
    void updateWindow() override { calls.push_back("update"); }
    void hourglass(bool on) override { calls.push_back(on ? "hourglass" : "pointer"); }
    void showMixName() override { calls.push_back("MixName"); }
    void message(int slot, int title) override { calls.push_back(call("message", {slot, title})); }
    void status(std::string_view key) override { calls.push_back("status " + std::string(key)); }
    void log(std::string_view l) override { lines.emplace_back(l); }
    bool infoPictureShown() override { return infoPicture; }
    void hideInfoPicture() override {
        infoPicture = false;
        calls.push_back("hideInfoPicture");
    }
    bool paletteMode() override { return palette; }
    void restorePalettePicture() override { calls.push_back("dfarben"); }
    bool& AussenAbwurf() override { return outsideDrop; }
    void resetArrangerMouse() override {}
    int32_t SampleAbwerfen(int32_t x, int32_t y, int32_t s, int32_t r) override {
        calls.push_back(call("SampleAbwerfen", {x, y, s, r}));
        // Without a place function the fake returns 0 and changes nothing.
        return place ? place(x, y, s, r) : 0;
    }
    // Each undo copy, as the number of calls made before it was taken.
    void UndoSpeichern() override { undoAt.push_back(calls.size()); }
    void ZSpuren() override { calls.push_back("ZSpuren"); }
    bool repeatRunning() override { return repeat; }
    void stopRepeat() override {
        repeat = false;
        calls.push_back("stopRepeat");
    }
    void AllStop() override { calls.push_back("AllStop"); }
    bool scratchActive() override { return scratch; }
    bool onScratchTool(int32_t x, int32_t y) override {
        // Half-open test: left and top are inclusive, right and bottom are exclusive.
        return x >= scratchTool.left && x < scratchTool.right && y >= scratchTool.top && y < scratchTool.bottom;
    }
    gdi::Rect scratchTool{};  // where the open scratch tool's window lies
    bool vocoderActive() override { return vocoder; }
    void REffekt(std::string_view key, int32_t v) override { calls.push_back(std::string(key) + "=" + std::to_string(v)); }
    void LadeEffekt(int32_t s) override { calls.push_back(call("LadeEffekt", {s})); }
    void RWaveStop() override { calls.push_back("RWaveStop"); }
    bool InitScratch(const std::string& w, const std::string& a, const std::string& b, int32_t from,
                     int32_t to) override {
        calls.push_back("InitScratch(" + w + "," + a + "," + b + "," + std::to_string(from) + "," + std::to_string(to) + ")");
        return scratchObject;
    }
    bool SetSample(const std::string& name) override {
        calls.push_back("SetSample(" + name + ")");
        return scratchObject;
    }
    void vocoderCommand(std::string_view c, const std::string& v) override { calls.push_back(std::string(c) + ":" + v); }
    std::string SpielerTemp() override { return "c:\\tmp\\spieler.wav"; }
    std::string ProgrammPfad() override { return "c:\\Yaxo\\Yaxo\\"; }
    int16_t SampleImportieren(const std::string& pfad, const std::string& name, const std::string& name2,
                              int16_t herkunft, int16_t gruppe) override {
        imports.push_back(pfad + "|" + name + "|" + name2 + "|" + std::to_string(herkunft) + "|" + std::to_string(gruppe));
        // The entry is logged before import runs, so the fixture's import already sees itself
        // counted in imports.size().
        return import ? import(pfad) : 0;
    }
    std::string downloadFromWeb(const std::string& url, const std::string& folder) override {
        downloads.push_back(url);
        return download ? download(url, folder) : std::string();
    }
    std::string webFolder() override { return "c:\\WEBWAVES\\"; }
    std::string pathOfUri(const std::string& uri) override {
        return uri.rfind("file:///", 0) == 0 ? "c:\\" + uri.substr(8) : std::string();
    }
    // Deletes on the real filesystem, so tests can check that refused downloads are gone.
    bool deleteFile(const std::string& path) override { return sys::deleteFile(path); }

    bool logged(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
    int count(const std::string& s) const { return static_cast<int>(std::count(calls.begin(), calls.end(), s)); }
};

// The bytes "RIFF", a four-byte size field and "WAVEfmt ", zero-padded to 200 bytes; the tests use
// this as the body of a wave file that gets imported.
std::string wavBytes() {
    std::string b = "RIFF";
    b += std::string("\x24\x00\x00\x00", 4);
    b += "WAVEfmt ";
    b.resize(200, '\0');
    return b;
}

class SampleDragTest : public ArrangerFixture {
  protected:
    SampleDragTest() {
        song.TempOrdner = "c:\\temp\\";
        sys::createFolderTree(song.TempOrdner);
        editing.forward = &commands;
        ListGeometry g;
        // The tile height of 20 is also the height the drag picture takes on a press.
        g.areaY = 300, g.tileHeight = 20, g.gap = 2, g.areaWidth = 600;
        list.setGeometry(g);
        ports.picture = &sampi;
        ports.rahmen = &rahmen;
        // Drum row: starts at x 100, spans 88 bars of 32 px, and runs from y 450 to 470.
        ports.elements[core::elementNumber(core::Element::DrumRow)] = gdi::Rect{100, 450, 100 + 88 * 32, 470};
        // Twelve group buttons 50 px wide at 60 px steps: button i spans x 75 + 60i to 125 + 60i
        // and y 590 to 610. So button 1 covers 135 to 185, with a 10 px gap after each button.
        for (int i = 0; i < 12; ++i)
            ports.elements[core::elementNumber(core::Element::SoundGroupFirst) + i] =
                gdi::Rect{75 + 60 * i, 590, 125 + 60 * i, 610};
        // Placement goes through the real editing commands, so drops change song.Spuren and the
        // tests read positions from there.
        ports.place = [this](int32_t x, int32_t y, int32_t s, int32_t r) { return commands.SampleAbwerfen(x, y, s, r); };
        ports.import = [this](const std::string& pfad) {
            // Import numbers are kUserSample + 9 plus the count of imports logged so far. The
            // first import is already logged, so it gets 10205 + 9 + 1 = 10215.
            const auto n = static_cast<int16_t>(kUserSample + 9 + static_cast<int>(ports.imports.size()));
            song.library.Datei[static_cast<size_t>(n)] = pfad;
            song.library.Gruppe[static_cast<size_t>(n)] = 12;
            song.library.setLibraryState(n, 1);
            addSample(n, 1);
            return n;
        };
        // One tile at page (40, 300): the arranger's one-bar sample.
        tile(0, kSample, 40, 300);
    }
    // Every tile is 32 px wide. The sample also becomes the previewed and pressed entry, which the
    // press reads.
    void tile(int k, int32_t sample, int16_t x, int16_t y) {
        list.KachelSample[static_cast<size_t>(k)] = static_cast<int16_t>(sample);
        list.KachelX[static_cast<size_t>(k)] = x;
        list.KachelY[static_cast<size_t>(k)] = y;
        list.tileWidth[static_cast<size_t>(k)] = 32;
        list.KachelAnzahl = std::max(list.KachelAnzahl, k + 1);
        list.VorhoerSample = list.ListeGedruecktSample = sample;
    }
    // A press on tile k at (px, py) of the page, as the list's click starts it.
    void press(int k, int32_t px, int32_t py) {
        drag.SeitenMausX = px;
        drag.SeitenMausY = py;
        drag.SampiStarten(k);
    }
    // Press on tile 0, move so that Sampi's top-left lands at (left, top), release.
    void dragTo(int32_t left, int32_t top, int32_t shift = 0) {
        press(0, 45, 305);
        // The pointer keeps its 5 px offset from the picture, so dragTo(275, 122) moves and
        // releases at (280, 127).
        const int32_t x = 45 + left - 40, y = 305 + top - 300;
        drag.SampiBewegen(kLeftButton, shift, x, y);
        drag.SampleDrop(kLeftButton, shift, x, y);
    }
    // The slot positions of track t in stored order, in ticks.
    std::vector<int32_t> positions(int32_t t) const {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < song.Spuren[t].Anzahl; ++i) v.push_back(song.Spuren[t].Slots[i].Pos);
        return v;
    }
    // Files go under the scoped test root, and the tests then refer to them under c:\in\.
    void write(const std::string& relative, const std::string& bytes) { root_.writeNative(relative, bytes); }

    sys::testing::ScopedTestRoot root_;
    ArrangerEditor editor{song};
    RecordingMixCommandPort port;
    FakeDialogLibrary library;
    FakeDialogControl control;
    MixCommands mix{song, port, library, control};
    ArrangerEditingCommands commands{editor, mix, view, [this](int32_t bits) { return page.pageShown(bits); }};
    RecordingPorts listPorts;
    SampleList list{song, SampleListPorts{listPorts, listPorts, listPorts, listPorts, listPorts, listPorts}};
    FakeDragPorts ports;
    FakeDragWindow window;
    // Both question callbacks only log, so their order shows in ports.calls.
    SampleDrag drag{list, ports,
                    {[this] { ports.calls.push_back("KonvertFrage"); }, [this] { ports.calls.push_back("DLG_CloseExternal"); }},
                    window};
};

TEST_F(SampleDragTest, PressWithoutMovementNeverShowsThePictureNorPlaces) {
    press(0, 45, 305);
    EXPECT_TRUE(drag.SampiAktiv);
    // Right after a press the picture is not ready (-1) but is already placed at the tile: left
    // 40, height 20.
    EXPECT_EQ(drag.SampiBereit, -1);
    EXPECT_EQ(sampi.rect().left, 40);
    EXPECT_EQ(sampi.rect().height(), 20);
    // A move to the press point itself does not yet show the picture.
    drag.SampiBewegen(kLeftButton, 0, 45, 305);
    EXPECT_FALSE(sampi.visible());
    drag.SampleDrop(kLeftButton, 0, 45, 305);
    EXPECT_FALSE(sampi.visible());
    EXPECT_FALSE(drag.SampiAktiv);
    EXPECT_EQ(ports.count("SampleAbwerfen(40,310,5,0)"), 0);
    EXPECT_FALSE(song.MixGeaendert);
    EXPECT_EQ(positions(3), std::vector<int32_t>{});

    // One pixel shows it; it follows the mouse from the entry's position.
    press(0, 45, 305);
    drag.SampiBewegen(kLeftButton, 0, 46, 305);
    EXPECT_TRUE(sampi.visible());
    EXPECT_EQ(drag.SampiBereit, 0);
    EXPECT_EQ(sampi.rect().left, 41);
    drag.SampiBewegen(kLeftButton, 0, 100, 200);
    // The picture keeps the 5 px grab offset and its 32 by 20 size: (100 - 5, 200 - 5) to (127,
    // 215).
    EXPECT_EQ(sampi.rect(), (gdi::Rect{95, 195, 127, 215}));
}

TEST_F(SampleDragTest, MultiTileDragShowsTheFrameAndMovesItWithThePicture) {
    list.ZiehMehrfach = true;
    list.RahmenX = 30, list.RahmenY = 290, list.RahmenBreite = 100, list.RahmenHoehe = 40;
    press(0, 45, 305);
    EXPECT_FALSE(rahmen.visible());
    drag.SampiBewegen(kLeftButton, 0, 47, 306);
    EXPECT_TRUE(rahmen.visible());
    // The frame moves by the pointer's offset from the press: (+2, +1) gives {32, 291, 132, 331},
    // and a later (+10, +10) gives {40, 300, 140, 340}.
    EXPECT_EQ(rahmen.rect(), (gdi::Rect{32, 291, 132, 331}));
    drag.SampiBewegen(kLeftButton, 0, 55, 315);
    EXPECT_EQ(rahmen.rect(), (gdi::Rect{40, 300, 140, 340}));
    EXPECT_EQ(sampi.rect().left, 50);
    // SampiAus answers -1 when it had something to hide, and it clears the multi-tile flag; a
    // second call finds nothing and answers 0.
    EXPECT_EQ(drag.SampiAus(), -1);
    EXPECT_FALSE(rahmen.visible());
    EXPECT_FALSE(list.ZiehMehrfach);
    EXPECT_EQ(drag.SampiAus(), 0);
}

TEST_F(SampleDragTest, PressOnThePictureClosesTheDialogAnswersTheTempoQuestionAndHidesIt) {
    struct Case {
        bool palette, pageLoading;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, false, {"DLG_CloseExternal", "KonvertFrage", "hideInfoPicture"}},
        {true, false, {"DLG_CloseExternal", "KonvertFrage", "hideInfoPicture", "dfarben"}},
        // While the page description loads the picture stays.
        {true, true, {"DLG_CloseExternal", "KonvertFrage"}},
    };
    for (const Case& c : cases) {
        ports.calls.clear();
        ports.infoPicture = true;
        ports.palette = c.palette;
        drag.pageLoading = c.pageLoading;
        // A press on the picture first asks to close the external dialog, then asks the tempo
        // question, then hides a shown info picture and, in palette mode, restores the palette
        // picture. While the page loads, only the two questions run.
        drag.Sampi_MouseDown(kLeftButton, 0, 5, 5);
        EXPECT_EQ(ports.calls, c.calls) << "palette " << c.palette << ", loading " << c.pageLoading;
        EXPECT_EQ(ports.infoPicture, c.pageLoading);
    }
    drag.pageLoading = false;
    ports.infoPicture = true;
    // With the info picture shown, SampiAus hides it and answers -1; with nothing shown it answers
    // 0 and makes no call.
    EXPECT_EQ(drag.SampiAus(), -1);
    ports.calls.clear();
    EXPECT_EQ(drag.SampiAus(), 0);
    EXPECT_EQ(ports.calls, std::vector<std::string>{}) << "nothing shown: no palette picture either";

    // A press on a shown drag picture ends the drag; nothing is placed.
    press(0, 45, 305);
    drag.SampiBewegen(kLeftButton, 0, 60, 320);
    ASSERT_TRUE(sampi.visible());
    drag.Sampi_MouseDown(kLeftButton, 0, 1, 1);
    EXPECT_FALSE(sampi.visible());
    EXPECT_FALSE(drag.SampiAktiv);
    drag.SampleDrop(kLeftButton, 0, 60, 320);
    EXPECT_EQ(ports.count("SampleAbwerfen(55,325,5,0)"), 0);
    EXPECT_EQ(positions(3), std::vector<int32_t>{});
}

// A drag built without one of the questions a press on its picture asks is refused by name.
TEST_F(SampleDragTest, RefusesAMissingQuestionByName) {
    // Each case leaves one question null, and the constructor must throw UnboundHook naming the
    // missing member.
    const std::pair<const char*, SampleDragQuestions> cases[] = {
        {"KonvertFrage", {nullptr, [] {}}},
        {"closeExternalDialog", {[] {}, nullptr}},
    };
    for (const auto& [missing, questions] : cases) {
        try {
            SampleDrag refused{list, ports, questions, window};
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << missing << " was accepted";
        } catch (const kit::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), "SampleDragQuestions." + std::string(missing) + " is not connected");
        }
    }
}

TEST_F(SampleDragTest, ReleaseOfAnUnshownDragKeepsTheInfoPicture) {
    ports.infoPicture = true;
    press(0, 45, 305);
    drag.SampleDrop(kLeftButton, 0, 45, 305);
    EXPECT_TRUE(ports.infoPicture);
    EXPECT_FALSE(ports.logged("hideInfoPicture"));
}

TEST_F(SampleDragTest, MoveWithoutAButtonStopsTheAutoRepeat) {
    ports.repeat = true;
    drag.SampiBewegen(kLeftButton, 0, 10, 10);
    EXPECT_TRUE(ports.repeat);
    // A move with the left button held lets the auto-repeat run on; a move with no button stops
    // it.
    drag.SampiBewegen(0, 0, 10, 10);
    EXPECT_FALSE(ports.repeat);
}

TEST_F(SampleDragTest, ArrangerDropSnapsToTheBarOrToEightTicksWithCtrl) {
    // Left edge at tick 700 (x 275), the pointer on row 3 (y 127).
    dragTo(275, 122);
    EXPECT_TRUE(ports.logged("SampleAbwerfen(275,127,5,0)"));
    // 128 ticks per bar over 32 px gives 4 ticks per px. x 275 is 175 px into the grid, which is
    // tick 700, and that snaps down to bar 5 at 640.
    EXPECT_EQ(positions(3), std::vector<int32_t>{640});
    EXPECT_TRUE(song.MixGeaendert);
    EXPECT_TRUE(ports.logged("MixName"));
    EXPECT_FALSE(sampi.visible());

    song.Spuren[3].Anzahl = 0;
    // With Ctrl the same tick 700 goes to the multiple of 8 at 704.
    dragTo(275, 122, kCtrlKey);
    EXPECT_EQ(positions(3), std::vector<int32_t>{704});
}

TEST_F(SampleDragTest, ATileTakenByItsMiddleLandsOnTheRowUnderThePointerAndAtTheFirstBarLeftOfTheGrid) {
    // Taken 16 px right of and 10 px below its top-left; released with the pointer over
    // row 1 while the picture hangs over the track headers, left of the grid (x 100).
    list.tileWidth[0] = 64;
    // The tile is grabbed 16 px right of and 10 px below its corner. The move to (96, 85) puts the
    // picture's left at 80, left of the grid, while the pointer's y 85 lies in row 1 (74 to 98).
    press(0, 56, 310);
    drag.SampiBewegen(kLeftButton, 0, 96, 85);
    drag.SampleDrop(kLeftButton, 0, 96, 85);
    EXPECT_EQ(positions(1), std::vector<int32_t>{0}) << "at the first bar";
    EXPECT_FALSE(ports.logged("status M_DROP_NOT_ON_TRACK"));

    // The view scrolled to bar 10: the first bar shown, not one left of it.
    view.setFirstBar(10);
    press(0, 56, 310);
    drag.SampiBewegen(kLeftButton, 0, 96, 157);
    drag.SampleDrop(kLeftButton, 0, 96, 157);
    // Row 4 spans y 146 to 170. With bar 10 first on screen, the drop lands at 10 × 128 = 1280.
    EXPECT_EQ(positions(4), std::vector<int32_t>{1280});
}

TEST_F(SampleDragTest, ADropThatPlacesNothingSaysWhy) {
    // The track area runs from y 50 to 434, so the pointer at y 25 in dragTo(275, 20) lies above
    // every row.
    ports.elements[core::elementNumber(core::Element::TrackArea)] = gdi::Rect{100, 50, 100 + 88 * 32, 434};
    // Above the first row (over the ruler).
    dragTo(275, 20);
    EXPECT_TRUE(ports.logged("status M_DROP_NOT_ON_TRACK"));
    EXPECT_EQ(positions(0), std::vector<int32_t>{});
    // A drum groove on a track above the drum row.
    ports.calls.clear();
    // State 10 and one bar turn kDrumFrom into the drum groove that row 3 must refuse.
    song.library.setLibraryState(kDrumFrom, 10);
    song.library.Takte[kDrumFrom] = 1;
    tile(0, kDrumFrom, 40, 300);
    dragTo(275, 122);
    EXPECT_TRUE(ports.logged("status M_DROP_REFUSED"));
    EXPECT_EQ(positions(3), std::vector<int32_t>{});
}

TEST_F(SampleDragTest, DropBelowTheDrumRowOrOffTheArrangerPagesPlacesNothing) {
    dragTo(275, 471);  // t - h/2 = 461 lies below the drum row's top (450)
    EXPECT_EQ(ports.count("SampleAbwerfen(275,481,5,0)"), 0);
    EXPECT_TRUE(song.MixGeaendert);
    EXPECT_TRUE(ports.logged("status M_DROP_NOT_ON_TRACK")) << "the drop below the tracks said nothing";

    song.MixGeaendert = false;
    // With only the effect page shown, the drop must neither place nor mark the mix changed, yet
    // it must still end the drag.
    ports.pages = kEffectPage;
    dragTo(275, 122);
    EXPECT_EQ(positions(3), std::vector<int32_t>{});
    EXPECT_FALSE(song.MixGeaendert);
    EXPECT_FALSE(sampi.visible());
    EXPECT_FALSE(drag.SampiAktiv);
}

TEST_F(SampleDragTest, PadDropTakesThePendingSampleUnlessItIsADrumLoop) {
    Pad& pending = song.PadTabelle[kPendingPad];
    pending.Name = "Snare";
    pending.Sample = kSample;
    pending.SampleName = "snare.wav";
    // A Gerendert of -1 must be reset to 0 when pad 2 takes the pending sample.
    song.PadTabelle[2].Gerendert = -1;
    press(0, 45, 305);
    drag.SampiBewegen(kLeftButton, 0, 60, 320);
    // The release reads the pad target from DropPad and PadHover, both set by hand here.
    drag.DropPad = 2;
    drag.PadHover = 2;
    drag.SampleDrop(kLeftButton, 0, 60, 320);
    EXPECT_EQ(song.PadTabelle[2].Name, "Snare");
    EXPECT_EQ(song.PadTabelle[2].Sample, kSample);
    EXPECT_EQ(song.PadTabelle[2].SampleName, "snare.wav");
    EXPECT_EQ(song.PadTabelle[2].Gerendert, 0);
    EXPECT_FALSE(sampi.visible());
    EXPECT_EQ(positions(3), std::vector<int32_t>{});

    // A drum loop (group 2) stops playback and explains; the pad keeps what it had.
    song.library.Gruppe[kDrumLoop] = 2;
    pending.Sample = kDrumLoop;
    pending.Name = "Loop";
    press(0, 45, 305);
    drag.SampiBewegen(kLeftButton, 0, 60, 320);
    drag.DropPad = 2;
    drag.PadHover = 2;
    drag.SampleDrop(kLeftButton, 0, 60, 320);
    EXPECT_EQ(song.PadTabelle[2].Name, "Snare");
    EXPECT_TRUE(ports.logged("AllStop"));
    // The explanation is message(212, 213), and the pad keeps what it had.
    EXPECT_TRUE(ports.logged("message(212,213)"));
}

TEST_F(SampleDragTest, GroupButtonMovesOnlyUserSamples) {
    auto& b = song.library;
    for (int32_t s : {kUserSample, kSample}) {
        b.Gruppe[static_cast<size_t>(s)] = 3;
        b.Herkunft[static_cast<size_t>(s)] = 7;
        b.setLibraryState(s, 1);
    }
    addSample(kUserSample, 1);
    tile(0, kUserSample, 40, 300);
    press(0, 45, 305);
    // The picture's left lands at 315, inside button 4 (315 to 365); timerStep resolves that into
    // DropGruppe 4.
    drag.SampiBewegen(kLeftButton, 0, 320, 600);
    drag.timerStep();
    EXPECT_EQ(drag.DropGruppe, 4);
    drag.SampleDrop(kLeftButton, 0, 320, 600);
    // Button index 4 puts the sample in group 5 and clears its origin, and the sample stays in the
    // list.
    EXPECT_EQ(b.Gruppe[kUserSample], 5);
    EXPECT_EQ(b.Herkunft[kUserSample], 0);
    EXPECT_TRUE(song.BibliothekGeaendert);
    EXPECT_NE(std::find(list.SampleListe.begin(), list.SampleListe.end(), kUserSample), list.SampleListe.end());

    // A library sample over the same button keeps its group.
    song.BibliothekGeaendert = false;
    tile(0, kSample, 40, 300);
    press(0, 45, 305);
    drag.SampiBewegen(kLeftButton, 0, 320, 600);
    drag.timerStep();
    EXPECT_EQ(drag.DropGruppe, kNoTarget);
    drag.DropGruppe = 4;  // even a stale target changes nothing
    drag.SampleDrop(kLeftButton, 0, 320, 600);
    EXPECT_EQ(b.Gruppe[kSample], 3);
    EXPECT_FALSE(song.BibliothekGeaendert);
}

TEST_F(SampleDragTest, DeleteAreaAsksOnceAndTheNextDropPlaces) {
    song.library.Gruppe[kUserSample] = 12;
    song.library.setLibraryState(kUserSample, 1);
    tile(0, kUserSample, 40, 300);
    list.KachelAuswahl[0] = 1;
    list.AuswahlVorhanden = true;
    // The list's question is answered no.
    listPorts.answer = false;
    press(0, 45, 305);
    drag.SampiBewegen(kLeftButton, 0, 300, 500);
    ports.outsideDrop = true;  // the release over the delete button
    // The release over the delete area must ask exactly once and clear the outside-drop flag.
    drag.SampleDrop(kLeftButton, 0, 300, 500);
    EXPECT_EQ(listPorts.questions.size(), 1u);
    EXPECT_FALSE(ports.outsideDrop);

    // Even a flag left over from before is cleared by the next press.
    tile(0, kSample, 40, 300);
    ports.outsideDrop = true;
    // The press clears the stale flag, so this release places at 640 and asks no new question.
    dragTo(275, 122);
    EXPECT_EQ(listPorts.questions.size(), 1u);
    EXPECT_EQ(positions(3), std::vector<int32_t>{640});
}

TEST_F(SampleDragTest, DropSpurSuchenPicksTheNearestGroupButton) {
    list.VorhoerSample = kUserSample;
    struct Case {
        int32_t x, y, breite;
        int16_t expected;
    };
    for (const Case& c : {Case{165, 602, 40, 1}, Case{165, 700, 40, kNoTarget}, Case{100, 600, 10, 0},
                          Case{700, 600, 10, 10 /* index 10 only in Vimsa */}, Case{760, 600, 10, 11},
                          Case{130, 600, 4, kNoTarget}}) {
        drag.DropSpurSuchen(c.x, c.y, c.breite);
        // In the fixture's edition index 10 yields no target. x 130 with width 4 lies in the gap
        // between buttons 0 and 1, and y 700 lies below the buttons.
        const int16_t want = c.expected == 10 ? kNoTarget : c.expected;
        EXPECT_EQ(drag.DropGruppe, want) << c.x << "," << c.y;
    }
    list.VorhoerSample = kSample;
    // A library sample gets no group target over button 1.
    drag.DropSpurSuchen(165, 602, 40);
    EXPECT_EQ(drag.DropGruppe, kNoTarget);
}

TEST_F(SampleDragTest, WidePicturesAreCappedAtTheDragPictureLimit) {
    song.library.Breite[kUserSample] = 90 * 128;
    tile(0, kUserSample, 40, 300);
    press(0, 45, 305);
    // The tile copy is capped at kMaxDragPicture, while the picture itself keeps the full 90 × 128
    // width.
    EXPECT_EQ(ports.copiedWidth, kMaxDragPicture);
    EXPECT_EQ(sampi.rect().width(), 90 * 128);
}

TEST_F(SampleDragTest, OutsideFilesAreImportedAndOnlyTheFirstIsPlaced) {
    write("in/a.wav", wavBytes());
    write("in/b.wav", wavBytes());
    // A folder and a named pipe with .wav names, plus a path that does not exist, must all be
    // skipped.
    sys::createFolderTree("c:\\in\\folder.wav");
    ASSERT_EQ(mkfifo(root_.native("in/pipe.wav").c_str(), 0600), 0);
    sampi.place(gdi::Rect{0, 0, 32, 21});  // a third of its height is 7
    window.items = {"c:\\in\\a.wav", "c:\\in\\folder.wav", "c:\\in\\pipe.wav", "c:\\in\\missing.wav",
                    "c:\\in\\b.wav"};
    window.twipsX = 275 * 15;
    // Twips divided by 15 give the drop point (275, 125); the placement y is 125 + 7 = 132.
    window.twipsY = 125 * 15;
    drag.DropEreignis();
    // Only the regular files a.wav and b.wav are imported, into group 12 with origin 0. Only the
    // first import, 10215, is placed, at tick 640 on row 3.
    ASSERT_EQ(ports.imports.size(), 2u);
    EXPECT_EQ(ports.imports[0], "c:\\in\\a.wav|a.wav||0|12");
    EXPECT_EQ(ports.imports[1], "c:\\in\\b.wav|b.wav||0|12");
    EXPECT_EQ(ports.count("SampleAbwerfen(275,132,10215,0)"), 1);
    EXPECT_EQ(positions(3), std::vector<int32_t>{640});
    EXPECT_EQ(song.Spuren[3].Slots[0].SampleNr, 10215);

    // Text that names no file does nothing; a file URI is a file.
    ports.imports.clear();
    window.items = {"just some words"};
    drag.DropEreignis();
    EXPECT_TRUE(ports.imports.empty());
    window.items = {"file:///in/b.wav"};
    drag.DropEreignis();
    ASSERT_EQ(ports.imports.size(), 1u);
    EXPECT_EQ(ports.imports[0], "c:\\in/b.wav|b.wav||0|12");
}

TEST_F(SampleDragTest, OutsideFileOverTheListAreaIsImportedButNotPlaced) {
    write("in/a.wav", wavBytes());
    window.items = {"c:\\in\\a.wav"};
    window.twipsX = 275 * 15;
    // y 500 lies below the drum row (450 to 470), so the file is imported but placed on no track.
    window.twipsY = 500 * 15;
    drag.DropEreignis();
    EXPECT_EQ(ports.imports.size(), 1u);
    for (int32_t t = 0; t <= song.ed().SpurenMax; ++t)
        for (int32_t i = 0; i < song.Spuren[t].Anzahl; ++i) EXPECT_NE(song.Spuren[t].Slots[i].SampleNr, 10215);
}

TEST_F(SampleDragTest, DownloadsImportOnlyWhatTheFormReportsAndPasses) {
    sys::createFolderTree("c:\\WEBWAVES\\");
    std::string body, name;
    // The fake download writes body under the reported name into the given folder. An empty name
    // reports failure with an empty path.
    ports.download = [&](const std::string&, const std::string& folder) {
        if (name.empty()) return std::string();
        const std::string path = folder + name;
        sys::writeFileAtomic(path, body.data(), body.size());
        return path;
    };
    window.twipsX = 275 * 15;
    window.twipsY = 132 * 15;
    struct Case {
        std::string url, name, body;
        bool imported;
    };
    const std::string html = "<html><body>not found</body></html>";
    std::string big = wavBytes();
    // The cases are: one URL under two file names, an mp3 starting with an ID3 tag, a failed
    // download, an HTML page instead of audio, and two schemes other than http.
    const std::vector<Case> cases = {
        {"https://h/a/loop.wav", "loop.wav", wavBytes(), true},
        {"https://h/a/loop.wav", "loop (2).wav", wavBytes(), true},
        {"HTTP://h/a/song.mp3", "song.mp3", std::string("ID3\x03\x00", 5) + std::string(200, '\0'), true},
        {"https://h/missing.wav", "", "", false},
        {"https://h/x.wav", "x.wav", html, false},
        {"ftp://h/x.wav", "x.wav", wavBytes(), false},
        {"httpx://h/x.wav", "x.wav", wavBytes(), false},
    };
    for (const Case& c : cases) {
        // imports is cleared each round, so every successful import is numbered 10215.
        ports.imports.clear();
        ports.downloads.clear();
        name = c.name;
        body = c.body;
        window.items = {c.url};
        drag.DropEreignis();
        EXPECT_EQ(ports.imports.size(), c.imported ? 1u : 0u) << c.url << " " << c.name;
        if (c.imported) {
            EXPECT_EQ(ports.imports[0].substr(0, ports.imports[0].find('|')), "c:\\WEBWAVES\\" + c.name);
        }
        const bool fetched = c.url.rfind("http", 0) == 0 || c.url.rfind("HTTP", 0) == 0;
        // Only URLs starting with http or HTTP are fetched, and "httpx" is excluded from the
        // expected count.
        EXPECT_EQ(ports.downloads.size(), fetched && c.url.find("httpx") == std::string::npos ? 1u : 0u) << c.url;
        if (!c.imported && !c.name.empty()) {
            // A downloaded file that was not imported must be deleted again.
            EXPECT_FALSE(sys::fileExists("c:\\WEBWAVES\\" + c.name)) << c.url;
        }
    }
    EXPECT_TRUE(ports.logged("SampleAbwerfen(275,132,10215,0)"));
    EXPECT_TRUE(listPorts.questions.empty());
}

TEST_F(SampleDragTest, DownloadOverTheCapIsDeletedAndADropMeanwhileIsIgnored) {
    sys::createFolderTree("c:\\WEBWAVES\\");
    window.items = {"https://h/big.wav"};
    ports.download = [&](const std::string&, const std::string& folder) {
        // A second drop while the download runs.
        window.items = {"https://h/other.wav"};
        drag.DropEreignis();
        const std::string path = folder + "big.wav";
        const sys::FileHandle h = sys::fileOpen(path, sys::kWrite, sys::kShareNone, sys::Disposition::CreateNew);
        const std::string head = wavBytes();
        sys::fileWrite(h, head.data(), head.size());
        // Seeking one byte past kDownloadCap and setting the end makes the file exceed the cap
        // while keeping the wave header.
        sys::fileSeek(h, static_cast<int64_t>(kDownloadCap) + 1, sys::SeekFrom::Begin);
        sys::fileSetEnd(h);
        sys::fileClose(h);
        return path;
    };
    drag.DropEreignis();
    EXPECT_EQ(ports.downloads, std::vector<std::string>{"https://h/big.wav"});
    EXPECT_TRUE(ports.imports.empty());
    EXPECT_FALSE(sys::fileExists("c:\\WEBWAVES\\big.wav"));
    // The over-cap file is deleted without an import, and two log lines are written.
    EXPECT_EQ(ports.lines.size(), 2u);
}

TEST_F(SampleDragTest, ScratchToolGetsTheConvertedSample) {
    auto& b = song.library;
    b.Name[kSample] = "Funky";
    b.Name2[kSample] = "Beat";
    // Kolbo edition, with the scratch tool active and only the effect page shown.
    song.ed_ = core::BuildEdition(core::EditionKind::Kolbo);
    ports.scratch = true;
    ports.pages = kEffectPage;
    dragTo(275, 122);
    // The sample is converted (KonvertMode 4, load, back to 0) and the wave player stopped. The
    // scratch tool is then set up from the player's temp wave and two .flo files under the program
    // path, and the sample is named "Name Name2".
    const Log want = {"AllStop", "KonvertMode=4", "LadeEffekt(5)", "KonvertMode=0", "RWaveStop",
                      "InitScratch(c:\\tmp\\spieler.wav,c:\\Yaxo\\Yaxo\\test.flo,c:\\Yaxo\\Yaxo\\temp.flo,0,500)",
                      "SetSample(Funky Beat)"};
    Log got;
    // The update, ZSpuren, MixName and pointer calls are left out, so only the scratch sequence is
    // compared.
    for (const auto& l : ports.calls)
        if (l != "update" && l != "ZSpuren" && l != "MixName" && l != "pointer") got.push_back(l);
    EXPECT_EQ(got, want);
    // The scratch drop places nothing on the arranger.
    EXPECT_EQ(positions(3), std::vector<int32_t>{});

    // A missing scratch object is absorbed.
    ports.scratchObject = false;
    ports.calls.clear();
    dragTo(275, 122);
    EXPECT_TRUE(ports.logged("SetSample(Funky Beat)"));
    // Even with both scratch calls failing, SetSample is still reached and two lines are logged.
    EXPECT_EQ(ports.lines.size(), 2u);
}

// In the other editions a sample dropped on the open scratch tool's window goes to its
// turntable too; dropped beside the tool it lands on the arranger as ever.
TEST_F(SampleDragTest, ASampleDroppedOnTheScratchToolGoesToItsTurntableInEveryEdition) {
    song.library.Name[kSample] = "Funky";
    song.library.Name2[kSample] = "Beat";
    struct Case {
        core::EditionKind edition;
        gdi::Rect tool;
        bool toScratch;
    } cases[] = {
        {core::EditionKind::Rilo3, {0, 0, 800, 480}, true},
        {core::EditionKind::Rilo4, {0, 0, 800, 480}, true},
        {core::EditionKind::Special, {0, 0, 800, 480}, true},
        {core::EditionKind::Rilo3, {900, 0, 1280, 480}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.edition)) + (c.toScratch ? " on the tool" : " beside it"));
        // The tracks are emptied so that each case's arranger check starts fresh.
        for (auto& track : song.Spuren) track.Anzahl = 0;
        song.ed_ = core::BuildEdition(c.edition);
        ports.scratch = true;
        // dragTo releases at (280, 127), which lies inside {0, 0, 800, 480} but not inside {900,
        // 0, 1280, 480}.
        ports.scratchTool = c.tool;
        ports.calls.clear();
        dragTo(275, 122);
        EXPECT_EQ(ports.logged("SetSample(Funky Beat)"), c.toScratch);
        EXPECT_EQ(positions(3).empty(), c.toScratch) << "the arranger took the sample";
    }
}

TEST_F(SampleDragTest, VocoderGetsItsModuleCommandsInOrder) {
    auto& b = song.library;
    b.Name[kSample] = "Voice";
    b.Name2[kSample] = "One";
    song.ed_ = core::BuildEdition(core::EditionKind::Rilo4);
    ports.vocoder = true;
    dragTo(275, 122);
    // YPos and XPos are the picture's centre: 122 + 20 / 2 = 132 and 275 + 32 / 2 = 291. The
    // sample passes through the same convert steps and is handed over as the player's temp wave,
    // between the two cursor commands.
    const Log want = {"YPos:132", "XPos:291", "DropName:Voice One", "MausUhr:", "KonvertMode=4", "LadeEffekt(5)",
                      "KonvertMode=0", "RWaveStop", "Drop:c:\\tmp\\spieler.wav", "MausZeiger:"};
    Log got;
    for (const auto& l : ports.calls)
        if (l != "update" && l != "ZSpuren" && l != "MixName" && l != "pointer") got.push_back(l);
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace yx::song::ui::testing
