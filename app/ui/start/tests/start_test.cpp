/*
 * Exercises the program start against recording fakes: store defaults and pictures per edition,
 * the derived folders, the exact call sequence of a full Main run, splash handling, the instance
 * lock and the search for the library drive. Each test builds a StartSetup whose k holds the state
 * handed to the start functions and whose log records each call as a text row. ScopedTestRoot
 * supplies a temporary file root, and createLibrary places the archive file that the library
 * search looks for in it. Main runs until its message loop ends, so tests that reach the loop
 * install closeAfter or their own onMessages hook, which calls UnloadHandler on a chosen pass.
 * Rows are compared as exact text, so a renamed, added or reordered call changes the expectations.
 */
#include <gtest/gtest.h>

#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/ui/start/tests/start_fixture.h"
#include "platform/sys/paths.h"

using namespace yx::ui;
using namespace yx::ui::testing;
using yx::core::Element;
using yx::core::testing::callRow;
using yx::core::testing::valueRow;
using yx::sys::testing::ScopedTestRoot;

namespace {

// Builds one store entry as the store's text holds it: the key, the key/value separator, the
// value, then the entry terminator. For example, e("FXU", "1") is the entry expected at offset 0
// of Einstellungen after the defaults are stored.
std::string e(const std::string& k, const std::string& v) {
    return k + "#\xB0_#" + v + "%\xB0_%";
}

// Ends the loop through the window's close path after n passes.
void closeAfter(StartSetup& a, int n) {
    // The hook is called with the number of each message-serving pass; with n = 2 the first pass
    // only ticks and the second unloads, which gives the two "Nachrichten" rows in the sequence
    // test. The lambda captures a by reference, so the StartSetup must outlive Main.
    a.mainWindow->onMessages = [&a, n](int pass) {
        if (pass == n) UnloadHandler(a.k);
    };
}

// The default name matches the default edition's archive, which ArchivePathsOf places at
// "C:\\Yaxo\\zul\\rilo30"; other editions pass their own name, such as "rilo40".
void createLibrary(const ScopedTestRoot& r, const std::string& word = "rilo30") {
    r.writeNative("Yaxo/zul/" + word, "");
}

}  // namespace

TEST(StartDefaults, StoresAfterStepThreeInExactBytes) {
    StartSetup a;
    StoreDefaults(a.k);
    const std::string& A = a.k.parameterStores.Einstellungen.text();
    const std::string& B = a.k.parameterStores.MixParameter.text();
    // Only the first 64 bytes are compared here; the next line checks the whole five-entry prefix,
    // because rfind(x, 0) returns 0 only when the text starts with x.
    EXPECT_EQ(A.substr(0, 64),
              std::string("FXU#\xB0_#1%\xB0_%DRUMU#\xB0_#1%\xB0_%FXU1_0#\xB0_#50%\xB0_%FXU2_0#\xB0_#50%\xB0_%DRUMU1_0#\xB0_#50%\xB0_%")
                  .substr(0, 64));
    EXPECT_EQ(A.rfind(e("FXU", "1") + e("DRUMU", "1") + e("FXU1_0", "50") + e("FXU2_0", "50") + e("DRUMU1_0", "50"), 0), 0u);
    EXPECT_EQ(B.rfind(e("BOOU", "1") + e("BOOU1_0", "50") + e("BOOU2_0", "50"), 0), 0u);
    // 42 settings and 21 mix parameters; finding DRUMU2_9 shows that the numbered drum entries
    // reach index 9.
    EXPECT_EQ(a.k.parameterStores.Einstellungen.count(), 42u);
    EXPECT_EQ(a.k.parameterStores.MixParameter.count(), 21u);
    EXPECT_NE(A.find(e("DRUMU2_9", "50")), std::string::npos);
    // Setting the defaults marks the library state for saving.
    EXPECT_TRUE(a.k.tableSet->libraryChanged());
}

TEST(StartDefaults, PicturesPerEditionAndSpecialStylesOnlyWhenAbsent) {
    StartSetup a;
    // An empty name selects the default edition: Bild1 and Bild5 point into ProgrammPfad's
    // animator folder and Bild6 stays empty.
    a.k.config.ed = ChooseEdition("");
    a.k.config.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
    SetPaths(a.k);
    PictureDefaults(a.k);
    EXPECT_EQ(a.k.parameterStores.GetEinstellung("Bild1"), "C:\\Yaxo\\Yaxo\\animator\\gold.bmp");
    EXPECT_EQ(a.k.parameterStores.GetEinstellung("Bild5"), "C:\\Yaxo\\Yaxo\\animator\\Yaxo.bmp");
    EXPECT_EQ(a.k.parameterStores.GetEinstellung("Bild6"), "");

    // SetPaths is not called for this edition; the picture paths are built directly from
    // ProgrammPfad.
    StartSetup k;
    k.k.config.ed = ChooseEdition("Kolbo");
    k.k.config.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
    PictureDefaults(k.k);
    EXPECT_EQ(k.k.parameterStores.GetEinstellung("Bild7"), "C:\\Yaxo\\Yaxo\\animator\\kolbo.bmp");
    EXPECT_EQ(k.k.parameterStores.GetEinstellung("Bild8"), "C:\\Yaxo\\Yaxo\\animator\\homie.bmp");

    StartSetup s;
    s.k.config.ed = ChooseEdition("Yaxo Special Edition2");
    s.k.config.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
    SetPaths(s.k);
    // Values set beforehand must survive: PictureDefaults fills MixStyle1 and MixStyle5 under
    // MixOrdner ("C:\\mix", derived by SetPaths) but keeps MixStyle2 and Style, and it sets no
    // Bild1 for this edition.
    s.k.parameterStores.SetEinstellung("MixStyle2", "eigen");
    s.k.parameterStores.SetMixParameter("Style", "3");
    PictureDefaults(s.k);
    EXPECT_EQ(s.k.parameterStores.GetEinstellung("MixStyle1"), "C:\\mix\\Dance.mix");
    EXPECT_EQ(s.k.parameterStores.GetEinstellung("MixStyle2"), "eigen");
    EXPECT_EQ(s.k.parameterStores.GetEinstellung("MixStyle5"), "C:\\mix\\Drum'N'Bass.mix");
    EXPECT_EQ(s.k.parameterStores.GetMixParameter("Style"), "3");
    EXPECT_EQ(s.k.parameterStores.GetEinstellung("Bild1"), "");
}

TEST(StartPaths, RootGivesProgramInstallYaxoAndMixFolders) {
    ScopedTestRoot r;
    StartSetup a;
    // With ProgrammPfad empty, the program folder comes from the path service under the test root,
    // which resolves to C:\\Yaxo\\Yaxo\\; the other folders are derived from it.
    a.k.config.ProgrammPfad.clear();  // from the path service
    a.k.config.ed = ChooseEdition("");
    WindowsPfad(a.k);
    FLoad1(a.k);
    EXPECT_EQ(a.k.config.ProgrammPfad, "C:\\Yaxo\\Yaxo\\");
    EXPECT_EQ(a.k.config.InstallWurzel, "C:\\");
    EXPECT_EQ(a.k.config.YaxoOrdner, "C:\\Yaxo\\");
    EXPECT_EQ(a.k.config.MixOrdner, "C:\\mix");
    EXPECT_EQ(a.k.config.WindowsOrdner, "C:\\WINDOWS\\");
    // The work folders are created under the root; HYPER belongs only to other editions, as
    // WorkFoldersPerEdition shows.
    EXPECT_TRUE(r.existsNative("EFFECSAV"));
    EXPECT_TRUE(r.existsNative("ANIMATOR"));
    EXPECT_FALSE(r.existsNative("HYPER"));
}

// The install root is the folder two levels above the program folder as the path service
// resolves it, whatever those folders are called (cutting a fixed count of characters
// gave "c:\\Apps\\Y" for the third row).
TEST(StartPaths, InstallRootIsTwoFoldersAboveTheProgramFolder) {
    ScopedTestRoot r;
    struct Case { const char* program; const char* root; };
    const Case cases[] = {
        {"C:\\Yaxo\\Yaxo\\", "C:\\"},
        {"c:\\Programs\\Yaxo\\Yaxo\\", "c:\\Programs\\"},
        {"c:\\Apps\\Yx\\Bin\\", "c:\\Apps\\"},
        {"c:\\Yaxo\\Yaxo", "c:\\"},
        {"c:\\a\\b\\..\\Yaxo\\Yaxo\\", "c:\\a\\"},
    };
    for (const auto& c : cases) {
        StartSetup a;
        a.k.config.ProgrammPfad = c.program;
        SetPaths(a.k);
        EXPECT_EQ(a.k.config.InstallWurzel, c.root) << c.program;
        EXPECT_EQ(a.k.config.YaxoOrdner, std::string(c.root) + "Yaxo\\") << c.program;
        EXPECT_EQ(a.k.config.MixOrdner, std::string(c.root) + "mix") << c.program;
    }
}

TEST(StartPaths, WorkFoldersPerEdition) {
    using V = std::vector<std::string>;
    // The four folders every edition gets; the special edition gets exactly these.
    const V vier = {"EFFECSAV", "TIMESAV", "RECSAV", "MIXWAVES"};
    // Extras are appended after the four in the given order, and the comparison depends on that
    // order.
    auto with = [&](V extra) {
        V v = vier;
        v.insert(v.end(), extra.begin(), extra.end());
        return v;
    };
    EXPECT_EQ(WorkFolderNames(ChooseEdition("")), with({"WEBWAVES", "ANIMATOR"}));
    EXPECT_EQ(WorkFolderNames(ChooseEdition("Vimsa")), with({"WEBWAVES", "ANIMATOR", "HYPER"}));
    EXPECT_EQ(WorkFolderNames(ChooseEdition("Rilo Yaxo4")),
              with({"WEBWAVES", "ANIMATOR", "HYPER", "VOCODERSAV", "VOICESAV"}));
    EXPECT_EQ(WorkFolderNames(ChooseEdition("Kolbo")), with({"WEBWAVES", "ANIMATOR", "SCRATCH"}));
    EXPECT_EQ(WorkFolderNames(ChooseEdition("Yaxo Special Edition2")), vier);
}

TEST(StartSequence, Rilo3StartInOrderThroughActivationAndLoop) {
    ScopedTestRoot r;
    createLibrary(r);
    StartSetup a;
    // A "d" as the last command-line character skips the splash, so no splash rows appear in the
    // expected sequence.
    a.k.config.Kommandozeile = "d";
    closeAfter(a, 2);
    EXPECT_EQ(Main(a.k), 0);
    const std::vector<std::string> expected = {
        "Sleep(1)", "FensterLaden", "KomponentenInstallieren(register)", "FensterLaden",
        // FLoad1; without picture folders the 800 layout, shown 1.6 times larger on the
        // 1280 x 1024 screen
        "TexteLesen(1)", "scaleScreen(1.600000)", "Yx_http",
        // no splash; the tables once the window shows
        "Persistent(an)", "SchwarzSichtbar", "TabellenAnlegen",
        "Persistent(aus)", "GFX_SetActiveWindow", "Persistent(aus)",
        // Laden
        "ElementStarts", "CursorLaden", "Zeiger(Sanduhr)", "SeitenDateienLesen", "TexteLesen(2)",
        "KoordinatenLesen", "LayoutKonstanten", "AMitte(0,128)", "Titel(T2)", "HilfeTextAnhaengen(  v. 1.2)",
        // FActivate
        "Zeiger(Sanduhr)", "DatenPfadSetzen", "Zeiger(Sanduhr)", "ATyp(4)", "ADevice", "AInit",
        "GFX_AnimationSwapInit(400,400)", "AGetString(0)", "AGetString(1)", "AGetString(2)", "ASelectMic",
        "VB_CallBack", "ASetPfad(c:\\d_yaxo3\\)", "AStop", "ADSoff", "PlaybackStop", "AMitte(0,128)",
        "RWaveParam(60,26214)", "ASetFader", "Zustand(0=99)", "GFX_SampleInit(0,2560,0,0,0,,0)",
        "GFX_SampleAddTexturePair(C:\\Yaxo\\Yaxo\\texture.bmp,C:\\Yaxo\\Yaxo\\texture2.bmp,C:"
        "\\Yaxo\\Yaxo\\rilo3.pal,12,25,112)",
        "GFX_SampleAddTexturePair(C:\\Yaxo\\Yaxo\\texturea.bmp,,C:\\Yaxo\\Yaxo\\rilo3a.pal,6,15,112)",
        "GFX_SampleAddTexturePair(C:\\Yaxo\\Yaxo\\textureb.bmp,C:\\Yaxo\\Yaxo\\texturb2.bmp,C:"
        "\\Yaxo\\Yaxo\\rilo3b.pal,1,15,112)",
        "Zeiger(Unsichtbar)", "ALautGet", "Persistent(an)", "Zeiger(Sanduhr)",
        // StartBibliothek with the start page
        "Zeiger(Sanduhr)", "SampleListeZuruecksetzen", valueRow("Regler", Element::ListSlider, 32767),
        "TooltipFarben", "Persistent(an)", "SzeneAktivieren(Hauptbild)",
        valueRow("Regler", Element::MasterVolume, 32767), "AGetInput",
        valueRow("Regler", Element::InputLevel, 0), "Update",
        "QReglerBild(C:\\Yaxo\\Yaxo\\grafikd\\yaxo22D.)", "Zeiger(Sanduhr)", "PositionenZuruecksetzen(2)",
        "HPositionBegrenzen", "SpurenLeeren", "SampleBereicheSetzen", "LoadZULs(aktiviere)",
        "SampleListeAufbauen(0)", "sorting(0)", "Breiten", "ArchiveOeffnen(,C:\\Yaxo\\zul\\rilo30)",
        // StartMixLaden
        "Zeiger(Sanduhr)", "DialogOrdner(c:\\,c:\\d_yaxo3\\)", "AktuellerMix(C:\\T78)", "MixLaden(start)",
        "Zeiger(Sanduhr)", "SampleBereicheSetzen", "Zeiger(Normal)", "PositionenZuruecksetzen(1)",
        // the drum row armed
        "Zeiger(Sanduhr)", callRow("OKlick", Element::ArmLast), "groupChoice(15)",
        valueRow("Wert", Element::MatrixLoopPlay, 0), valueRow("Wert", Element::StretchLoop, 0),
        "SeitenAuffrischen", callRow("PlotaktivSchnell", Element::ArmLast),
        valueRow("Wert", Element::ArmLast, 1), "ZeigeWindow",
        // loop: first pass ticks, the second closes the window
        "ClearTasten", "Zeiger(Sanduhr)", "Nachrichten", "TastenAbfrage", "Sleep(4)", "PlayBufferUpdate",
        "DPlayUpdate", "TimerUpdate", "AGetRefused", "Blender", "Nachrichten",
        // Schluss from the close path
        "Zeiger(Sanduhr)", "AllStop(Normal)", "PlaybackStop", "AStop", "ADSoff", "AllStop(Normal)", "ADSoff",
        "GFX_SampleClose", "GFX_VolBarClose", "ArchiveSchliessen",
        "BibliothekSpeichern(C:\\WINDOWS\\d_Yaxo3.inf)", "AExit", "AEnd", "FensterEntladen",
        // end sequence
        "FensterEntladen", "Sleep(40)"};
    std::vector<std::string> actual;
    // Every AMitte row except "AMitte(0,128)" is dropped, so the comparison does not depend on
    // other centring calls.
    for (const auto& z : a.log.lineList())
        if (z.rfind("AMitte(", 0) != 0 || z == "AMitte(0,128)") actual.push_back(z);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(a.k.config.BibliothekWurzel, "C:\\");
    // The store defaults, then FLoad1's pictures after them.
    const std::string& A = a.k.parameterStores.Einstellungen.text();
    EXPECT_EQ(a.k.parameterStores.Einstellungen.count(), 48u);  // with the start counter "sts"
    EXPECT_EQ(A.find("FXU#\xB0_#1%\xB0_%"), 0u);
    const size_t picture1 = A.find("Bild1#\xB0_#C:\\Yaxo\\Yaxo\\animator\\gold.bmp%\xB0_%");
    ASSERT_NE(picture1, std::string::npos);
    // The picture entry lies after the last drum default, so FLoad1 appends pictures after the
    // store defaults rather than writing them first.
    EXPECT_GT(picture1, A.find("DRUMU2_9"));
    EXPECT_EQ(a.k.parameterStores.MixParameter.count(), 21u);
    // The close path sets Herunterfahren and clears AudioBereit.
    EXPECT_TRUE(a.k.loop.Herunterfahren);
    EXPECT_FALSE(a.k.audio.AudioBereit);
}

TEST(StartSequence, Rilo4RegistersItsThreeModulesAfterTheSystemFolder) {
    ScopedTestRoot r;
    createLibrary(r, "rilo40");
    StartSetup a;
    a.k.config.ApplicationTitle = "Rilo Yaxo4";
    // An upper-case "D" also skips the splash, since SkipSplash ignores case.
    a.k.config.Kommandozeile = "D";
    closeAfter(a, 1);
    EXPECT_EQ(Main(a.k), 0);
    const auto& z = a.log.lineList();
    ASSERT_GE(z.size(), 6u);
    // The three module registrations come before Sleep(1), which is the first row of the Rilo3
    // sequence.
    EXPECT_EQ(std::vector<std::string>(z.begin(), z.begin() + 4),
              (std::vector<std::string>{"DllRegisterServer(Yaxo_m01)", "DllRegisterServer(Yaxo_m02)",
                                        "DllRegisterServer(Yaxo_m03)", "Sleep(1)"}));
    // The edition changes the audio type and the centring; the 48 in AMitte matches SpurenMax.
    EXPECT_EQ(std::count(z.begin(), z.end(), "ATyp(220)"), 1);
    EXPECT_EQ(std::count(z.begin(), z.end(), "AMitte(48,128)"), 1);
    EXPECT_EQ(a.k.config.ed.SpurenMax, 48);
    EXPECT_FALSE(a.k.svc->SystemOrdner.empty());
}

TEST(StartSequence, WindowThatNeverLoadsEndsWithCodeOne) {
    ScopedTestRoot r;
    StartSetup a;
    // The rows show three load attempts, with components unregistered and registered again before
    // the third; when no attempt succeeds, Main returns 1.
    a.mainWindow->loadTries = 3;
    EXPECT_EQ(Main(a.k), 1);
    EXPECT_EQ(a.bare({"Sleep"}), (std::vector<std::string>{"FensterLaden",
                                                            "KomponentenInstallieren(register)", "FensterLaden",
                                                            "KomponentenInstallieren(unregister)",
                                                            "KomponentenInstallieren(register)", "FensterLaden"}));
    // A window that loads on the second pass lets the start go on.
    StartSetup b;
    b.mainWindow->loadTries = 2;
    // The library goes into the same root r as the first run.
    createLibrary(r);
    b.k.config.Kommandozeile = "d";
    closeAfter(b, 1);
    EXPECT_EQ(Main(b.k), 0);
}

TEST(Splash, EscapeYesEndsWithoutWritingEscapeNoHidesThePointer) {
    ScopedTestRoot r;
    createLibrary(r);
    {
        StartSetup a;
        a.mainWindow->keyStates[0x1B] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // The leading 0 is consumed by the discard read, so index 1 is the first splash poll,
        // where -32767 marks Escape as pressed.
        a.mainWindow->keyStates[0x1B].push_front(0);  // the discard read of step 4
        a.mainWindow->keyStates[0x1B][1] = -32767;    // Escape at the first splash poll
        // Reply 6 is the Yes of a message box, so the user confirms ending the program.
        a.texts->replies = {6};
        EXPECT_EQ(Main(a.k), 0);
        EXPECT_EQ(std::count(a.log.lineList().begin(), a.log.lineList().end(), "MeldungsBox(T61/260/T2)"), 1);
        // The start ends before page files, audio initialisation, library saving or unregistering,
        // and writes no debug log.
        for (const char* never : {"SeitenDateienLesen", "AInit", "BibliothekSpeichern", "KomponentenInstallieren(unregister)"})
            EXPECT_EQ(std::count(a.log.lineList().begin(), a.log.lineList().end(), never), 0) << never;
        EXPECT_FALSE(r.existsNative("log/vdebug.txt"));
        EXPECT_EQ(a.log.lineList().back(), "Sleep(40)");
    }
    {
        StartSetup a;
        a.k.startup.SplashAktiv = true;
        a.mainWindow->keyStates[0x1B] = {-32767};
        // Reply 7 is No: SplashAbfrage returns false, the pointer ends invisible and the splash is
        // marked inactive.
        a.texts->replies = {7};
        EXPECT_FALSE(SplashAbfrage(a.k));
        EXPECT_EQ(a.mainWindow->pointerTrail.back(), Pointer::Invisible);
        EXPECT_FALSE(a.k.startup.SplashAktiv);
    }
    {
        StartSetup a;
        a.k.startup.SplashAktiv = true;
        // Key 0x01 is the left mouse button; a press ends the splash, stopping the sound and
        // showing the hourglass.
        a.mainWindow->keyStates[0x01] = {1};
        EXPECT_FALSE(SplashAbfrage(a.k));
        EXPECT_FALSE(a.k.startup.SplashAktiv);
        EXPECT_EQ(a.bare({}), (std::vector<std::string>{"TonStopp", "Zeiger(Sanduhr)"}));
    }
}

TEST(Splash, LastCharacterDSkipsIt) {
    // Only the last character counts, without case: "d " ends in a space and so does not skip, and
    // an empty line does not skip.
    EXPECT_TRUE(SkipSplash("d"));
    EXPECT_TRUE(SkipSplash("abc D"));
    EXPECT_FALSE(SkipSplash(""));
    EXPECT_FALSE(SkipSplash("d "));
    ScopedTestRoot r;
    createLibrary(r);
    StartSetup a;
    // "x" does not skip, so the splash is drawn once and the logo sound played once.
    a.k.config.Kommandozeile = "x";
    closeAfter(a, 1);
    EXPECT_EQ(Main(a.k), 0);
    const auto& z = a.log.lineList();
    EXPECT_EQ(std::count(z.begin(), z.end(), "SplashZeichnen"), 1);
    EXPECT_EQ(std::count(z.begin(), z.end(), "TonSpielen"), 1);
}

TEST(Splash, ShowsAtOnceAndStaysAsLongAsTheLogoSounds) {
    struct Case {
        int64_t logoMs;
        int asksBeforeShown;  // how often the display is asked before the splash is up
        int expectedWaits;    // polls of 10 ms before the start goes on
    };
    // A display slower than the start's bound shows the splash during the polls (here after
    // the third ask, 20 ms in): it stays the logo's length from then. One that never shows
    // it does not hold the start up beyond the logo.
    for (const Case c : {Case{0, 0, 0}, Case{50, 0, 5}, Case{1280, 0, 128}, Case{50, 3, 7}, Case{50, 1000, 5}}) {
        SCOPED_TRACE(::testing::Message() << c.logoMs << " ms, shown after " << c.asksBeforeShown << " asks");
        ScopedTestRoot r;
        createLibrary(r);
        StartSetup a;
        a.k.config.Kommandozeile = "x";
        a.mainWindow->asksBeforeShown = c.asksBeforeShown;
        // The cast relies on the setup's sound services being a RecordingSoundServices.
        static_cast<RecordingSoundServices*>(&a.k.soundSvc.get())->logoMs = c.logoMs;
        // The loop closes only at pass 1000, so the loop itself does not cut the splash waits
        // short.
        closeAfter(a, 1000);
        EXPECT_EQ(Main(a.k), 0);
        const auto& z = a.log.lineList();
        EXPECT_EQ(std::count(z.begin(), z.end(), "Sleep(10)"), c.expectedWaits);
        // On the screen before the page description is read: after the splash is drawn and
        // the window shown, the messages are served until the screen shows it.
        const auto splash = std::find(z.begin(), z.end(), "SplashZeichnen");
        const auto loading = std::find(z.begin(), z.end(), "SeitenDateienLesen");
        ASSERT_NE(splash, z.end());
        // ZeigeWindow and then untilShown must both lie between drawing the splash and reading the
        // page files.
        const auto shown = std::find(splash, loading, "ZeigeWindow");
        EXPECT_NE(shown, loading);
        EXPECT_NE(std::find(shown, loading, "untilShown"), loading);
    }
    // A press, Return or Space ends it before the logo does.
    ScopedTestRoot r;
    createLibrary(r);
    StartSetup a;
    a.k.config.Kommandozeile = "x";
    static_cast<RecordingSoundServices*>(&a.k.soundSvc.get())->logoMs = 1280;
    a.mainWindow->onMessages = [&a](int pass) {
        // Return (0x0D) goes down on pass 3; fewer than 5 polls for a 1280 ms logo shows the key
        // ended the wait early.
        if (pass == 3) a.mainWindow->keyStates[0x0D] = {1};
        if (pass == 1000) UnloadHandler(a.k);
    };
    EXPECT_EQ(Main(a.k), 0);
    const auto& z = a.log.lineList();
    EXPECT_LT(std::count(z.begin(), z.end(), "Sleep(10)"), 5);
}

TEST(InstanceLock, SecondStartOnOneRootAsksTheFirstAndEnds) {
    ScopedTestRoot r;
    createLibrary(r);
    // One lock table shared by all starts; the numbers 1 to 4 tell the starts apart.
    LockTable locks;
    StartSetup firstOne(&locks, 1);
    firstOne.k.config.Kommandozeile = "d";
    int secondCode = -1;
    int bringToFront = 0;
    // The second start runs while the first holds the lock: it returns 0 without audio
    // initialisation, and the first logs one NachVorne. The third uses another instance name and
    // runs in full.
    firstOne.mainWindow->onMessages = [&](int pass) {
        if (pass == 1) {
            StartSetup secondOne(&locks, 2);
            secondCode = Main(secondOne.k);
            EXPECT_EQ(std::count(secondOne.log.lineList().begin(), secondOne.log.lineList().end(), "AInit"), 0);
            // Another root does not collide.
            StartSetup third(&locks, 3);
            third.k.config.InstanceName = "anders";
            third.k.config.Kommandozeile = "d";
            third.mainWindow->onMessages = [&](int p) {
                if (p == 1) UnloadHandler(third.k);
            };
            EXPECT_EQ(Main(third.k), 0);
            EXPECT_EQ(std::count(third.log.lineList().begin(), third.log.lineList().end(), "AInit"), 1);
        }
        // The first start is closed on pass 3, after the nested starts have finished.
        if (pass == 3) UnloadHandler(firstOne.k);
    };
    EXPECT_EQ(Main(firstOne.k), 0);
    EXPECT_EQ(secondCode, 0);
    for (const auto& z : firstOne.log.lineList()) bringToFront += z == "NachVorne";
    EXPECT_EQ(bringToFront, 1);
    // After the first has ended, a new start works.
    StartSetup neu(&locks, 4);
    neu.k.config.Kommandozeile = "d";
    closeAfter(neu, 1);
    EXPECT_EQ(Main(neu.k), 0);
    EXPECT_EQ(std::count(neu.log.lineList().begin(), neu.log.lineList().end(), "AInit"), 1);
}

TEST(FindDrive, InstallRootThenLibraryRootThenRetryOrCancel) {
    ScopedTestRoot r;
    StartSetup a;
    a.k.config.ed = ChooseEdition("");
    // The path's letters are cased differently from createLibrary's, and the library is still
    // found at the install root C:\\.
    r.writeNative("yaxo/ZUL/rilo30", "");
    FindDrive(a.k);
    EXPECT_EQ(a.k.config.BibliothekWurzel, "C:\\");

    ScopedTestRoot leer;
    leer.writeNative("cdrom/YAXO/zul/RILO30", "");
    // In a root without a library, a CD drive D: is mapped to the folder holding it, so the search
    // finds D:\\; the drive is unmapped afterwards so later cases do not see it.
    ASSERT_TRUE(yx::sys::mapDrive('d', leer.native("cdrom"), yx::sys::DriveType::CdRom));
    StartSetup b;
    b.k.config.ed = a.k.config.ed;
    FindDrive(b.k);
    EXPECT_EQ(b.k.config.BibliothekWurzel, "D:\\");
    yx::sys::unmapDrive('d');

    StartSetup c;
    c.k.config.ed = a.k.config.ed;
    // Reply 4 is Retry; the message hook writes the library while the prompt is open, so the retry
    // finds C:\\, sets no exit code and logs only the prompt.
    c.mainWindow->replies = {4};
    c.mainWindow->onMessage = [&] { leer.writeNative("Yaxo/zul/rilo30", ""); };
    FindDrive(c.k);
    EXPECT_EQ(c.k.config.BibliothekWurzel, "C:\\");
    EXPECT_FALSE(c.k.startup.exitCode);
    EXPECT_EQ(c.bare({}), (std::vector<std::string>{"SystemMeldung(T122)"}));

    ScopedTestRoot nothing;
    StartSetup d;
    d.k.config.ed = a.k.config.ed;
    // With no library anywhere, the default Cancel sets exit code 2 and leaves the library root
    // empty.
    FindDrive(d.k);  // unattended: Cancel is the default
    ASSERT_TRUE(d.k.startup.exitCode);
    EXPECT_EQ(*d.k.startup.exitCode, 2);
    EXPECT_TRUE(d.k.config.BibliothekWurzel.empty());
}

TEST(FindDrive, ArchivePathsCompareTheYaxoFolderWithoutCase) {
    StartSetup a;
    a.k.config.ed = ChooseEdition("");
    a.k.config.YaxoOrdner = "C:\\Yaxo\\";
    a.k.config.BibliothekWurzel = "c:\\";
    ArchivePaths p = ArchivePathsOf(a.k.config);
    EXPECT_EQ(p.removed, "");
    EXPECT_EQ(p.localTime, "C:\\Yaxo\\zul\\rilo30");
    a.k.config.BibliothekWurzel = "D:\\";
    p = ArchivePathsOf(a.k.config);
    EXPECT_EQ(p.removed, "D:\\Yaxo\\zul\\rilo30");
}
