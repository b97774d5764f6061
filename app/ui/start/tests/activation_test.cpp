/*
 * Tests the start steps against recording fakes whose calls all land in one call log: audio init,
 * first activation, the start counter, the start page drawing, the start mix and the dialog's
 * sound preview. Each Activation builds a fresh context on its own scoped test root and installs
 * the page, library and text fakes below. It then points the call logging at the setup's log and
 * sets the edition and program path before SetPaths. Tests compare the logged rows, filtered by
 * prefix, with the expected call sequences. Several also check that a second call adds no rows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/ui/start/testing/recording_seams.h"
#include "app/ui/start/tests/start_fixture.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/wav/wav_header.h"

using namespace yx::ui;
using namespace yx::ui::testing;
using yx::core::Element;
using yx::core::testing::callRow;
using yx::core::testing::valueRow;
using yx::sys::testing::ScopedTestRoot;

namespace {

// The page tables as the start page reads them: font 3, the row height and element boxes.
class StartPages : public RecordingPageServices {
  public:
    // Logs the font number it is asked for and returns the same font for any number. The AudioInit
    // test expects that number to be 3 and finds Verdana, 8 and 3, 2, 1 again in the sample init
    // row.
    Font font(int nr) override {
        invocation("Schrift", std::to_string(nr));
        return {"Verdana", 8, 3, 2, 1};
    }
    // A fixed row height: it turns up as the first argument of GFX_SampleInit.
    int32_t rowHeight() override { return 24; }
    ElementBox elementBox(int onr) override {
        // Only these four element numbers have a box. Its second field is onr % 100, so 1049 gives
        // 49, 1104 gives 4, 1084 gives 84 and 1252 gives 52; the other fields are the same for all
        // four. Any other number gets a default box.
        if (onr == 1049 || onr == 1104 || onr == 1084 || onr == 1252) return {true, onr % 100, 10, 30, 6};
        return {};
    }
    // Logs the picture path and reports success, so drawing goes on past the slider picture.
    bool loadSliderPicture(const std::string& pfad) override {
        invocation("QReglerBild", pfad);
        return true;
    }
};

// The library steps with a state file's second item and the entry-0 cell.
class StartLibrary : public RecordingLibraryServices {
  public:
    // Returns whatever the test put in item, standing for the state file's mix entry.
    std::string lastMixItem() override { return item; }
    void MixLaden(const std::string& wie) override {
        invocation("MixLaden", wie);
        // Records StartFertig as it is while the mix loads. The start mix test expects false here,
        // so the flag may only be set after MixLaden.
        finishedBefore = *startFertig;
    }
    // Only entry 0 has an address; every other entry is null.
    int16_t* libraryStateAddress(int32_t n) override { return n == 0 ? &cell : nullptr; }
    void setLibraryState(int32_t n, int16_t v) override {
        // Logs "Zustand(n=v)" and keeps a value for entry 0 in cell. The AudioInit and preview
        // tests expect 99 there.
        invocation("Zustand", std::to_string(n) + "=" + std::to_string(v));
        if (n == 0) cell = v;
    }
    std::string item;
    // Null until Activation points it at the context's StartFertig. MixLaden dereferences it, so
    // this library must not load a mix before that link is made.
    bool* startFertig = nullptr;
    // Starts true so that a load which runs while StartFertig is still false shows up as a change.
    bool finishedBefore = true;
    int16_t cell = 0;
};

// Answers only the P_DOWNLOAD key, and only once a test has set download; every other key has no
// number.
class StartTexts : public FakeTexts {
  public:
    std::optional<double> slotNumber(const std::string& key) override {
        return key == "P_DOWNLOAD" && download ? std::optional<double>(*download) : std::nullopt;
    }
    std::optional<double> download;
};

// A start context with the page tables and library above, on a fresh root.
struct Activation {
    // Declared first, so the context below is built on the fresh root and destroyed before it.
    ScopedTestRoot root;
    StartSetup a;
    // These raw pointers reach fakes that the context owns through adopt. They stay valid only as
    // long as a lives.
    StartPages* pages;
    StartLibrary* library;
    StartTexts* texts;

    // An empty edition name is passed to ChooseEdition like any other, which gives the default
    // edition in the tests below.
    explicit Activation(const std::string& edition = "") {
        auto p = std::make_unique<StartPages>();
        pages = p.get();
        a.k.pages.put(*a.k.adopt(std::move(p)));
        auto l = std::make_unique<StartLibrary>();
        library = l.get();
        // The flag link is made before the library is handed over, so MixLaden never sees a null
        // pointer.
        l->startFertig = &a.k.startup.StartFertig;
        a.k.librarySvc.put(*a.k.adopt(std::move(l)));
        auto t = std::make_unique<StartTexts>();
        texts = t.get();
        a.k.texts.put(*a.k.adopt(std::move(t)));
        // From here on the fakes' invocations go into a.log. Tests read them back with calls or
        // lineList.
        a.k.logCall(&a.log);
        a.k.config.ed = ChooseEdition(edition);
        a.k.config.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
        // SetPaths runs last, once the edition and program path are in place.
        SetPaths(a.k);
    }
    // Keeps the rows that begin with prefix (rfind at position 0), in logged order. A prefix such
    // as "Icon" also matches any longer call name that starts with it.
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> v;
        for (const auto& z : a.log.lineList())
            if (z.rfind(prefix, 0) == 0) v.push_back(z);
        return v;
    }
};

// Runs once with the default edition and once with Kolbo. Only the tile text colour row differs
// between them.
TEST(AudioInitDrawing, SampleContextFromFontThreeAndWhiteTilesOnlyForKolbo) {
    for (const char* edition : {"", "Kolbo"}) {
        Activation t(edition);
        AudioInit(t.a.k);
        EXPECT_EQ(t.calls("GFX_SampleInit"), std::vector<std::string>{"GFX_SampleInit(24,2560,3,2,1,Verdana,8)"});
        EXPECT_EQ(t.calls("Schrift"), std::vector<std::string>{"Schrift(3)"});
        EXPECT_EQ(t.calls("KachelTextFarbe").size(), std::string(edition) == "Kolbo" ? 1u : 0u) << edition;
        // AudioInit leaves library state entry 0 at 99, through setLibraryState.
        EXPECT_EQ(t.library->cell, 99);
        // A second call does nothing.
        const size_t n = t.a.log.lineList().size();
        // A second AudioInit must not log anything, not even the font lookup.
        AudioInit(t.a.k);
        EXPECT_EQ(t.a.log.lineList().size(), n);
    }
}

TEST(FirstActivation, ArmsTheDrumRowOnceAndRilo4TakesItsIconAndStyle) {
    Activation t;
    t.a.k.startup.ErsteAktivierung = true;
    FActivate(t.a.k);
    EXPECT_TRUE(t.a.k.startup.StartFertig);
    const auto lines = t.a.log.lineList();
    // Only the rows after the position reset are compared, so the steps before it may change
    // without breaking this test.
    const auto after = std::find(lines.begin(), lines.end(), "PositionenZuruecksetzen(1)");
    ASSERT_NE(after, lines.end());
    EXPECT_EQ(std::vector<std::string>(after + 1, lines.end()),
              (std::vector<std::string>{"Zeiger(Sanduhr)", callRow("OKlick", Element::ArmLast),
                                        "groupChoice(15)", valueRow("Wert", Element::MatrixLoopPlay, 0),
                                        valueRow("Wert", Element::StretchLoop, 0), "SeitenAuffrischen",
                                        callRow("PlotaktivSchnell", Element::ArmLast),
                                        valueRow("Wert", Element::ArmLast, 1), "ZeigeWindow"}));
    const size_t n = lines.size();
    // A second activation adds no rows at all.
    FActivate(t.a.k);
    EXPECT_EQ(t.a.log.lineList().size(), n);
    // The default edition sets neither an icon nor a window style.
    EXPECT_TRUE(t.calls("Icon").empty());
    EXPECT_TRUE(t.calls("FensterStil").empty());

    for (bool withIcon : {false, true}) {
        Activation r("Rilo Yaxo4");
        // The file under the test root appears as C:\Yaxo\Yaxo\icon.ico. The icon is set only when
        // that file exists, while the maximised style is set either way.
        if (withIcon) r.root.writeNative("Yaxo/Yaxo/icon.ico", "x");
        r.a.k.startup.ErsteAktivierung = true;
        FActivate(r.a.k);
        EXPECT_EQ(r.calls("Icon"), withIcon ? std::vector<std::string>{"Icon(C:\\Yaxo\\Yaxo\\icon.ico)"}
                                             : std::vector<std::string>{});
        EXPECT_EQ(r.calls("FensterStil"), std::vector<std::string>{"FensterStil(max)"});
    }
}

TEST(StartCounter, OffersTheUpdateOnStartsThreeToEightAndEveryFourthExceptSpecialOrMapped) {
    Activation t;
    std::vector<int> offered;
    for (int start = 1; start <= 16; ++start) {
        StartZaehler(t.a.k);
        // The "sts" setting holds the start count as text. It goes up by one on each call: 1, 2, …
        // 16.
        EXPECT_EQ(t.a.k.parameterStores.GetEinstellung("sts"), std::to_string(start));
        if (t.a.k.startup.UpdateAnbieten) offered.push_back(start);
    }
    // The update is offered on starts 3 through 8, then on 12 and 16.
    EXPECT_EQ(offered, (std::vector<int>{3, 4, 5, 6, 7, 8, 12, 16}));

    Activation special("Yaxo Special Edition2");
    Activation mapped;
    mapped.texts->download = 12;
    Activation other;
    other.texts->download = 11;
    // Starting from 3, the call below makes the count 4, which lies inside the offered range. Only
    // the edition and the download number decide the outcome.
    for (Activation* a : {&special, &mapped, &other}) a->a.k.parameterStores.SetEinstellung("sts", "3");
    for (Activation* a : {&special, &mapped, &other}) StartZaehler(a->a.k);
    EXPECT_FALSE(special.a.k.startup.UpdateAnbieten);
    EXPECT_FALSE(mapped.a.k.startup.UpdateAnbieten);
    // A download number of 12 suppresses the offer, and so does the special edition; 11 does not.
    EXPECT_TRUE(other.a.k.startup.UpdateAnbieten);
}

TEST(StartPage, ColoursEveryCallTheRestOnceWithBarsAtWindowPositions) {
    for (const char* edition : {"", "Vimsa"}) {
        Activation t(edition);
        t.a.k.config.layout.LayoutX = 100;
        t.a.k.config.layout.LayoutY = 50;
        t.a.k.config.layout.LayoutBuchstabe = "B";
        t.a.k.config.layout.GrafikPfad = "C:\\Yaxo\\Yaxo\\grafikb\\";
        t.a.k.audio.MasterVolume = 20000;
        // Drawn twice, to tell the steps that repeat on every call from those done once.
        StartSeiteZeigen(t.a.k);
        StartSeiteZeigen(t.a.k);
        EXPECT_EQ(t.calls("TooltipFarben").size(), 2u);
        EXPECT_EQ(t.calls("SzeneAktivieren"), std::vector<std::string>{"SzeneAktivieren(Hauptbild)"});
        // Each slider row carries its value: the master volume as set, 20000, and the input level
        // still at 0.
        EXPECT_EQ(t.calls("Regler"),
                  (std::vector<std::string>{valueRow("Regler", Element::MasterVolume, 20000),
                                            valueRow("Regler", Element::InputLevel, 0)}));
        // Each bar's x is LayoutX 100 plus a box's x, and its y is LayoutY 50 plus the box's 10.
        // That gives 184 from the 1084 box, or 152 from 1252 in Vimsa, then 149 from 1049 and 104
        // from 1104. Every bar is 30 by 6.
        const std::string first = std::string(edition) == "Vimsa" ? "GFX_VolBarInit(152,60,30,6)" : "GFX_VolBarInit(184,60,30,6)";
        EXPECT_EQ(t.calls("GFX_VolBarInit"),
                  (std::vector<std::string>{first, "GFX_VolBarInit(149,60,30,6)", "GFX_VolBarInit(104,60,30,6)"}));
        // The slider picture path comes from GrafikPfad and takes the layout letter B.
        EXPECT_EQ(t.calls("QReglerBild"), std::vector<std::string>{"QReglerBild(C:\\Yaxo\\Yaxo\\grafikb\\yaxo22B.)"});
    }
}

TEST(StartMix, TheStateFilesMixWhenItExistsElseTheDemoMixThenStartFertig) {
    struct Case {
        const char* item;
        bool create;
        const char* mix;
    } cases[] = {{"", false, "C:\\T78"},
                 {"c:\\mix\\gone.mix", false, "C:\\T78"},
                 {"c:\\mix\\a.mix", true, "c:\\mix\\a.mix"},
                 {"c:\\", true, "C:\\T78"}};
    for (const Case& c : cases) {
        Activation t;
        // Under the test root this file appears as c:\mix\a.mix.
        if (c.create) t.root.writeNative("mix/a.mix", "x");
        t.library->item = c.item;
        t.a.k.config.DatenOrdner = "c:\\d_yaxo3\\";
        StartMixLaden(t.a.k);
        // The current mix is named exactly once, whichever mix was chosen.
        EXPECT_EQ(t.calls("AktuellerMix"), std::vector<std::string>{"AktuellerMix(" + std::string(c.mix) + ")"}) << c.item;
        EXPECT_EQ(t.calls("MixLaden"), std::vector<std::string>{"MixLaden(start)"});
        // StartFertig was still false while the mix loaded, and is true afterwards.
        EXPECT_FALSE(t.library->finishedBefore);
        EXPECT_TRUE(t.a.k.startup.StartFertig);
    }
}

TEST(DialogPreview, PlaysAnExistingSoundOnlyAndReadsAtMostTheBuffer) {
    Activation t;
    // A file in the library's wave form plays as it is; one at another rate through a copy in
    // that form; one that is no sound file not at all.
    const auto wave = [](uint32_t rate) {
        // A canonical header followed by 4000 data bytes. At 16-bit stereo that is 4 bytes per
        // frame, so 1000 frames.
        const yx::wav::CanonicalHeader h = yx::wav::canonicalHeader(yx::wav::pcmFormat(rate, 2, 16), 4000);
        return std::string(h.begin(), h.end()) + std::string(4000, '\x10');
    };
    t.root.writeNative("Waves/Loop.wav", wave(44100));
    t.root.writeNative("Waves/Other.wav", wave(48000));
    // Starts with RIFF but has no valid header after it.
    t.root.writeNative("Waves/Words.wav", "RIFF and some words");
    DialogPreviewCallback(t.a.k, "c:\\waves\\none.wav");
    DialogPreviewCallback(t.a.k, "");
    // A missing file and an empty path log nothing, not even a stop.
    EXPECT_TRUE(t.a.log.lineList().empty());

    // The rows of one played preview. The played path appears in lower case.
    const auto played = [&](const std::string& path) {
        return std::vector<std::string>{"AStop", "REffekt(SetPlayTime,0)", "AMitte(0,128)", "RWaveParam(60,26214)",
                                        "Zustand(0=99)", "APlay(" + path + ",256)", "ASetFader",
                                        "AStart(176223600)", "RWaveParam(50,1)"};
    };
    DialogPreviewCallback(t.a.k, "C:\\Waves\\Loop.wav");
    EXPECT_EQ(t.a.log.lineList(), played("c:\\waves\\loop.wav"));

    t.a.log.clearAll();
    DialogPreviewCallback(t.a.k, "C:\\Waves\\Other.wav");
    // The copy made for a different rate is named in importListenCopy.
    const std::string copy = t.a.k.audio.importListenCopy;
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(t.a.log.lineList(), played(yx::kit::lcase(copy)));
    const auto heard = yx::sys::readWholeFile(copy);
    ASSERT_TRUE(heard);
    ASSERT_GT(heard->size(), 44u);
    // The copy's format block, read at kFormatOffset, is 44100 Hz stereo 16-bit, the form the
    // 44100 file already had.
    EXPECT_EQ(yx::wav::decodeFormat(std::span<const uint8_t, 16>(heard->data() + yx::wav::kFormatOffset, 16)),
              yx::wav::pcmFormat(44100, 2, 16));
    // Assuming a 44-byte header and 4 bytes per frame, the 1000 frames at 48000 Hz should become
    // about 1000 × 44100 / 48000 ≈ 918.75 frames. One frame either way is allowed.
    EXPECT_NEAR(double(heard->size() - 44) / 4, 1000 * 44100.0 / 48000, 1.0);

    t.a.log.clearAll();
    DialogPreviewCallback(t.a.k, "C:\\Waves\\Words.wav");
    // A file that is not a sound stops what plays and then plays nothing.
    EXPECT_EQ(t.a.log.lineList(), std::vector<std::string>{"AStop"});

    // A full buffer without a zero: exactly its 1000 bytes are read (the sanitizer guards the rest).
    t.a.log.clearAll();
    auto buffer = std::make_unique<char[]>(1000);
    std::memset(buffer.get(), 'a', 1000);
    // The buffer has no terminating zero. The callback must take the path from these 1000 bytes
    // only; no such file exists, so nothing is logged.
    DialogPreviewCallback(t.a.k, buffer.get());
    EXPECT_TRUE(t.a.log.lineList().empty());
}

}  // namespace
