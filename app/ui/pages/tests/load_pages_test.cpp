// The start-up's Laden with the page context bound to its page steps, on the start fixture
// and the fixture files in the program folder of a fresh root.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/start/testing/recording_seams.h"
#include "app/ui/start/tests/start_fixture.h"

using namespace yx::ui;
using namespace yx::ui::pages;
using namespace yx::ui::pages::testing;
using yx::core::Element;
using yx::core::elementNumber;
using yx::sys::testing::ScopedTestRoot;

namespace {

// The middle transpose button, on at the start in the editions other than Rilo3, and its label.
constexpr int32_t kMiddleTransposeOffset = 2 * 12;

// The program's message box as the page context's port.
class PageServicesBox : public MessageBoxPort {
  public:
    // The box keeps a reference to the setup's pointer, not a copy of it. LoadPagesSetup builds
    // the box while that pointer is still null and fills it in its constructor body, so each call
    // reads the pointer as it is at the time of the call.
    explicit PageServicesBox(TextServices*& texts) : texts_(texts) {}
    int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) override {
        return texts_->MeldungsBox(prompt, buttons, titel);
    }
    std::string programTitle() const override { return texts_->slotText(yx::core::TextSlot::ProgramTitle); }

  private:
    TextServices*& texts_;
};

// The page steps of Laden over the page context, the rest of the page seam from the fake.
class PagesBinding : public RecordingPageServices {
  public:
    // Each page step of Laden is forwarded to the real PageContext, which is why those steps never
    // show in the call log. The config is held by reference, so each step reads the layout and
    // program path that are current when it runs.
    PagesBinding(PageContext& pages, const StartConfig& config) : pages_(pages), config_(config) {}
    void elementStarts(bool rilo3) override { pages_.elementStarts(rilo3); }
    void readPageFiles() override { pages_.readPageFiles(config_.ProgrammPfad, config_.layout); }
    void loadSpecialPictures() override { pages_.loadSpecialPictures(config_.layout); }
    void readCoordinates() override { pages_.readCoordinates(config_.ProgrammPfad, config_.layout); }
    void layoutConstants() override { pages_.layoutConstants(config_.layout); }
    void appendHelpText(int onr, const std::string& suffix) override { pages_.appendHelpText(onr, suffix); }

  private:
    PageContext& pages_;
    const StartConfig& config_;
};

// Members are built in the order they are declared. `texts` must come before `box`, and `box`,
// `pictures` and `tooltip` must come before `pages`, which keeps references to all three.
struct LoadPagesSetup {
    explicit LoadPagesSetup(yx::core::EditionKind art, int32_t breite) {
        start.k.config.ed = yx::core::BuildEdition(art);
        start.k.config.layout = layoutOf(breite);
        // The binding is installed as the kit's page seam, so Laden's page steps reach `pages` and
        // not the recording fake.
        start.k.pages.put(*start.k.adopt(std::make_unique<PagesBinding>(pages, start.k.config)));
        texts = &start.k.texts.get();
        // From here on, calls are written to start.log, which the tests search for message boxes
        // and step names.
        start.k.logCall(&start.log);
    }
    yx::ui::testing::StartSetup start;
    TextServices* texts = nullptr;
    PageServicesBox box{texts};
    CountingPictures pictures;
    RecordingTooltip tooltip;
    PageContext pages{box, pictures, tooltip};
};

// Writes an empty archive file under zul, then the four fixture files. The coordinate file is the
// one for this width, e.g. 800 gives "k_800".
void writeProgramFolder(const ScopedTestRoot& r, int32_t breite, const std::string& archive) {
    r.writeNative("Yaxo/zul/" + archive, "");
    r.writeNative("Yaxo/Yaxo/fonts", fixtureFonts());
    r.writeNative("Yaxo/Yaxo/pkonst", fixturePkonst());
    r.writeNative("Yaxo/Yaxo/seiten", fixturePages());
    r.writeNative("Yaxo/Yaxo/" + coordinateFileName(breite), fixtureCoordinates());
}

}  // namespace

TEST(LoadPages, EachLayoutClassGetsItsArrangerConstantsAndTheStartStatesSurvive) {
    struct Case {
        int32_t breite;
        int32_t taktBreite, zeilenHoehe, qAbstand;
    };
    // Bar width is 5/16 of the layout width and row height is half of the bar width. For example,
    // 800 gives 250 and 125.
    for (const Case& c : {Case{640, 200, 100, 4}, Case{800, 250, 125, 5}, Case{1024, 320, 160, 6},
                          Case{1152, 360, 180, 7}, Case{1280, 400, 200, 8}}) {
        ScopedTestRoot r;
        writeProgramFolder(r, c.breite, "rilo30");
        LoadPagesSetup a(yx::core::EditionKind::Rilo3, c.breite);
        Laden(a.start.k);
        // If the start-up failed, the checks that follow would test tables that were never filled.
        ASSERT_FALSE(a.start.k.startup.exitCode) << c.breite;
        EXPECT_EQ(a.pages.arranger().TaktBreite, c.taktBreite) << c.breite;
        EXPECT_EQ(a.pages.arranger().ZeilenHoehe, c.zeilenHoehe) << c.breite;
        EXPECT_EQ(a.pages.QAbstand(), c.qAbstand) << c.breite;
        EXPECT_EQ(a.pages.element(elementNumber(Element::HelpVersion))->Hilfe, "  v. 1.2");
        // The start states of the visualiser's groups outlive the reading of their records.
        EXPECT_EQ(a.pages.element(elementNumber(Element::WaveStyleFirst))->Typ, 7);
        for (Element first : {Element::WaveStyleFirst, Element::PictureEffectFirst, Element::ColourSetFirst})
            EXPECT_EQ(a.pages.element(elementNumber(first))->Wert, 2) << elementNumber(first);
        EXPECT_EQ(a.pages.element(elementNumber(Element::PictureFirst))->Wert, 1);
        EXPECT_EQ(a.pages.element(elementNumber(Element::TransposeFirst) + kMiddleTransposeOffset)->Wert, 0);
        EXPECT_EQ(a.pages.element(elementNumber(Element::ArrangerSlider))->Wert, 16384);
        const auto& calls = a.start.log.lineList();
        // No call line starting with "MeldungsBox" means no reader raised an error box over the
        // fixture files.
        EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                                 [](const std::string& z) { return z.rfind("MeldungsBox", 0) == 0; }));
        // The page steps ran on the context, not on the fake.
        for (const char* step :
             {"ElementStarts", "SeitenDateienLesen", "KoordinatenLesen", "LayoutKonstanten"})
            EXPECT_EQ(std::count(calls.begin(), calls.end(), step), 0) << step;
    }
}

TEST(LoadPages, SpecialEditionLoadsItsTwoPicturesAndReportsThroughTheProgramsBox) {
    ScopedTestRoot r;
    writeProgramFolder(r, 800, "syaxo20");
    // The extra line "12345" is read as a name. Its val is above 10, so exactly one "Fehler in
    // k_xxxx" box is raised. It is logged as prompt/buttons/title, with button code 0 and an empty
    // title. The name is not in pkonst, so the values after it would go to object 0.
    r.writeNative("Yaxo/Yaxo/k_800", fixtureCoordinates() + crlf({"12345"}));
    LoadPagesSetup a(yx::core::EditionKind::Special, 800);
    Laden(a.start.k);
    EXPECT_EQ(a.pages.element(elementNumber(Element::HelpVersion))->Hilfe, "  v. 1.0");
    EXPECT_EQ(a.pages.element(elementNumber(Element::PictureFirst))->Wert, 0);
    const int32_t middleTranspose = elementNumber(Element::TransposeFirst) + kMiddleTransposeOffset;
    EXPECT_EQ(a.pages.element(middleTranspose)->Wert, 1);
    EXPECT_EQ(a.pages.element(middleTranspose + 1)->Wert, 1);
    // The sliders' two knobs, then the two pictures of the edition.
    EXPECT_EQ(a.pages.pictures().BildAnzahl(), 4);
    // The stored path is lower-cased and has the layout letter and a trailing "." after the name.
    // So "yaxo22" in the 800 class, whose letter here is "d", becomes "...\grafikd\yaxo22d.".
    EXPECT_EQ(a.pages.pictures().at(2)->fileName, "c:\\yaxo\\yaxo\\grafikd\\yaxo22d.");
    EXPECT_EQ(a.pages.pictures().at(3)->fileName, "c:\\yaxo\\yaxo\\grafikd\\yaxo23d.");
    const auto& calls = a.start.log.lineList();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MeldungsBox(Fehler in k_xxxx:     12345/0/)"), 1);
}
