// The store end to end: the real document library created by ProgID from the registry,
// the start-up sequence of the module, value changes, the ini file, and a fresh store
// reading the same folder back.
#include <gtest/gtest.h>

#include <filesystem>

#include "modules/skin/tests/skin_fixture.h"
#include "platform/com/classes.h"
#include "platform/sys/registry.h"

namespace yx::skin::testing {
namespace {

// One scene named vocoder, with its description in data\vocoder.xml and a relative INIFILE, so
// after writing, the ini file is expected directly in the application folder; TEXTPATH names the
// text table that SetUp writes.
constexpr const char* kApp =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SKIN><APPLICATION TITLE=\"Vocoder\" TEXTPATH=\"data\\texts.txt\" QUICKTIPFONTSIZE=\"8\"/>\n"
    "<SCENES><vocoder PATH=\"data\\vocoder.xml\" INIFILE=\"vocoder.ini\">"
    "<WINDOW LEFT=\"0\" TOP=\"0\" WIDTH=\"400\" HEIGHT=\"300\" WINDOWNAME=\"vocoder\"/></vocoder></SCENES></SKIN>\n";

// Two bitmaps (back and head, both cut from one picture) and four elements: preset in the Preset
// category and painted first, then a slider, an equalizer and a sample list, all three in the
// Global category.
constexpr const char* kScene =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SCENE>\n"
    " <BITMAP><back><SOURCEPOSITION WIDTH=\"400\" HEIGHT=\"300\" PATH=\"vocoder\\back.bmp\"/></back>\n"
    "  <head><SOURCEPOSITION LEFT=\"400\" WIDTH=\"20\" HEIGHT=\"20\" PATH=\"vocoder\\back.bmp\"/>"
    "<TEXT SIZE=\"10\" TEXT=\"T_TONE\"/></head></BITMAP>\n"
    " <BUTTON><preset SUBTYP=\"onoff\" PERSISTENT=\"Preset\" ORDER=\"first\"><SOURCE PASSIVE=\"back\"/></preset></BUTTON>\n"
    " <SCROLLER><VOCODER_TONE_SCROLLER SUBTYP=\"slider\" PERSISTENT=\"Global\">"
    "<VALUES MIN=\"0\" MAX=\"100\" STARTWERT=\"20\"/><POSITION LEFT=\"10\" TOP=\"10\" WIDTH=\"200\" HEIGHT=\"20\"/>"
    "</VOCODER_TONE_SCROLLER></SCROLLER>\n"
    " <SPECIAL><eq SUBTYP=\"Yx_Equilizer\" PERSISTENT=\"Global\"><SPECIAL value0=\"5\" value1=\"6\"/></eq>\n"
    "  <list SUBTYP=\"Yx_Samplelist\" PERSISTENT=\"Global\"/></SPECIAL>\n"
    "</SCENE>\n";

class SkinIntegration : public SkinFixture {
  protected:
    // Reloads the registry, copies the built document library into the program folder and
    // registers the classes found there, so that createRegisteredDocument creates the document by
    // ProgID; then writes the application, scene and text files the start reads.
    void SetUp() override {
        sys::regReload();
        com::setComponentFolders({sys::programFolder()});
        std::string folder = *sys::toNative(sys::programFolder());
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(YX_XMLDOM_LIBRARY, folder + "/libxmldom.so");
        ASSERT_TRUE(com::registerStandIns(sys::programFolder()).isOk());
        writeFile("C:\\Yaxo\\Yaxo\\data\\1024.xml", kApp);
        writeFile("C:\\Yaxo\\Yaxo\\data\\vocoder.xml", kScene);
        // The text table is a key line followed by its text, each ended by CRLF; lookups are
        // expected case-insensitive, since the test reads the key back as t_tone.
        writeFile("C:\\Yaxo\\Yaxo\\data\\texts.txt", "T_TONE\r\nTone\r\n");
    }

    // What the module's start does with the store, up to the first scene window.
    void start(SkinStore& s) {
        s.setDocumentFactory(createRegisteredDocument);  // the registered class
        s.SetzeAppPfad("C:\\Yaxo\\Yaxo\\Yaxo_m01.dll");
        s.DatenPfad = s.AppPfad + "\\data\\";
        s.GrafikPfad = s.AppPfad + "\\grafik";
        s.WaehleGrafikAufloesung(s.GrafikPfad);
        // Besides reading the description, this step leaves DatenPfad holding the application
        // file, data\1024.xml, rather than the data folder set just above.
        s.ReadXmlApplicationFile(s.DatenPfad);
        s.ReadDBTexte();
        s.ReadXmlFile();
        s.FillUpBitmapColl();
    }
};

// One store starts, changes values and writes the scene's ini file; a second store with its own
// recorders starts on the same folder and must hand the stored values to its controls.
TEST_F(SkinIntegration, ValuesSurviveTheIniFileIntoAFreshStore) {
    hooks_.eqValuesText = "5$%$6";
    start(store_);
    ASSERT_EQ(store_.DatenPfad, "C:\\Yaxo\\Yaxo\\data\\1024.xml");
    EXPECT_EQ(store_.SkinApp[1].title, "Vocoder");
    // Tables keep slot 0 unused: two bitmaps give a size of 3, and four elements give 5.
    ASSERT_EQ(store_.Bitmaps.size(), 3u);
    // The head bitmap's LEFT of 400 in the scene is expected to read back as 320, with grafike
    // inserted into its path, once the start has chosen the graphics resolution.
    EXPECT_EQ(bitmap("head").left, 320);
    EXPECT_EQ(bitmap("head").path, "vocoder\\grafike\\back.bmp");
    ASSERT_EQ(store_.Buttons.size(), 5u);
    EXPECT_EQ(*store_.Texte.item("t_tone"), "Tone");
    EXPECT_EQ(store_.Szenen[1].firstelements, (NameList{"", "preset"}));

    // SetWert changes only the value in memory; the ini file carries the persistence strings, so
    // each change is also recorded with SetPersistenz.
    store_.SetWert("VOCODER_TONE_SCROLLER", "startwert", kit::Variant(Long{73}));
    store_.SetPersistenz("VOCODER_TONE_SCROLLER", "73");
    store_.SetWert("preset", "state", kit::Variant("active"));
    store_.SetPersistenz("preset", "active");
    store_.SetPersistenz("list", "3");
    EXPECT_TRUE(store_.WriteIniFile(store_.Szenen[1].inifile));
    ASSERT_TRUE(sys::fileExists("C:\\Yaxo\\Yaxo\\vocoder.ini"));

    // Controls[0] is wired to a recording sample list, so that the fresh store's call that makes
    // the list entry active appears in the log.
    CallLog log;
    RecordingHostEvents events(log);
    RecordingSceneHooks hooks(log);
    RecordingSpecialControl list(log);
    hooks.controls[0] = &list;
    SkinStore fresh(events, hooks, linkedPictures_);
    start(fresh);
    EXPECT_EQ(fresh.GetWert("vocoder_tone_scroller", "startwert"), kit::Variant::fromLong(73));
    EXPECT_EQ(fresh.GetWert("preset", "state"), kit::Variant::string("active"));
    // The first store took 5$%$6 from its hooks as the equalizer's values; the fresh store is
    // expected to pass them back with the element name appended, as 5$%$6$%$eq.
    EXPECT_NE(std::find(log.begin(), log.end(), "SetzeEQWerte 5$%$6$%$eq"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SetListEntryActive 3"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SetzeReglerZeiger 2"), log.end());
}

// The registered class comes from the loaded library, yet it is our own class in this
// process: the reader finds its typed interface, and reading by dispatch id gives the same.
TEST_F(SkinIntegration, TheRegisteredDocumentIsReadThroughItsTypedInterface) {
    XmlDocument doc;
    ASSERT_TRUE(XmlDocument::create(createRegisteredDocument, doc).isOk());
    EXPECT_TRUE(doc.typed());
    ASSERT_TRUE(doc.load("C:\\Yaxo\\Yaxo\\data\\vocoder.xml"));
    EXPECT_EQ(doc.elementsByTagName("SCROLLER").item(0).childNodes().item(0).baseName(), "VOCODER_TONE_SCROLLER");

    SkinStore byId(events_, hooks_, linkedPictures_);
    // store_ keeps the default reach and reads through the typed interface, while byId reads by
    // dispatch id; both must build equal tables.
    byId.setDocumentReach(DocumentReach::Dispatch);
    start(store_);
    start(byId);
    ASSERT_EQ(store_.Buttons.size(), 5u);
    EXPECT_TRUE(store_.Bitmaps == byId.Bitmaps);
    EXPECT_TRUE(store_.Buttons == byId.Buttons);
    EXPECT_TRUE(store_.Szenen == byId.Szenen);
}

}  // namespace
}  // namespace yx::skin::testing
