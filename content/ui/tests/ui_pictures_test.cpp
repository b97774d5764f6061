// The generated pictures on the built stage, read back the way the program reads them: the
// page files through the page readers, each picture through the layer's picture reader
// (and the engine's loader where the engine is built), for every layout class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/core/pan_strips.h"
#include "app/core/text_slots.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "content/ui/pictures/canvas.h"
#include "content/ui/pictures/ui_pictures.h"
#include "content/ui/tests/master_table.h"
#include "content/ui/ui_files.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/gui.h"
#include "platform/kit/numbers.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"
#ifdef YX_WITH_ENGINE_LOADER
#include "app/ui/pages/engine_pictures.h"
#endif

namespace yx::content::ui::pictures {
namespace {

namespace pages = yx::ui::pages;


const std::string kProgram = "d:\\Yaxo\\Yaxo\\";

std::string folderOf(const PictureClass& k) { return kProgram + k.folder + "\\"; }

core::Layout layoutOf(const PictureClass& k) {
    core::Layout l;
    l.LayoutBreite = k.width;
    l.LayoutHoehe = k.height;
    l.Umrechnungsfaktor = k.factor;
    l.GrafikPfad = folderOf(k);
    l.LayoutBuchstabe = k.letter;
    return l;
}

// A staged picture through the layer's reader, read once for all tests (the sheets are large).
gdi::SurfacePtr stagePicture(const std::string& path) {
    static std::map<std::string, gdi::SurfacePtr> cache;
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.emplace(path, gdi::loadPictureFile(path)).first;
    return it->second;
}

// Loads every picture the page readers ask for with the layer's reader.
class LayerPictures : public pages::PictureLoaderPort {
  public:
    pages::LoadedPicture ALoad(const std::string& path) override {
        gdi::SurfacePtr s = gdi::loadPictureFile(path);
        loaded.push_back(s);
        if (!s) return {};
        return {static_cast<int32_t>(loaded.size()), s->width, s->height, 0, 0};
    }
    void AClose(int32_t) override {}
    // What each load gave, in order: the device context it answered is its place plus one
    // (the page list hands the loader the file it opened, not the picture's name).
    std::vector<gdi::SurfacePtr> loaded;
    gdi::SurfacePtr of(const pages::LoadedPicture& p) const {
        return p.hdc > 0 && static_cast<size_t>(p.hdc) <= loaded.size() ? loaded[static_cast<size_t>(p.hdc) - 1] : nullptr;
    }
};

// The program's start-up reading of the staged page files for a class.
struct ReadBack {
    explicit ReadBack(const PictureClass& k) : layout(layoutOf(k)) {
        pages.readPageFiles(kProgram, layout);
        pages.readCoordinates(kProgram, layout);
        pages.loadSpecialPictures(layout);
    }
    pages::testing::RecordingMessageBox box;
    LayerPictures pictures;
    pages::testing::RecordingTooltip tooltip;
    core::Layout layout;
    pages::PageContext pages{box, pictures, tooltip};

    gdi::SurfacePtr load(const std::string& name) const { return stagePicture(layout.GrafikPfad + name + layout.LayoutBuchstabe); }
    pages::ElementEintrag el(int32_t onr) const { return *pages.element(onr); }
};

// The built stage mapped as drive d: for the time of a test.
class StagePictures : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(sys::mapDrive('d', YX_UI_STAGE)); }
    void TearDown() override { sys::unmapDrive('d'); }
};

struct Area {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

bool inside(const gdi::Surface& s, Area a) { return a.x >= 0 && a.y >= 0 && a.w > 0 && a.h > 0 && a.x + a.w <= s.width && a.y + a.h <= s.height; }

// Both surfaces as the layer reads pictures: 24-bit, three bytes a pixel.
bool samePixels(const gdi::Surface& a, Area ra, const gdi::Surface& b, Area rb) {
    if (a.bitCount != 24 || b.bitCount != 24 || !inside(a, ra) || !inside(b, rb)) return false;
    for (int32_t y = 0; y < ra.h; ++y)
        if (!std::equal(a.row(ra.y + y) + 3 * ra.x, a.row(ra.y + y) + 3 * (ra.x + ra.w), b.row(rb.y + y) + 3 * rb.x)) return false;
    return true;
}

// The same pixels in an area of two surfaces, but for some rectangles in it.
bool samePixelsOutside(const gdi::Surface& a, const gdi::Surface& b, Area r, const std::vector<Area>& skipped) {
    if (!inside(a, r) || !inside(b, r)) return false;
    std::vector<uint8_t> skip(static_cast<size_t>(r.w) * static_cast<size_t>(r.h), 0);
    for (const Area& s : skipped)
        for (int32_t y = std::max(s.y, r.y); y < std::min(s.y + s.h, r.y + r.h); ++y)
            for (int32_t x = std::max(s.x, r.x); x < std::min(s.x + s.w, r.x + r.w); ++x)
                skip[static_cast<size_t>(y - r.y) * static_cast<size_t>(r.w) + static_cast<size_t>(x - r.x)] = 1;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x)
            if (!skip[static_cast<size_t>(y - r.y) * static_cast<size_t>(r.w) + static_cast<size_t>(x - r.x)] &&
                a.getColor(x, y) != b.getColor(x, y))
                return false;
    return true;
}

// Mean absolute difference per channel of two equal-sized areas, on one surface or two.
double meanDifference(const gdi::Surface& s, Area a, const gdi::Surface& t, Area b) {
    double sum = 0;
    for (int32_t y = 0; y < a.h; ++y)
        for (int32_t x = 0; x < a.w; ++x) {
            const gdi::ColorRef p = s.getColor(a.x + x, a.y + y), q = t.getColor(b.x + x, b.y + y);
            sum += std::abs(gdi::redOf(p) - gdi::redOf(q)) + std::abs(gdi::greenOf(p) - gdi::greenOf(q)) +
                   std::abs(gdi::blueOf(p) - gdi::blueOf(q));
        }
    return sum / (3.0 * a.w * a.h);
}
double meanDifference(const gdi::Surface& s, Area a, Area b) { return meanDifference(s, a, s, b); }
double meanDifference2(const gdi::Surface& s, const gdi::Surface& t, Area a) { return meanDifference(s, a, t, a); }

double brightness(gdi::ColorRef c);

// How many pixels of an area are much brighter on one surface than on the other (text drawn).
int brighterPixels(const gdi::Surface& s, const gdi::Surface& plain, Area a) {
    int n = 0;
    for (int32_t y = 0; y < a.h; ++y)
        for (int32_t x = 0; x < a.w; ++x)
            if (brightness(s.getColor(a.x + x, a.y + y)) > brightness(plain.getColor(a.x + x, a.y + y)) + 60) ++n;
    return n;
}

double brightness(gdi::ColorRef c) { return 0.2126 * gdi::redOf(c) + 0.7152 * gdi::greenOf(c) + 0.0722 * gdi::blueOf(c); }

// Whether the default edition (whose pictures carry the page files' own names) has the element.
bool inDefaultEdition(const Element& e) { return e.editions.empty() || e.editions.find("Rilo3") != std::string::npos; }

// The pictures of a class drawn without any element's look (but the overlays' areas), by file
// name: the plain pages the look checks compare against. Drawn once per class for all tests.
const std::map<std::string, gdi::SurfacePtr>& bareClass(const PictureClass& k) {
    static std::map<std::string, std::map<std::string, gdi::SurfacePtr>> drawn;
    auto it = drawn.find(k.folder);
    if (it != drawn.end()) return it->second;
    Table bare = masterTable();
    for (Element& e : bare.elements)
        if (e.look != "overlay") e.look = "none";
    std::map<std::string, gdi::SurfacePtr>& blank = drawn[k.folder];
    renderClass(bare, k, [&](PictureFile&& f) {
        if (f.name.find('.') == std::string::npos) blank[f.name] = gdi::readPicture(f.bytes.data(), f.bytes.size());
    });
    return blank;
}

bool clickable(const pages::ElementEintrag& e) { return e.Typ >= 4 && e.Typ <= 9 && e.Typ != 8; }

TEST_F(StagePictures, EveryPictureThePageFilesNameLoadsAtItsSize) {
    const Table& t = masterTable();
    for (const PictureClass& k : pictureClasses()) {
        SCOPED_TRACE(k.folder);
        ReadBack rb(k);
        EXPECT_TRUE(rb.box.shown.empty());
        // Line 0 and 1 of every page: backgrounds of layout size, sheets of three bands.
        for (const Page& p : t.pages) {
            const auto header = pages::pageOfHeader(p.header);
            ASSERT_TRUE(header);
            const bool overlay = (p.bit & (2 | 8 | 16 | 512)) != 0;
            for (int line : {0, 1}) {
                const std::string name = rb.pages.pageLine(header->index, line);
                gdi::SurfacePtr s = rb.load(name);
                ASSERT_TRUE(s) << name;
                EXPECT_EQ(s->width, k.width) << name;
                EXPECT_EQ(s->height, (line == 1 || overlay ? 3 : 1) * k.height) << name;
            }
        }
        // The knobs the slider lines name (and the special edition's two pictures): loaded,
        // and no larger than any track that uses them.
        EXPECT_GE(rb.pictures.loaded.size(), 7u);
        for (size_t i = 0; i < rb.pictures.loaded.size(); ++i) EXPECT_TRUE(rb.pictures.loaded[i]) << "load " << i;
        const pages::BildListe& list = rb.pages.pictures();
        for (const Element& e : t.elements) {
            if (e.typeWord != "Regler") continue;
            const pages::ElementEintrag el = rb.el(e.number);
            const pages::PictureEntry* knob = list.at(el.Bild);
            ASSERT_TRUE(knob) << e.name;
            const gdi::SurfacePtr s = rb.pictures.of(knob->picture);
            ASSERT_TRUE(s) << knob->fileName;
            EXPECT_LE(s->width, el.Breite()) << e.name;
            EXPECT_LE(s->height, el.Hoehe()) << e.name;
        }
        // The quick-slider track keeps its margins; the meters are their elements' size.
        gdi::SurfacePtr track = rb.load("yaxo22");
        ASSERT_TRUE(track && rb.load("yaxo23"));
        EXPECT_GT(track->height, 2 * pages::quickSliderInsetOf(k.factor) + 8);
        for (const auto& [onr, names] : {std::pair{44, std::pair{"yaxo40", "yaxo41"}}, {1252, {"yaxo42", "yaxo43"}}})
            for (const char* name : {names.first, names.second}) {
                gdi::SurfacePtr m = rb.load(name);
                ASSERT_TRUE(m) << name;
                EXPECT_EQ(m->width, rb.el(onr).Breite()) << name;
                EXPECT_EQ(m->height, rb.el(onr).Hoehe()) << name;
            }
        // The pan-knob strips: under the name each edition reads, that edition's frames, each
        // as large as a pan knob (the Vimsa edition's 121 frames among them).
        using yx::core::EditionKind;
        for (const EditionKind art :
             {EditionKind::Rilo3, EditionKind::Vimsa, EditionKind::Rilo4, EditionKind::Kolbo, EditionKind::Special})
            for (const char* plain : {"yaxo30", "yaxo31"}) {
                const int32_t frames = yx::core::BuildEdition(art).PanBilder;
                const std::string name = yx::core::panStripName(plain, frames);
                gdi::SurfacePtr strip = rb.load(name);
                ASSERT_TRUE(strip) << name;
                EXPECT_EQ(strip->width, rb.el(780).Breite()) << name;
                EXPECT_EQ(strip->height, rb.el(780).Breite() * frames) << name;
            }
        // The info picture holds the text slot's area.
        gdi::SurfacePtr info = rb.load("yaxo50");
        ASSERT_TRUE(info);
        const pages::ElementEintrag text = rb.el(1193);
        EXPECT_TRUE(inside(*info, {text.ZielX(), text.ZielY(), text.Breite(), text.Hoehe()}));
        // The cursors load as the program loads them; the invisible one has no opaque pixel.
        EXPECT_NE(gui::loadCursorFromFile(folderOf(k) + "erase.cur"), 0);
        EXPECT_NE(gui::loadCursorFromFile(folderOf(k) + "null.cur"), 0);
        const auto none = sys::readWholeFile(folderOf(k) + "null.cur");
        gdi::CursorImage img;
        ASSERT_TRUE(none && gdi::readCursorFile(none->data(), none->size(), img));
        EXPECT_TRUE(std::all_of(img.argb.begin(), img.argb.end(), [](uint32_t p) { return (p >> 24) == 0; }));
        const auto eraser = sys::readWholeFile(folderOf(k) + "erase.cur");
        ASSERT_TRUE(eraser && gdi::readCursorFile(eraser->data(), eraser->size(), img));
        EXPECT_NE(img.argb[static_cast<size_t>(img.hotY * img.width + img.hotX)] >> 24, 0u) << "the tip is the hotspot";
    }
    for (const char* icon : {"icon.ico", "yx_ico"}) {
        const auto bytes = sys::readWholeFile(kProgram + icon);
        ASSERT_TRUE(bytes && bytes->size() > 22) << icon;
        EXPECT_EQ((*bytes)[2], 1) << icon;
    }
}

#ifdef YX_WITH_ENGINE_LOADER
// A picture file's own header, and the largest information header after it that the reader takes.
constexpr size_t kBmpFileHeaderBytes = 14, kLargestBmpInfoHeader = 1024;

TEST_F(StagePictures, TheEngineLoaderReadsEveryPictureWhole) {
    auto loader = pages::enginePictureLoader();
    // The three largest classes: their sheets come closest to the loader's limit.
    for (const PictureClass& k : pictureClasses()) {
        if (k.width < 1152) continue;
        const std::filesystem::path folder = std::filesystem::path(YX_UI_STAGE) / "Yaxo" / "Yaxo" / k.folder;
        int pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find('.') != std::string::npos) continue;  // the cursors
            const pages::LoadedPicture p = loader->ALoad(folderOf(k) + name + ".");
            ASSERT_NE(p.hdc, 0) << name;
            // The size the file states, and the loader's limit of 9000000 pixel bytes: only the
            // file's headers are read (the loader has read the pictures whole).
            std::vector<uint8_t> head(kBmpFileHeaderBytes + kLargestBmpInfoHeader);
            std::ifstream file(entry.path(), std::ios::binary);
            file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
            head.resize(static_cast<size_t>(file.gcount()));
            gdi::BmpHeader h;
            ASSERT_TRUE(entry.file_size() > 54 && head.size() > 54 &&
                        gdi::parseBmpInfoHeader(head.data() + kBmpFileHeaderBytes, head.size() - kBmpFileHeaderBytes, h))
                << name;
            EXPECT_EQ(p.width, h.width) << name;
            EXPECT_EQ(p.height, h.height) << name;
            // The pan-knob strips stay 24-bit in every class: the strip control reads them so.
            const bool strip = name.rfind("yaxo30", 0) == 0 || name.rfind("yaxo31", 0) == 0;
            EXPECT_EQ(h.bitCount, strip ? 24 : k.depth) << name;
            EXPECT_LE(gdi::dibStride(h.width, h.bitCount) * static_cast<size_t>(h.height), 9000000u) << name;
            loader->AClose(p.hdc);
            ++pictures;
        }
        EXPECT_GE(pictures, 28) << k.folder;
    }
}
#endif

// For every sheet: the looks of its elements lie inside it, the passive band is the page's
// background and the looks of clickable elements differ from each other.
TEST_F(StagePictures, LooksLineUpWithTheComputedRectangles) {
    const Table& t = masterTable();
    for (const PictureClass& k : pictureClasses()) {
        SCOPED_TRACE(k.folder);
        ReadBack rb(k);
        const gdi::SurfacePtr list = rb.load("soundlist");
        const gdi::SurfacePtr stretch = rb.load("stretch");
        ASSERT_TRUE(list && stretch);
        const pages::ElementEintrag listArea = rb.el(917);
        const Area band{listArea.AusschnittPassivX(), listArea.AusschnittPassivY(), listArea.Breite(), listArea.Hoehe()};
        for (const Page& p : t.pages) {
            SCOPED_TRACE(p.name);
            const bool overlay = (p.bit & (2 | 8 | 16 | 512)) != 0;
            const gdi::SurfacePtr sheet = rb.load(p.sheet);
            ASSERT_TRUE(sheet);
            if (!overlay) {
                const gdi::SurfacePtr background = rb.load(p.background);
                ASSERT_TRUE(background);
                // The sheet holds every edition's looks, the background the default edition's.
                std::vector<Area> others;
                for (const Element& e : t.elements)
                    if ((e.pages & p.bit) != 0 && !inDefaultEdition(e)) {
                        const pages::ElementEintrag el = rb.el(e.number);
                        others.push_back({el.AusschnittPassivX(), el.AusschnittPassivY(), el.Breite(), el.Hoehe()});
                        // A fader's caption beside it goes with it.
                        if (const auto cap = faderCaptionOf(t, e, k.factor, 0))
                            others.push_back({static_cast<int32_t>(cap->x) - 1, static_cast<int32_t>(cap->y) - 1,
                                              static_cast<int32_t>(cap->w) + 2, static_cast<int32_t>(cap->h) + 2});
                    }
                EXPECT_TRUE(samePixelsOutside(*sheet, *background, {0, 0, k.width, band.y}, others));
                // The sound-group overlay at rest, the same as its own picture shows it.
                EXPECT_TRUE(samePixels(*sheet, band, *list, band));
                // The group buttons at rest, the same on the time-stretch overlay.
                for (int32_t onr = 71; onr <= 83; ++onr) {
                    const pages::ElementEintrag g = rb.el(onr);
                    const Area a{g.AusschnittPassivX(), g.AusschnittPassivY(), g.Breite(), g.Hoehe()};
                    EXPECT_TRUE(samePixels(*sheet, a, *stretch, a)) << onr;
                }
            }
            int checked = 0;
            for (const Element& e : t.elements) {
                const pages::ElementEintrag el = rb.el(e.number);
                const bool onSheet = overlay ? (el.Seiten & p.bit) != 0 && el.BildSatz == 1
                                             : (el.Seiten & (p.bit | 2)) != 0 && el.BildSatz == 0;
                if (!onSheet || el.Typ == static_cast<int16_t>(pages::ElementType::Help)) continue;
                if (overlay && !inDefaultEdition(e)) continue;  // on its editions' own picture
                const Area looks[3] = {{el.AusschnittPassivX(), el.AusschnittPassivY(), el.Breite(), el.Hoehe()},
                                       {el.AusschnittAktivX(), el.AusschnittAktivY(), el.Breite(), el.Hoehe()},
                                       {el.AusschnittAktiv2X(), el.AusschnittAktiv2Y(), el.Breite(), el.Hoehe()}};
                for (const Area& a : looks) EXPECT_TRUE(inside(*sheet, a)) << e.name;
                if (!clickable(el) || !stateLook(e.look)) continue;
                EXPECT_GT(meanDifference(*sheet, looks[0], looks[1]), 6.0) << e.name << " active";
                EXPECT_GT(meanDifference(*sheet, looks[0], looks[2]), 6.0) << e.name << " second active";
                EXPECT_GT(meanDifference(*sheet, looks[1], looks[2]), 6.0) << e.name << " active against second";
                ++checked;
            }
            if (p.name != "soundgroups") { EXPECT_GT(checked, 0); }
        }
    }
}

// Every element with a look has it drawn where the program takes it from: its passive look
// rectangle, read from the staged coordinate file, lies inside its sheet, and there the sheet
// differs from the same sheet drawn without any element's look.
TEST_F(StagePictures, EveryLookIsDrawnInsideItsElementsRectangle) {
    const Table& t = masterTable();
    const std::vector<PictureClass> classes = pictureClasses();
    for (const PictureClass& k : classes) {
        if (k.width != 640 && k.width != 1280) continue;
        SCOPED_TRACE(k.folder);
        ReadBack rb(k);
        std::map<std::string, gdi::SurfacePtr> blank = bareClass(k);
        int checked = 0;
        for (const Page& p : t.pages) {
            SCOPED_TRACE(p.name);
            const bool overlay = (p.bit & (2 | 8 | 16 | 512)) != 0;
            const gdi::SurfacePtr sheet = rb.load(p.sheet), without = blank[p.sheet + k.letter];
            ASSERT_TRUE(sheet && without);
            ASSERT_EQ(sheet->width, without->width);
            ASSERT_EQ(sheet->height, without->height);
            for (const Element& e : t.elements) {
                if (e.look.empty() || e.look == "none" || e.look == "overlay" || e.typeWord == "Help") continue;
                const pages::ElementEintrag el = rb.el(e.number);
                // An overlay's elements of other editions are on those editions' own pictures.
                if (overlay && !inDefaultEdition(e)) continue;
                const bool onSheet = overlay ? (el.Seiten & p.bit) != 0 && el.BildSatz == 1
                                             : (el.Seiten & (p.bit | 2)) != 0 && el.BildSatz == 0;
                if (!onSheet) continue;
                const Area look{el.AusschnittPassivX(), el.AusschnittPassivY(), el.Breite(), el.Hoehe()};
                ASSERT_TRUE(inside(*sheet, look)) << e.name;
                EXPECT_GT(meanDifference2(*sheet, *without, look), 1.5) << e.name << " (" << e.look << ") shows no look";
                ++checked;
            }
        }
        EXPECT_GT(checked, 200);
    }
}

// The pictures each edition's page lines name show exactly that edition's controls: wherever
// an element the edition lacks would sit, the page shows the plain background (the same page
// drawn without any control); every element it has shows its look. The Rilo4 edition's mixer
// shows 24 strips and the scroll slider's track, the other editions' 32 strips, and only the
// special edition's the L/R buttons; the top bar shows the special edition's styles, the
// Vimsa edition's robot voice switch and the Rilo4 edition's second matrix button only there.
TEST_F(StagePictures, EachEditionsPagesShowExactlyItsOwnControls) {
    const Table& t = masterTable();
    using yx::core::EditionKind;
    for (const PictureClass& k : pictureClasses()) {
        if (k.width != 640 && k.width != 1280) continue;
        SCOPED_TRACE(k.folder);
        std::map<std::string, gdi::SurfacePtr> blank = bareClass(k);
        std::map<std::string, int> shown, left;
        std::set<std::string> pictures;
        for (const EditionKind art :
             {EditionKind::Rilo3, EditionKind::Rilo4, EditionKind::Vimsa, EditionKind::Kolbo, EditionKind::Special}) {
            const core::Edition ed = core::BuildEdition(art);
            SCOPED_TRACE(ed.Name);
            ReadBack rb(k);
            rb.pages.mixerForEdition(ed.Rilo4());
            rb.pages.elementsForEdition(kProgram, ed.Name);
            rb.pages.picturesForEdition(ed.Name, rb.layout);
            for (const Page& p : t.pages) {
                SCOPED_TRACE(p.name);
                const auto header = pages::pageOfHeader(p.header);
                ASSERT_TRUE(header);
                const bool overlay = (p.bit & (2 | 8 | 16 | 512)) != 0;
                const std::string name = rb.pages.pageLine(header->index, 0);
                pictures.insert(name);
                const gdi::SurfacePtr background = rb.load(name), plain = blank[p.background + k.letter];
                ASSERT_TRUE(background && plain) << name;
                ASSERT_EQ(background->width, plain->width);
                for (const Element& e : t.elements) {
                    if (e.look.empty() || e.look == "none" || e.look == "overlay" || e.typeWord == "Help") continue;
                    const bool listed = overlay ? (e.pages & p.bit) != 0 : (e.pages & (p.bit | 2)) != 0 && pictureSetOf(e) == 0;
                    if (!listed) continue;
                    const pages::ElementEintrag el = rb.el(e.number);
                    const Area look{el.AusschnittPassivX(), el.AusschnittPassivY(), el.Breite(), el.Hoehe()};
                    ASSERT_TRUE(inside(*background, look)) << e.name;
                    if ((el.Seiten & (overlay ? p.bit : p.bit | 2)) != 0) {
                        EXPECT_GT(meanDifference2(*background, *plain, look), 1.5) << e.name << " is not drawn on " << name;
                        ++shown[ed.Name];
                    } else {
                        EXPECT_TRUE(samePixels(*background, look, *plain, look)) << e.name << " is drawn on " << name;
                        // Nor is its caption, where it stands beside the fader.
                        if (const auto cap = faderCaptionOf(t, e, k.factor, 0); cap && !cap->inside) {
                            const Area box{static_cast<int32_t>(cap->x), static_cast<int32_t>(cap->y),
                                           static_cast<int32_t>(cap->w), static_cast<int32_t>(cap->h)};
                            EXPECT_TRUE(samePixels(*background, box, *plain, box)) << e.name << "'s caption is on " << name;
                        }
                        ++left[ed.Name];
                    }
                }
            }
        }
        // Every edition leaves some other edition's controls out (Rilo3: the styles, the robot
        // switch, the rack); each shows hundreds of its own.
        for (const auto& [edition, count] : shown) EXPECT_GT(count, 300) << edition;
        EXPECT_EQ(left.size(), 5u);
        // The default edition's pictures and the editions' own (the mixer's two among them).
        EXPECT_GT(pictures.size(), t.pages.size() + 2);
        EXPECT_TRUE(pictures.count("mixer") && pictures.count("mixer_rilo4") && pictures.count("mixer_special"));
    }
}

// Every fader says what it sets: its caption is drawn beside its travel, or inside it where
// something else sits beside it, once for a row or column of faders with one caption; the
// output equaliser's bands carry their frequencies. Drawn means: there the page's picture
// differs from the same page drawn without any control.
TEST_F(StagePictures, FadersCarryTheirCaptionsAndTheEqualiserItsBandFrequencies) {
    const Table& t = masterTable();
    Canvas scratch(8, 8);
    Fonts fonts;
    cairo_font_face_t* label = fonts.face(style::kLabelFace, true);
    ASSERT_TRUE(label);
    for (const PictureClass& k : pictureClasses()) {
        if (k.width != 640 && k.width != 1024 && k.width != 1280) continue;
        SCOPED_TRACE(k.folder);
        ReadBack rb(k);
        std::map<std::string, gdi::SurfacePtr> blank = bareClass(k);
        int captioned = 0, faders = 0;
        for (const Element& e : t.elements) {
            if (e.look != "fader") continue;
            ++faders;
            EXPECT_FALSE(e.caption.empty()) << e.name;
            const std::optional<FaderCaption> cap = faderCaptionOf(t, e, k.factor, textWidth(scratch.cr(), label, 1.0, e.caption));
            if (!cap) continue;
            ++captioned;
            // Inside a fader or beside it, a caption reads at the size of the others.
            EXPECT_GE(cap->size, 0.9 * 11.0 * k.factor / 40) << e.name << (cap->inside ? " (inside)" : "");
            EXPECT_LE(textWidth(scratch.cr(), label, cap->size, e.caption), cap->w + 0.5) << e.name;
            const Area box{static_cast<int32_t>(cap->x), static_cast<int32_t>(cap->y), static_cast<int32_t>(cap->w),
                           static_cast<int32_t>(cap->h)};
            for (const Page& p : t.pages) {
                if ((e.pages & p.bit) == 0 || p.bit == 2048) continue;
                // The page as an edition with the fader shows it.
                const std::string name =
                    inDefaultEdition(e) ? p.background
                                        : pages::editionPictureName(p.background, e.editions.substr(0, e.editions.find(',')));
                const gdi::SurfacePtr picture = rb.load(name), plain = blank[p.background + k.letter];
                ASSERT_TRUE(picture && plain) << name;
                ASSERT_TRUE(inside(*picture, box)) << e.name;
                EXPECT_GE(brighterPixels(*picture, *plain, box), 6) << e.name << "'s caption on " << name;
            }
        }
        // The runs of equal faders (pad volumes and pitches, mixer strips) carry theirs once.
        EXPECT_GT(captioned, 40);
        EXPECT_LT(captioned, faders - 60);
        // The band frequencies under the output equaliser, as its sound has them.
        const gdi::SurfacePtr booster = rb.load("booster"), plain = blank["booster" + k.letter];
        ASSERT_TRUE(booster && plain);
        const pages::ElementEintrag eq = rb.el(935);
        const Area under{eq.AusschnittPassivX(), eq.AusschnittPassivY() + eq.Hoehe() + 1, eq.Breite(), scaled(14, k.factor)};
        EXPECT_GE(brighterPixels(*booster, *plain, under), 60);
    }
    EXPECT_EQ(bandLabel(60), "60");
    EXPECT_EQ(bandLabel(1100), "1.1k");
    EXPECT_EQ(bandLabel(9000), "9k");
    EXPECT_EQ(bandLabel(12000), "12k");
}

// A fader's caption stands clear of every other control of its pages, where the program
// draws them (in every class, any edition's control counting): no caption runs into a
// button, a field, another fader or a level meter. The meters are drawn where their looks
// sit on the page, and the pads' pitch caption stands above its fader, not inside it.
TEST_F(StagePictures, FaderCaptionsStandClearOfEveryOtherControl) {
    const Table& t = masterTable();
    Canvas scratch(8, 8);
    Fonts fonts;
    cairo_font_face_t* label = fonts.face(style::kLabelFace, true);
    ASSERT_TRUE(label);
    auto overlapping = [](Area a, Area b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; };
    for (const PictureClass& k : pictureClasses()) {
        SCOPED_TRACE(k.folder);
        ReadBack rb(k);
        // Where the program draws each element: the level meters through the meter widget,
        // which lifts them by the raise at the 960-pixel layout and by the raise scaled at the
        // 1200-pixel one (it reads the same coordinates), the others at their place.
        auto drawnAt = [&](const Element& x) {
            const pages::ElementEintrag el = rb.el(x.number);
            const bool meter = std::find(std::begin(kRaisedMeters), std::end(kRaisedMeters), x.number) != std::end(kRaisedMeters);
            const bool raised = k.height == 960 || k.height == 1200;
            const int32_t lift = meter && raised ? static_cast<int32_t>(std::lround(kMeterRaise * k.factor / 40.0)) : 0;
            return Area{el.ZielX(), el.ZielY() - lift, el.Breite(), el.Hoehe()};
        };
        for (const int32_t meter : kRaisedMeters) {
            const Element* e = t.element(meter);
            ASSERT_TRUE(e);
            const pages::ElementEintrag el = rb.el(meter);
            EXPECT_EQ(drawnAt(*e).y, el.AusschnittPassivY()) << e->name << " is drawn off its look";
        }
        int checked = 0;
        for (const Element& e : t.elements) {
            const std::optional<FaderCaption> cap = faderCaptionOf(t, e, k.factor, textWidth(scratch.cr(), label, 1.0, e.caption));
            if (!cap) continue;
            ++checked;
            // The letters' part of the caption's box: from the left end of a horizontal
            // fader's caption, centred under a vertical fader.
            const double letters = std::min(cap->w, std::ceil(textWidth(scratch.cr(), label, cap->size, e.caption)) + 1);
            const double left = e.rect.w >= e.rect.h ? cap->x : cap->x + (cap->w - letters) / 2;
            const Area box{static_cast<int32_t>(std::floor(left)), static_cast<int32_t>(cap->y),
                           static_cast<int32_t>(std::ceil(letters)), static_cast<int32_t>(std::ceil(cap->h))};
            for (const Element& x : t.elements) {
                if (x.number == e.number || (x.pages & e.pages) == 0 || x.typeWord == "Help" || x.look.empty() ||
                    x.look == "none" || x.look == "panel" || x.look == "overlay")
                    continue;
                EXPECT_FALSE(overlapping(box, drawnAt(x))) << e.name << "'s caption \"" << e.caption << "\" runs into " << x.name;
            }
            if (e.name == "D_PitchSlider1") { EXPECT_FALSE(cap->inside) << "the pitch caption sits inside its fader"; }
        }
        EXPECT_GT(checked, 40);
    }
}

// The matrix widget copies each LED from the same offset in each band as the cell lies from
// the matrix's origin; wherever it copies, the sheet holds a whole LED. Where the copied LED
// is larger than its pitch (the 1600 class), the copy's edge beyond the LED's own cell is the
// same gap in every band, so setting a cell never changes what its neighbours show.
TEST_F(StagePictures, MatrixCellsCopyWholeLeds) {
    for (const PictureClass& k : pictureClasses()) {
        SCOPED_TRACE(k.folder);
        ReadBack rb(k);
        const gdi::SurfacePtr sheet = rb.load("matrixlooks");
        ASSERT_TRUE(sheet);
        const pages::ElementEintrag m = rb.el(1086), led = rb.el(1256);
        const int32_t ledW = static_cast<int32_t>(kit::vbRound(led.Breite() * k.factor / 40.0));
        const int32_t ledH = static_cast<int32_t>(kit::vbRound(led.Hoehe() * k.factor / 40.0));
        ASSERT_GT(ledW, 0);
        ASSERT_GT(ledH, 0);
        // How far a copied LED reaches past its cell into the next one.
        const int32_t overX = std::max(0, static_cast<int32_t>(std::ceil(ledW - m.Breite() / 16.0)));
        const int32_t overY = std::max(0, static_cast<int32_t>(std::ceil(ledH - m.Hoehe() / 16.0)));
        // Where the layout sits at an even or an odd offset, halves round either way.
        if (k.width == 1600) {
            EXPECT_GT(overX, 0);  // the case the gaps are for
        }
        for (int32_t layoutX : {0, 1, 171})
            for (int32_t layoutY : {0, 1, 48})
                for (int row = 0; row < 16; ++row)
                    for (int col = 0; col < 16; ++col) {
                        const int32_t zx = m.ZielX() + layoutX, zy = m.ZielY() + layoutY;
                        const int32_t dx = static_cast<int32_t>(kit::vbRound(zx + col * (m.Breite() / 16.0))) - zx;
                        const int32_t dy = static_cast<int32_t>(kit::vbRound(zy + row * (m.Hoehe() / 16.0))) - zy;
                        const Area off{m.AusschnittPassivX() + dx, m.AusschnittPassivY() + dy, ledW, ledH};
                        const Area on{m.AusschnittAktivX() + dx, m.AusschnittAktivY() + dy, ledW, ledH};
                        const Area lit{m.AusschnittAktiv2X() + dx, m.AusschnittAktiv2Y() + dy, ledW, ledH};
                        ASSERT_TRUE(inside(*sheet, off) && inside(*sheet, on) && inside(*sheet, lit)) << row << "," << col;
                        // Each pixel of a copy is LED (it differs between the looks) or gap
                        // (alike in all three); the LED is one colour in each look and fills at
                        // least half the copy, and the copy's part in the next cell is gap.
                        int32_t led = 0;
                        std::optional<gdi::ColorRef> ledColour[3];
                        const Area looks[3] = {off, on, lit};
                        for (int32_t y = 0; y < ledH; ++y)
                            for (int32_t x = 0; x < ledW; ++x) {
                                gdi::ColorRef c[3];
                                for (int i = 0; i < 3; ++i) c[i] = sheet->getColor(looks[i].x + x, looks[i].y + y);
                                if (c[0] == c[1] && c[1] == c[2]) continue;
                                ++led;
                                ASSERT_TRUE(x < ledW - overX && y < ledH - overY) << row << "," << col << " reaches the next cell";
                                for (int i = 0; i < 3; ++i) {
                                    if (!ledColour[i]) ledColour[i] = c[i];
                                    ASSERT_EQ(c[i], *ledColour[i]) << row << "," << col << " look " << i;
                                }
                            }
                        ASSERT_GE(2 * led, ledW * ledH) << row << "," << col;
                        const gdi::ColorRef centreOff = sheet->getColor(off.x + ledW / 2, off.y + ledH / 2);
                        EXPECT_GT(brightness(sheet->getColor(on.x + ledW / 2, on.y + ledH / 2)), brightness(centreOff) + 20);
                        EXPECT_GT(brightness(sheet->getColor(lit.x + ledW / 2, lit.y + ledH / 2)), brightness(centreOff) + 20);
                    }
    }
}

TEST_F(StagePictures, SplashMaskIsBlackExactlyWhereTheLogoDraws) {
    for (const PictureClass& k : pictureClasses()) {
        SCOPED_TRACE(k.folder);
        ReadBack rb(k);
        const gdi::SurfacePtr picture = rb.load("yaxo34"), mask = rb.load("yaxo35");
        ASSERT_TRUE(picture && mask);
        ASSERT_EQ(picture->width, mask->width);
        ASSERT_EQ(picture->height, mask->height);
        EXPECT_LE(picture->width, k.width);
        int64_t drawn = 0;
        for (int32_t y = 0; y < picture->height; ++y)
            for (int32_t x = 0; x < picture->width; ++x) {
                const bool black = picture->getColor(x, y) == 0;
                drawn += black ? 0 : 1;
                ASSERT_EQ(mask->getColor(x, y), black ? gdi::rgb(255, 255, 255) : gdi::rgb(0, 0, 0)) << x << "," << y;
            }
        EXPECT_GT(drawn, int64_t{picture->width} * picture->height / 10);
        EXPECT_EQ(picture->getColor(0, 0), 0u);
    }
}

TEST_F(StagePictures, InfoPictureLeavesTheTextAreaPlain) {
    for (const PictureClass& k : pictureClasses()) {
        ReadBack rb(k);
        const gdi::SurfacePtr info = rb.load("yaxo50");
        ASSERT_TRUE(info);
        const pages::ElementEintrag e = rb.el(1193);
        const gdi::ColorRef plain = info->getColor(e.ZielX(), e.ZielY());
        for (int32_t y = e.ZielY(); y < e.ZielY() + e.Hoehe(); ++y)
            for (int32_t x = e.ZielX(); x < e.ZielX() + e.Breite(); ++x) ASSERT_EQ(info->getColor(x, y), plain) << k.folder;
        // White text reads on it.
        const Rgb fill{gdi::redOf(plain) / 255.0, gdi::greenOf(plain) / 255.0, gdi::blueOf(plain) / 255.0};
        EXPECT_GE(contrast(fill, style::kInkBright), 4.5);
    }
}

TEST(UiPictures, LabelsReadAgainstTheirFillInEveryStateAndAccent) {
    std::vector<Rgb> accents(style::kGroupHues.begin(), style::kGroupHues.end());
    for (const Page& p : masterTable().pages) accents.push_back(accentOf(p));
    for (const char* look : {"button", "toggle", "tab", "pad"})
        for (int state = 0; state < 3; ++state)
            for (const Rgb& a : accents) {
                const LookColours c = lookColours(look, state, a);
                EXPECT_GE(contrast(c.fill, c.ink), 4.5) << look << " " << state << " " << a.r << " " << a.g << " " << a.b;
            }
    // The three states of a look are told apart by their fill.
    const LookColours rest = lookColours("button", 0, hex(0x2EC4B6)), on = lookColours("button", 1, hex(0x2EC4B6)),
                      held = lookColours("button", 2, hex(0x2EC4B6));
    EXPECT_GT(contrast(rest.fill, held.fill), 1.5);
    EXPECT_GT(contrast(on.fill, held.fill), 1.5);
}

TEST(UiPictures, CaptionsAndTheLanguageFilesFieldTextsFitTheirElements) {
    const Table& t = masterTable();
    Canvas scratch(8, 8);
    Fonts fonts;
    cairo_font_face_t* label = fonts.face(style::kLabelFace, true);
    ASSERT_TRUE(label);
    int captions = 0;
    for (const PictureClass& k : pictureClasses())
        for (const Element& e : t.elements) {
            if (e.caption.empty() || hasIcon(e.caption) || !stateLook(e.look)) continue;
            const double size = captionSize(e, k.factor, textWidth(scratch.cr(), label, 1.0, e.caption));
            EXPECT_LE(textWidth(scratch.cr(), label, size, e.caption), scaled(e.rect.w, k.factor)) << e.name << " " << k.folder;
            if (k.factor == 40) { EXPECT_GE(size, style::kLabelMinimum) << e.name; }
            ++captions;
        }
    EXPECT_GT(captions, 100);
    // Texts the program writes into fields from the language file, at 1280 with the field's
    // font: (element, font, text slot).
    auto slotText = [&](core::TextSlot slot) {
        for (const Text& x : t.texts)
            if (x.slot == core::slotNumber(slot)) return x.text;
        return std::string();
    };
    using Id = core::Element;
    using core::TextSlot;
    for (const auto& [id, font, text] :
         {std::tuple{Id::StatusField, 0, "140" + slotText(TextSlot::TempoUnit)},
          {Id::EffectSampleField, 4, slotText(TextSlot::DropSampleHint)},
          {Id::StretchSourceTempo, 9, slotText(TextSlot::StretchSourceTempoText)},
          {Id::StretchTargetTempo, 9, slotText(TextSlot::StretchTargetTempoText)},
          {Id::StretchSourceTempo, 9, slotText(TextSlot::StretchChooseHint)}}) {
        const int32_t onr = core::elementNumber(id);
        const Element* e = t.element(onr);
        ASSERT_TRUE(e && !text.empty());
        const Font& f = t.fonts.at(static_cast<size_t>(font));
        const double width = textWidth(scratch.cr(), fonts.face(f.face, f.bold), f.size, text);
        EXPECT_LE(width + f.x, e->rect.w) << e->name << ": " << text;
    }
}

TEST_F(StagePictures, TwoRunsWriteTheSameBytes) {
    const Table& t = masterTable();
    const std::filesystem::path program = std::filesystem::path(YX_UI_STAGE) / "Yaxo" / "Yaxo";
    auto staged = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string b = s.str();
        return std::vector<uint8_t>(b.begin(), b.end());
    };
    // The smallest class: every kind of picture (the 16-bit writer of the 1280 class and the
    // 8-bit one of the 1600 class are covered by the raster tests).
    for (const PictureClass& k : pictureClasses()) {
        if (k.width > 640) continue;
        // The build's run wrote the stage; this is the second run.
        std::set<std::string> written;
        renderClass(t, k, [&](PictureFile&& f) {
            EXPECT_TRUE(f.bytes == staged(program / k.folder / f.name)) << f.name;
            EXPECT_TRUE(written.insert(f.name).second) << f.name << " written twice";
        });
        // It writes every picture of the class folder the build staged (the editions' own
        // among them), but the pan-knob strips, which the strip generator draws.
        std::set<std::string> stagedNames;
        for (const auto& entry : std::filesystem::directory_iterator(program / k.folder))
            stagedNames.insert(entry.path().filename().string());
        for (const int32_t frames : core::panFrameCounts())
            for (const char* strip : {"yaxo30", "yaxo31"}) stagedNames.erase(core::panStripName(strip, frames) + k.letter);
        std::vector<std::string> missing, extra;
        std::set_difference(stagedNames.begin(), stagedNames.end(), written.begin(), written.end(), std::back_inserter(missing));
        std::set_difference(written.begin(), written.end(), stagedNames.begin(), stagedNames.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << "staged but not written again: " << ::testing::PrintToString(missing);
        EXPECT_TRUE(extra.empty()) << "written but not staged: " << ::testing::PrintToString(extra);
        for (const Page& p : t.pages)
            for (const std::string& name : {p.background, p.sheet})
                if (!name.empty()) {
                    EXPECT_EQ(written.count(name + k.letter), 1u) << "page " << p.name << ": " << name;
                }
    }
    renderProgramFolder([&](PictureFile&& f) { EXPECT_TRUE(f.bytes == staged(program / f.name)) << f.name; });
}

}  // namespace
}  // namespace yx::content::ui::pictures
