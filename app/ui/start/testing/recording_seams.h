// Recording twins of the ports in seams.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/start/seams.h"
#include "app/core/testing/recording_seam.h"
#include "platform/kit/required.h"

namespace yx::ui {

// Engine twin: each call records its name, and most record their arguments as text joined by
// commas. Each answers zero or an empty string, except ALautGet. ADevice, AInit and ASetFader
// record no arguments, so a test cannot check those arguments from the log.
class RecordingEngineServices : public EngineServices, public core::testing::RecordingSeam {
  public:
    RecordingEngineServices() : RecordingSeam("engine") {}
    int32_t ATyp(int32_t code) override { invocation("ATyp", std::to_string(code)); return 0; }
    int32_t ADevice(int32_t) override { invocation("ADevice"); return 0; }
    int32_t AInit(int32_t mainWindow) override { invocation("AInit"); return 0; }
    // Answers an empty name for every index, so the engine's temporary file names that the
    // start-up reads after AInit stay empty in a test.
    std::string AGetString(int32_t which) override { invocation("AGetString", std::to_string(which)); return {}; }
    int32_t ASelectMic() override { invocation("ASelectMic"); return 0; }
    int32_t ASetPfad(const std::string& ordner) override { invocation("ASetPfad", ordner); return 0; }
    int32_t AStop() override { invocation("AStop"); return 0; }
    int32_t ADSoff() override { invocation("ADSoff"); return 0; }
    // The track and pan are recorded as "trk,pan"; the preview's AMitte(0, 128) logs "0,128".
    int32_t AMitte(int32_t trk, int32_t pan) override { invocation("AMitte", std::to_string(trk) + "," + std::to_string(pan)); return 0; }
    // The id comes before the value: RWaveParam(60, 26214) logs "60,26214", and RWaveParam(50, 1)
    // logs "50,1".
    int32_t RWaveParam(int32_t id, int32_t wert) override { invocation("RWaveParam", std::to_string(id) + "," + std::to_string(wert)); return 0; }
    // Only the name is logged; the fader's level is dropped.
    int32_t ASetFader(int32_t, int32_t levelValue) override { invocation("ASetFader"); return 0; }
    // Answers 32767 rather than zero, so a caller that reads the engine's loudness sees that value
    // in a test.
    int32_t ALautGet() override { invocation("ALautGet"); return 32767; }
    int32_t ALautSet(int32_t v) override { invocation("ALautSet", std::to_string(v)); return 0; }
    int32_t AExit() override { invocation("AExit"); return 0; }
    int32_t AEnd() override { invocation("AEnd"); return 0; }
    int32_t DPlayUpdate() override { invocation("DPlayUpdate"); return 0; }
    int32_t ARecTimer() override { invocation("ARecTimer"); return 0; }
    int32_t ASetCur(int32_t restore) override { invocation("ASetCur", std::to_string(restore)); return 0; }
    int32_t ARecDuplex() override { invocation("ARecDuplex"); return 0; }
    int32_t ARecTest(const std::string& file) override { invocation("ARecTest", file); return 0; }
    int32_t ARecStop() override { invocation("ARecStop"); return 0; }
    std::string AGetRefused() override { invocation("AGetRefused"); return {}; }
    // The command word is logged as given, followed by the value, for example the play-time word
    // with ",0".
    intptr_t REffekt(std::string_view word, intptr_t value) override {
        invocation("REffekt", std::string(word) + "," + std::to_string(value));
        return 0;
    }
    // Logs word, value and index in that order, each separated by a comma.
    int32_t RDrum(std::string_view word, intptr_t value, int32_t index) override {
        invocation("RDrum", std::string(word) + "," + std::to_string(value) + "," + std::to_string(index));
        return 0;
    }
    int32_t DPlayFile(const std::string& file, int32_t start, int32_t voice) override {
        invocation("DPlayFile", file + "," + std::to_string(start) + "," + std::to_string(voice));
        return 0;
    }
    int32_t RWaveStop() override { invocation("RWaveStop"); return 0; }
    int32_t AGetInput() override { invocation("AGetInput"); return 0; }
    // Logs the file and volume but not the state word's pointer, which may be null here: the
    // library twin's libraryStateAddress answers nullptr. The preview's call logs its lower-cased
    // path followed by ",256".
    int32_t APlay(int16_t* stateWord, const std::string& file, int32_t volume) override {
        invocation("APlay", file + "," + std::to_string(volume));
        return 0;
    }
    // The limit is logged as a number, so the preview's start shows as "176223600".
    int32_t AStart(int32_t limit) override { invocation("AStart", std::to_string(limit)); return 0; }
};

// Window twin: several entries are logged under names other than the method's own, such as laden
// as "FensterLaden", unloaded as "FensterEntladen", reveal as "ZeigeWindow" and ptr as "Zeiger". A
// test's expected log must use these names.
class RecordingWindowServices : public WindowServices, public core::testing::RecordingSeam {
  public:
    RecordingWindowServices() : RecordingSeam("window") {}
    // Loading the window always succeeds here.
    bool laden() override { invocation("FensterLaden"); return true; }
    // Answers 1 and logs nothing, so reading the handle leaves no trace in the log.
    int32_t handle() override { return 1; }
    void unloaded() override { invocation("FensterEntladen"); }
    void messageQueue() override { invocation("Nachrichten"); }
    // Ignores the wait it is given and counts down asksBeforeShown instead. With asksBeforeShown =
    // 2, the first two calls answer false, lowering it to 1 and then 0, and the third answers
    // true. A count of zero or less answers true at once. Every call is logged.
    bool untilShown(int64_t) override {
        invocation("untilShown");
        if (asksBeforeShown <= 0) return true;
        --asksBeforeShown;
        return false;
    }
    // Tests set this to make the start ask for the window more than once.
    int asksBeforeShown = 0;  // the display shows the window only after this many asks
    void raiseTooltip() override {}
    int32_t tooltipHandle() override { return 0; }
    int16_t keyAsync(int vk) override { return 0; }
    void setIcon(const std::string& iconFile) override { invocation("Icon", iconFile); }
    void FensterStil(const std::string& stil) override { invocation("FensterStil", stil); }
    // Logs the pointer as the enum's integer and keeps it, so shownPointer reports the last one
    // set. StartBibliothek's three hourglasses and its final normal pointer show as four entries.
    void ptr(Pointer z) override {
        invocation("Zeiger", std::to_string(static_cast<int>(z)));
        shown = z;
    }
    Pointer shownPointer() override { return shown; }
    // Starts as Normal, so shownPointer answers Normal before any ptr call.
    Pointer shown = Pointer::Normal;
    void pointerPictures(const std::string& eraser, const std::string& invisible) override {
        invocation("Zeigerbilder", eraser + "," + invisible);
    }
    // Logs only the text and answers Cancel whatever the buttons and type ask for.
    int systemMessage(const std::string& text, const std::string& titel, uint32_t typ) override {
        invocation("SystemMeldung", text);
        return core::answerNumber(core::Answer::Cancel);
    }
    ScreenData screenData() override { return {}; }
    ScreenData scaleScreen(double scale) override {
        invocation("scaleScreen", std::to_string(scale));
        return {};
    }
    // Records "an" for true and "aus" for false.
    void persistent(bool an) override { invocation("Persistent", an ? "an" : "aus"); }
    void blackVisible() override { invocation("SchwarzSichtbar"); }
    void maximised() override { invocation("Maximiert"); }
    void reveal() override { invocation("ZeigeWindow"); }
    void titel(const std::string& text) override { invocation("Titel", text); }
    // Neither the mask nor the picture is logged.
    void drawSplash(const std::string& mask, const std::string& bild) override {
        invocation("SplashZeichnen");
    }
    void tooltipOutside() override {}
    void bringToFront() override { invocation("NachVorne"); }
    // Logs nothing and schedules nothing.
    void closeAfter(int64_t ms) override {}
    // A session never ends here, so offerKeptSong always goes on past its question and deletes the
    // kept files.
    bool sessionEnds() override { return false; }
};

// Text twin: text slots live in an in-memory map, keyed texts answer empty, and numeric slots are
// never set. StartZaehler therefore never sees the download number 12, so UpdateAnbieten depends
// only on UpdateRule and the edition.
class RecordingTextServices : public TextServices, public core::testing::RecordingSeam {
  public:
    RecordingTextServices() : RecordingSeam("texts") {}
    void readR2Inf(const std::string& pfad, bool keepExisting) override { invocation("r2infLesen"); }
    void readTexts(const std::string& pfad, int pass) override { invocation("TexteLesen", std::to_string(pass)); }
    // An unset slot answers an empty string. With no last mix, StartMixLaden then opens
    // InstallWurzel itself as the start mix.
    std::string textSlot(int slot) override {
        auto it = slots_.find(slot);
        return it == slots_.end() ? std::string() : it->second;
    }
    // Writing a slot twice keeps the later text.
    void setTextSlot(int slot, const std::string& text) override { slots_[slot] = text; }
    std::string text(const std::string& key) override { return {}; }
    std::optional<double> slotNumber(const std::string& key) override { return std::nullopt; }
    // The button bits are masked first, so a yes/no box answers No even when other flags are set.
    // Every other button set answers Ok.
    int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) override {
        invocation("MeldungsBox", prompt);
        return (static_cast<uint32_t>(buttons) & core::box::ButtonsMask) == core::box::YesNo
                   ? core::answerNumber(core::Answer::No)
                   : core::answerNumber(core::Answer::Ok);
    }
    // Sets the child choice to -1 when a pointer is given and answers -1 itself.
    int MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at, int* child) override {
        if (child) *child = -1;
        invocation("MakeMenue");
        return -1;
    }

  private:
    // Filled only through setTextSlot.
    std::map<int, std::string> slots_;
};

// Page twin: records the start's page steps. Its query answers are fixed, except frameDueInMs,
// which a test sets through frameDue.
class RecordingPageServices : public PageServices, public core::testing::RecordingSeam {
  public:
    RecordingPageServices() : RecordingSeam("pages") {}
    void CursorLaden() override { invocation("CursorLaden"); }
    void readPageFiles() override { invocation("SeitenDateienLesen"); }
    void loadSpecialPictures() override { invocation("SpecialBilderLaden"); }
    void debugWindow() override { invocation("DebugFenster"); }
    void readCoordinates() override { invocation("KoordinatenLesen"); }
    void layoutConstants() override { invocation("LayoutKonstanten"); }
    void elementStarts(bool rilo3) override { invocation("ElementStarts"); }
    void appendHelpText(int onr, const std::string& suffix) override { invocation("HilfeTextAnhaengen", suffix); }
    void Blender() override { invocation("Blender"); }
    // Always -1, whatever a blend is doing.
    int64_t blendStepDueInMs() override { return -1; }
    int64_t frameDueInMs() override { return frameDue; }
    // Read unchanged by each call to frameDueInMs.
    int64_t frameDue = 0;  // the display's next frame, as the test sets it
    void ClearTasten() override { invocation("ClearTasten"); }
    void Plotpassiv(int onr) override { invocation("Plotpassiv", std::to_string(onr)); }
    void setValue(int onr, int wert) override { invocation("Wert", std::to_string(onr) + "=" + std::to_string(wert)); }
    void loadDownloadWindow() override { invocation("Yx_http"); }
    void GFX_SetActiveWindow(int32_t mainWindow) override { invocation("GFX_SetActiveWindow"); }
    void SzeneAktivieren(const std::string& befehl, int newState) override {
        invocation("SzeneAktivieren", befehl);
    }
    void BlendFertig() override { invocation("BlendFertig"); }
    int elementValue(int onr) override { return 0; }
    void setElementNow(int onr, int wert) override { invocation("ElementSetzen", std::to_string(onr) + "=" + std::to_string(wert)); }
    bool SeiteAktiv(int bit) override { return false; }
    void Textanzeige(const std::string& ziel, const std::string& text, int num) override { invocation("Textanzeige", ziel); }
    // The start's own steps reach no widget; a test that does needs the program's page engine.
    widgets::Grafik_FX& widgetObject() override { kit::stopIncomplete("recorded page services: widget object"); }
    void splashPictures(const std::string& mask, const std::string& bild) override {
        invocation("SplashBilder");
    }
    void setSlider(int onr, int wert) override { invocation("Regler", std::to_string(onr) + "=" + std::to_string(wert)); }
    // Passes the value to setSlider, so both kinds of call log as "Regler" with "onr=value".
    // StartBibliothek's list slider at the top shows its element number followed by "=32767".
    void setSliderValue(int onr, int value) override { setSlider(onr, value); }
    void tooltipColours() override { invocation("TooltipFarben"); }
    // Answers a value-initialised box for every element number.
    ElementBox elementBox(int onr) override { return {}; }
    Font font(int nr) override { return {}; }
    int32_t rowHeight() override { return 0; }
    // Logs the path and always fails, so StartSeiteZeigen writes its "quick-slider picture did not
    // load" debug line on each test start.
    bool loadSliderPicture(const std::string& pfad) override { invocation("QReglerBild", pfad); return false; }
    void update() override { invocation("Update"); }
};

// Command twin: logs each command with its element number or value.
class RecordingCommandServices : public CommandServices, public core::testing::RecordingSeam {
  public:
    RecordingCommandServices() : RecordingSeam("commands") {}
    void OKlick(int onr) override { invocation("OKlick", std::to_string(onr)); }
    void PlotaktivSchnell(int onr) override { invocation("PlotaktivSchnell", std::to_string(onr)); }
    // Logged as "groupChoice", not under the method's name.
    void groupSelection(int wert) override { invocation("groupChoice", std::to_string(wert)); }
    void refreshPages() override { invocation("SeitenAuffrischen"); }
};

// Library twin: logs the library's start steps, answers fixed paths and empty items, and reports
// failure for both kept-song calls.
class RecordingLibraryServices : public LibraryServices, public core::testing::RecordingSeam {
  public:
    RecordingLibraryServices() : RecordingSeam("library") {}
    // Answers a fixed data folder that ends in a backslash.
    std::string DatenPfadSetzen() override { invocation("DatenPfadSetzen"); return "c:\\d_yaxo3\\"; }
    void resetSampleList() override { invocation("SampleListeZuruecksetzen"); }
    void HPositionBegrenzen() override { invocation("HPositionBegrenzen"); }
    void SpurenLeeren() override { invocation("SpurenLeeren"); }
    void SampleBereicheSetzen() override { invocation("SampleBereicheSetzen"); }
    void LoadZULs(const std::string& modus) override { invocation("LoadZULs", modus); }
    void SampleListeAufbauen(int n) override { invocation("SampleListeAufbauen", std::to_string(n)); }
    void sorting(int modus) override { invocation("sorting", std::to_string(modus)); }
    void widthsFromBars() override { invocation("Breiten"); }
    void ArchiveOeffnen(const std::string& removed, const std::string& local) override {
        invocation("ArchiveOeffnen", removed + "," + local);
    }
    // Empty, so StartMixLaden falls back to the start page's mix name unless a kept song names a
    // mix.
    std::string lastMixItem() override { return {}; }
    // Logs as "drive,folder". StartMixLaden passes the first three characters of DatenOrdner as
    // the drive, so "c:\d_yaxo3\" logs "c:\,c:\d_yaxo3\".
    void rememberFolders(const std::string& drive, const std::string& folder) override {
        invocation("DialogOrdner", drive + "," + folder);
    }
    void currentMix(const std::string& mix, const std::string& folder) override { invocation("AktuellerMix", mix); }
    void MixLaden(const std::string& wie) override { invocation("MixLaden", wie); }
    // Keeping the song always reports failure.
    bool keepSong(const std::string& path) override { invocation("keepSong", path); return false; }
    // Reports failure, so a kept song that offerKeptSong is told to open logs "did not load"
    // before the file is deleted.
    bool openKeptSong(const std::string& path) override { invocation("openKeptSong", path); return false; }
    void resetArrangerPositions(int which) override { invocation("PositionenZuruecksetzen", std::to_string(which)); }
    // Logs as "n=v"; the preview's (0, 99) gives "0=99".
    void setLibraryState(int32_t n, int16_t v) override { invocation("Zustand", std::to_string(n) + "=" + std::to_string(v)); }
    // Null for every index; the engine twin's APlay does not read it.
    int16_t* libraryStateAddress(int32_t n) override { return nullptr; }
    int32_t GFX_AnimationSwapInit(int32_t w, int32_t h) override {
        invocation("GFX_AnimationSwapInit", std::to_string(w) + "," + std::to_string(h));
        return 0;
    }
    int32_t GFX_SampleInit(int32_t h, int32_t width, int32_t x, int32_t y, int32_t wert6, const std::string& font, int32_t size) override {
        invocation("GFX_SampleInit", std::to_string(h) + "," + std::to_string(width) + "," + std::to_string(x) + "," +
                                         std::to_string(y) + "," + std::to_string(wert6) + "," + font + "," +
                                         std::to_string(size));
        return 0;
    }
    void sampleTextColour(uint32_t colour) override { invocation("KachelTextFarbe", std::to_string(colour)); }
    int32_t GFX_SampleAddTexturePair(const std::string& textur, const std::string& textur2, const std::string& palette, int32_t n, int32_t a, int32_t period) override {
        invocation("GFX_SampleAddTexturePair", textur + "," + textur2 + "," + palette + "," + std::to_string(n) + "," +
                                                   std::to_string(a) + "," + std::to_string(period));
        return 0;
    }
    // Logs nothing.
    void textureSets(const std::vector<int32_t>& sets) override {}
    // Logs the box and answers 0, so every level bar's handle in StartupState stays 0.
    int32_t GFX_VolBarInit(int32_t x, int32_t y, int32_t w, int32_t h) override {
        invocation("GFX_VolBarInit", std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                                         std::to_string(h));
        return 0;
    }
    // Logs only the registration and does not keep the routine, so no preview ever calls back
    // through this twin.
    void VB_CallBack(void (*callback)(const char* buffer)) override { invocation("VB_CallBack"); }
    void GFX_SampleClose() override { invocation("GFX_SampleClose"); }
    void GFX_VolBarClose() override { invocation("GFX_VolBarClose"); }
    void ArchiveSchliessen() override { invocation("ArchiveSchliessen"); }
    void BibliothekSpeichern(const std::string& pfad) override { invocation("BibliothekSpeichern", pfad); }
};

// Installation twin: logs each pass and module handle it is given.
class RecordingInstallationServices : public InstallationServices, public core::testing::RecordingSeam {
  public:
    RecordingInstallationServices() : RecordingSeam("install") {}
    void KomponentenInstallieren(const std::string& pass) override { invocation("KomponentenInstallieren", pass); }
    void DllRegisterServer(const std::string& moduleHandle) override { invocation("DllRegisterServer", moduleHandle); }
};

// Sound twin: logs play and stop requests. The logo's length comes from logoMs.
class RecordingSoundServices : public SoundServices, public core::testing::RecordingSeam {
  public:
    RecordingSoundServices() : RecordingSeam("sound") {}
    void startPlay(const std::string& fileText) override { invocation("TonSpielen"); }
    void stopAll() override { invocation("TonStopp"); }
    // Not recorded: the splash asks it once per start.
    int64_t lengthMs(const std::string&) override { return logoMs; }
    // Tests set this to give the splash a logo of that many milliseconds.
    int64_t logoMs = 0;
};

// Table twin: each change flag turns true through its mark call and nothing here turns it back.
// The mix's bytes and file come from the public fields.
class RecordingTableServices : public TableServices, public core::testing::RecordingSeam {
  public:
    RecordingTableServices() : RecordingSeam("tables") {}
    void create(const Edition& ed) override { invocation("TabellenAnlegen"); }
    bool mixChanged() override { return mix_; }
    bool drumTrackChanged() override { return drum_; }
    bool libraryChanged() override { return library_; }
    void markMixChanged() override { mix_ = true; }
    void markDrumTrackChanged() override { drum_ = true; }
    void markLibraryChanged() override { library_ = true; }
    std::vector<uint8_t> mixBytes() override { return songBytes; }
    std::string mixFile() override { return songFile; }
    // Every pad answers an empty path.
    std::string padTempPath(int pad) override { return {}; }
    void setTempFolder(const std::string& ordner) override {}
    void mixStart(int32_t tempo, int32_t lastTrack) override {}

    // Returned as they stand by mixBytes; songFile plays the same part for mixFile.
    std::vector<uint8_t> songBytes;
    std::string songFile;

  private:
    // All three start false, so nothing counts as changed until a mark call.
    bool mix_ = false, drum_ = false, library_ = false;
};

}  // namespace yx::ui
