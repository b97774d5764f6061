// The seams of the start-up, the main loop and the shut-down. Each later subsystem fills
// one of them; the defaults here are logged no-ops (see app/core/seam.h), except where
// the platform layer already offers the real thing (window, sound, clock, instance lock).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/edition.h"
#include "app/core/layout.h"
#include "app/core/message_box.h"
#include "app/core/seam.h"
#include "app/core/text_slots.h"

namespace yx::ui::widgets {
class Grafik_FX;
}

namespace yx::ui {

using core::BuildEdition;
using core::ChooseEdition;
using core::ChooseLayout;
using core::Edition;
using core::EditionArt;
using core::FarbKlasseFromDepth;
using core::GrosseSchriftFrom;
using core::Layout;
using core::ScreenData;
using core::Seam;
using core::SetSpeed;
using core::TempoSetzen;

// The engine exports the start-up, the tick and the shut-down call.
class EngineServices : public Seam {
  public:
    EngineServices() : Seam("engine") {}
    virtual int32_t ATyp(int32_t code) { invocation("ATyp", std::to_string(code)); return 0; }
    virtual int32_t ADevice(int32_t) { invocation("ADevice"); return 0; }
    virtual int32_t AInit(int32_t mainWindow) { invocation("AInit"); return 0; }
    virtual std::string AGetString(int32_t which) { invocation("AGetString", std::to_string(which)); return {}; }
    virtual int32_t ASelectMic() { invocation("ASelectMic"); return 0; }
    virtual int32_t ASetPfad(const std::string& ordner) { invocation("ASetPfad", ordner); return 0; }
    virtual int32_t AStop() { invocation("AStop"); return 0; }
    virtual int32_t ADSoff() { invocation("ADSoff"); return 0; }
    virtual int32_t AMitte(int32_t trk, int32_t pan) { invocation("AMitte", std::to_string(trk) + "," + std::to_string(pan)); return 0; }
    virtual int32_t RWaveParam(int32_t id, int32_t wert) { invocation("RWaveParam", std::to_string(id) + "," + std::to_string(wert)); return 0; }
    virtual int32_t ASetFader(int32_t, int32_t levelValue) { invocation("ASetFader"); return 0; }
    virtual int32_t ALautGet() { invocation("ALautGet"); return 32767; }
    virtual int32_t ALautSet(int32_t v) { invocation("ALautSet", std::to_string(v)); return 0; }
    virtual int32_t AExit() { invocation("AExit"); return 0; }
    virtual int32_t AEnd() { invocation("AEnd"); return 0; }
    virtual int32_t DPlayUpdate() { invocation("DPlayUpdate"); return 0; }
    virtual int32_t ARecTimer() { invocation("ARecTimer"); return 0; }
    virtual int32_t ASetCur(int32_t restore) { invocation("ASetCur", std::to_string(restore)); return 0; }
    virtual int32_t ARecDuplex() { invocation("ARecDuplex"); return 0; }
    virtual int32_t ARecTest(const std::string& file) { invocation("ARecTest", file); return 0; }
    virtual int32_t ARecStop() { invocation("ARecStop"); return 0; }
    // The engine's word commands (effects and drums) and the direct voices the object commands call.
    virtual intptr_t REffekt(std::string_view word, intptr_t value) {
        invocation("REffekt", std::string(word) + "," + std::to_string(value));
        return 0;
    }
    virtual int32_t RDrum(std::string_view word, intptr_t value, int32_t index) {
        invocation("RDrum", std::string(word) + "," + std::to_string(value) + "," + std::to_string(index));
        return 0;
    }
    virtual int32_t DPlayFile(const std::string& file, int32_t start, int32_t voice) {
        invocation("DPlayFile", file + "," + std::to_string(start) + "," + std::to_string(voice));
        return 0;
    }
    virtual int32_t RWaveStop() { invocation("RWaveStop"); return 0; }
    // The first activation's exports: the input level, the single-file play of a preview
    // (sample 0, no handles, track 0, whole file; stateWord is the library's entry-0 cell)
    // and the engine's self-rendering start.
    virtual int32_t AGetInput() { invocation("AGetInput"); return 0; }
    virtual int32_t APlay(int16_t* stateWord, const std::string& file, int32_t volume) {
        invocation("APlay", file + "," + std::to_string(volume));
        return 0;
    }
    virtual int32_t AStart(int32_t limit) { invocation("AStart", std::to_string(limit)); return 0; }
};

enum class Pointer { Normal, Hourglass, Eraser, Invisible };

// The main window and the screen (the windows layer).
class WindowServices : public Seam {
  public:
    WindowServices() : Seam("window") {}
    // Loads the main window (idempotent); true when it has a handle.
    virtual bool laden() { invocation("FensterLaden"); return true; }
    virtual int32_t handle() { return 1; }
    virtual void unloaded() { invocation("FensterEntladen"); }
    // Processes pending window messages once.
    virtual void messageQueue() { invocation("Nachrichten"); }
    virtual void raiseTooltip() {}
    // The tooltip picture box the page engine draws into (0 = none).
    virtual int32_t tooltipHandle() { return 0; }
    virtual int16_t keyAsync(int vk) { return 0; }
    // The window icon from an icon file, and a window style ("max": popup, maximised).
    virtual void setIcon(const std::string& iconFile) { invocation("Icon", iconFile); }
    virtual void FensterStil(const std::string& stil) { invocation("FensterStil", stil); }
    virtual void ptr(Pointer z) { invocation("Zeiger", std::to_string(static_cast<int>(z))); }
    virtual int systemMessage(const std::string& text, const std::string& titel, uint32_t typ) {
        invocation("SystemMeldung", text);
        return core::answerNumber(core::Answer::Cancel);
    }
    virtual ScreenData screenData() { return {}; }
    virtual void persistent(bool an) { invocation("Persistent", an ? "an" : "aus"); }
    virtual void blackVisible() { invocation("SchwarzSichtbar"); }
    virtual void maximised() { invocation("Maximiert"); }
    // ZeigeWindow: activate, foreground, topmost, update.
    virtual void reveal() { invocation("ZeigeWindow"); }
    virtual void titel(const std::string& text) { invocation("Titel", text); }
    // The splash: darken the window and draw mask and picture centred (AND, then OR).
    virtual void drawSplash(const std::string& maske, const std::string& bild) { invocation("SplashZeichnen"); }
    virtual void tooltipOutside() {}
    // Brings the window forward when another start asked for it.
    virtual void bringToFront() { invocation("NachVorne"); }
    // Runs the close path after ms on the program clock (smoke runs); 0 = never.
    virtual void closeAfter(int64_t ms) {}
    // The session ends: a signal or the system asks the program to end, and no question
    // can wait for an answer.
    virtual bool sessionEnds() { return false; }
};

// Language texts, numbered text slots and the program's message box.
class TextServices : public Seam {
  public:
    TextServices() : Seam("texts") {}
    virtual void readR2Inf(const std::string& pfad, bool keepExisting) { invocation("r2infLesen"); }
    virtual void readTexts(const std::string& pfad, int pass) { invocation("TexteLesen", std::to_string(pass)); }
    virtual std::string textSlot(int slot);
    virtual void setTextSlot(int slot, const std::string& text);
    virtual std::string text(const std::string& key) { return {}; }
    // The slot-number table of "r2inf" ("P_DOWNLOAD" -> 12); nothing when the key is absent.
    virtual std::optional<double> slotNumber(const std::string& key) { return std::nullopt; }
    std::string slotText(core::TextSlot slot) { return textSlot(core::slotNumber(slot)); }
    // The program's message box; returns the answer (6 Yes, 7 No, 1 OK).
    virtual int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) {
        invocation("MeldungsBox", prompt);
        return (static_cast<uint32_t>(buttons) & core::box::ButtonsMask) == core::box::YesNo
                   ? core::answerNumber(core::Answer::No)
                   : core::answerNumber(core::Answer::Ok);
    }
    // The message box with its prompt and title from numbered text slots.
    core::Answer ask(core::TextSlot prompt, uint32_t kind, core::TextSlot title) {
        return static_cast<core::Answer>(
            MeldungsBox(slotText(prompt), static_cast<int>(kind), slotText(title)));
    }
    // A popup menu in the message box skin's colours; the chosen index or -1. An item with a
    // submenu gives its index and *child the chosen submenu item (as gui::popupMenu).
    virtual int MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at,
                          int* child = nullptr) {
        if (child) *child = -1;
        invocation("MakeMenue");
        return -1;
    }

  private:
    std::map<int, std::string> slots_;
};

// Page files, element table and drawing of the page engine.
class PageServices : public Seam {
  public:
    PageServices() : Seam("pages") {}
    virtual void CursorLaden() { invocation("CursorLaden"); }
    virtual void readPageFiles() { invocation("SeitenDateienLesen"); }  // "fonts", "pkonst", "seiten"
    virtual void loadSpecialPictures() { invocation("SpecialBilderLaden"); }
    virtual void debugWindow() { invocation("DebugFenster"); }
    virtual void readCoordinates() { invocation("KoordinatenLesen"); }
    virtual void layoutConstants() { invocation("LayoutKonstanten"); }
    virtual void elementStarts(bool rilo3) { invocation("ElementStarts"); }
    virtual void appendHelpText(int onr, const std::string& suffix) { invocation("HilfeTextAnhaengen", suffix); }
    virtual void Blender() { invocation("Blender"); }
    virtual void ClearTasten() { invocation("ClearTasten"); }
    virtual void Plotpassiv(int onr) { invocation("Plotpassiv", std::to_string(onr)); }
    virtual void setValue(int onr, int wert) { invocation("Wert", std::to_string(onr) + "=" + std::to_string(wert)); }
    virtual void loadDownloadWindow() { invocation("Yx_http"); }
    virtual void GFX_SetActiveWindow(int32_t mainWindow) { invocation("GFX_SetActiveWindow"); }
    // ---- the page engine ----
    virtual void SzeneAktivieren(const std::string& befehl, int neuerZustand) { invocation("SzeneAktivieren", befehl); }
    virtual void BlendFertig() { invocation("BlendFertig"); }
    // An element's Wert, and setting it with its look drawn at once.
    virtual int elementValue(int onr) { return 0; }
    virtual void setElementNow(int onr, int wert) { invocation("ElementSetzen", std::to_string(onr) + "=" + std::to_string(wert)); }
    virtual bool SeiteAktiv(int bit) { return false; }
    virtual void Textanzeige(const std::string& ziel, const std::string& text, int num) { invocation("Textanzeige", ziel); }
    // The main window's widget object (null until the page engine is bound).
    virtual widgets::Grafik_FX* widgetObject() { return nullptr; }
    // The splash's mask (AND) and picture (OR), centred in the window.
    virtual void splashPictures(const std::string& maske, const std::string& bild) { invocation("SplashBilder"); }
    // ---- the start page ----
    // A slider element's value: ReglerSetWert through the widget object and its Wert.
    virtual void setSlider(int onr, int wert) { invocation("Regler", std::to_string(onr) + "=" + std::to_string(wert)); }
    // The tooltip picture's colours of the edition.
    virtual void tooltipColours() { invocation("TooltipFarben"); }
    // An element's box in page coordinates (found false when the table has no such element).
    struct ElementBox {
        bool found = false;
        int32_t x = 0, y = 0, breite = 0, hoehe = 0;
    };
    virtual ElementBox elementBox(int onr) { return {}; }
    // Font nr of the font table's column SchriftIndex.
    struct Font {
        std::string name;
        int32_t size = 0, x = 0, y = 0, wert6 = 0;
    };
    virtual Font font(int nr) { return {}; }
    // The arranger's row height (the element table's element 3).
    virtual int32_t rowHeight() { return 0; }
    // Loads the quick-slider background picture QReglerBild; false when it did not load.
    virtual bool loadSliderPicture(const std::string& pfad) { invocation("QReglerBild", pfad); return false; }
    // Updates the window now.
    virtual void update() { invocation("Update"); }
};

// The object-command dispatcher as the first activation reaches it.
class CommandServices : public Seam {
  public:
    CommandServices() : Seam("commands") {}
    virtual void OKlick(int onr) { invocation("OKlick", std::to_string(onr)); }
    virtual void PlotaktivSchnell(int onr) { invocation("PlotaktivSchnell", std::to_string(onr)); }
    // The dispatcher's group selection value and its page-refresh flags.
    virtual void groupSelection(int wert) { invocation("Gruppenwahl", std::to_string(wert)); }
    virtual void refreshPages() { invocation("SeitenAuffrischen"); }
};

// Sample library, archives, drawing library and the rest of the first activation.
class LibraryServices : public Seam {
  public:
    LibraryServices() : Seam("library") {}
    virtual std::string DatenPfadSetzen() { invocation("DatenPfadSetzen"); return "c:\\d_yaxo3\\"; }
    // ---- the library steps of StartBibliothek ----
    // The sample list's state: change counters 0, group page 0, list mode 1, refresh pending.
    virtual void resetSampleList() { invocation("SampleListeZuruecksetzen"); }
    virtual void HPositionBegrenzen() { invocation("HPositionBegrenzen"); }
    virtual void SpurenLeeren() { invocation("SpurenLeeren"); }
    virtual void SampleBereicheSetzen() { invocation("SampleBereicheSetzen"); }
    virtual void LoadZULs(const std::string& modus) { invocation("LoadZULs", modus); }
    virtual void SampleListeAufbauen(int n) { invocation("SampleListeAufbauen", std::to_string(n)); }
    virtual void sorting(int modus) { invocation("sorting", std::to_string(modus)); }
    // Breite = Takte x TaktBreite for every sample.
    virtual void widthsFromBars() { invocation("Breiten"); }
    virtual void ArchiveOeffnen(const std::string& removed, const std::string& local) {
        invocation("ArchiveOeffnen", removed + "," + local);
    }
    // The state file's second item (the last mix), "" when there is no state file.
    virtual std::string lastMixItem() { return {}; }
    // Remembers the last dialog folders and the current mix and its folder.
    virtual void rememberFolders(const std::string& drive, const std::string& folder) {
        invocation("DialogOrdner", drive + "," + folder);
    }
    virtual void currentMix(const std::string& mix, const std::string& folder) { invocation("AktuellerMix", mix); }
    virtual void MixLaden(const std::string& wie) { invocation("MixLaden", wie); }
    // The arranger's position values and the song-changed flag.
    virtual void resetArrangerPositions(int which) { invocation("PositionenZuruecksetzen", std::to_string(which)); }
    // Library entry n's Zustand cell (the engine reads it by address; null without the library).
    virtual void setZustand(int32_t n, int16_t v) { invocation("Zustand", std::to_string(n) + "=" + std::to_string(v)); }
    virtual int16_t* zustandAddress(int32_t n) { return nullptr; }
    // ---- the drawing library zul32cl1 ----
    virtual int32_t GFX_AnimationSwapInit(int32_t w, int32_t h) {
        invocation("GFX_AnimationSwapInit", std::to_string(w) + "," + std::to_string(h));
        return 0;
    }
    virtual int32_t GFX_SampleInit(int32_t h, int32_t width, int32_t x, int32_t y, int32_t wert6, const std::string& font,
                                   int32_t size) {
        invocation("GFX_SampleInit", std::to_string(h) + "," + std::to_string(width) + "," + std::to_string(x) + "," +
                                         std::to_string(y) + "," + std::to_string(wert6) + "," + font + "," +
                                         std::to_string(size));
        return 0;
    }
    // The tile text colour (0x00BBGGRR) of the sample drawing context.
    virtual void sampleTextColour(uint32_t colour) { invocation("KachelTextFarbe", std::to_string(colour)); }
    virtual int32_t GFX_SampleAddTexturePair(const std::string& textur, const std::string& textur2,
                                             const std::string& palette, int32_t n, int32_t a, int32_t period) {
        invocation("GFX_SampleAddTexturePair", textur + "," + textur2 + "," + palette + "," + std::to_string(n) + "," +
                                                   std::to_string(a) + "," + std::to_string(period));
        return 0;
    }
    // The three texture sets' results, kept for the sample list.
    virtual void textureSets(const std::vector<int32_t>& sets) {}
    virtual int32_t GFX_VolBarInit(int32_t x, int32_t y, int32_t w, int32_t h) {
        invocation("GFX_VolBarInit", std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                                         std::to_string(h));
        return 0;
    }
    // Registers DialogPreviewCallback with the dialog library (VB_CallBack).
    // The callback gets the address of the dialog's 1000-byte path buffer.
    virtual void VB_CallBack(void (*callback)(const char* buffer)) { invocation("VB_CallBack"); }
    virtual void GFX_SampleClose() { invocation("GFX_SampleClose"); }
    virtual void GFX_VolBarClose() { invocation("GFX_VolBarClose"); }
    virtual void ArchiveSchliessen() { invocation("ArchiveSchliessen"); }
    virtual void BibliothekSpeichern(const std::string& pfad) { invocation("BibliothekSpeichern", pfad); }
};

// Self-installation of the components and the module libraries' registration.
class InstallationServices : public Seam {
  public:
    InstallationServices() : Seam("install") {}
    virtual void KomponentenInstallieren(const std::string& pass) { invocation("KomponentenInstallieren", pass); }
    virtual void DllRegisterServer(const std::string& moduleHandle) { invocation("DllRegisterServer", moduleHandle); }
};

// The splash sound.
class SoundServices : public Seam {
  public:
    SoundServices() : Seam("sound") {}
    virtual void startPlay(const std::string& fileText) { invocation("TonSpielen"); }
    virtual void stopAll() { invocation("TonStopp"); }
};

// The program clock.
class ClockServices {
  public:
    virtual ~ClockServices() = default;
    virtual int64_t now();
    virtual void pauses(int64_t ms);
};

// The single-instance lock keyed by the root, with the "come forward" request.
enum class InstanceLock { FirstOne, RunningAlready, Fehler };
class InstanceServices {
  public:
    virtual ~InstanceServices() = default;
    virtual InstanceLock lockGuard(const std::string& name);
    virtual bool askBringToFront(const std::string& name);
    virtual bool bringToFrontAsked();
    virtual void release();
};

// The song and library tables (track table, library columns, change flags, pad paths).
class TableServices : public Seam {
  public:
    TableServices() : Seam("tables") {}
    virtual void create(const Edition& ed) { invocation("TabellenAnlegen"); }
    // The change flags MixGeaendert, DrumSpurGeaendert and BibliothekGeaendert.
    virtual bool mixChanged() { return mix_; }
    virtual bool drumTrackChanged() { return drum_; }
    virtual bool libraryChanged() { return library_; }
    virtual void markMixChanged() { mix_ = true; }
    virtual void markDrumTrackChanged() { drum_ = true; }
    virtual void markLibraryChanged() { library_ = true; }
    // Rendered-wave temp path of pad 1..16 ("" when none).
    virtual std::string padTempPath(int pad) { return {}; }
    virtual void deletePadTempPath(int pad) {}
    virtual void setTempFolder(const std::string& ordner) {}
    virtual void mixStart(int32_t tempo, int32_t lastTrack) {}

  private:
    bool mix_ = false, drum_ = false, library_ = false;
};

}  // namespace yx::ui
