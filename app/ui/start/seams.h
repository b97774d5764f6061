// The services the start-up, the main loop and the shut-down call. The program's composition
// (app/main) implements every one of them; tests use the recording twins of testing/.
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
#include "app/core/text_slots.h"

namespace yx::ui::widgets {
class Grafik_FX;
}

namespace yx::ui {

using core::BuildEdition;
using core::ChooseEdition;
using core::ChooseLayout;
using core::Edition;
using core::EditionKind;
using core::colourClassFromDepth;
using core::largeFontFrom;
using core::Layout;
using core::ScreenData;
using core::SetSpeed;
using core::setBaseTempo;

// The engine exports the start-up, the tick and the shut-down call.
class EngineServices {
  public:
    virtual ~EngineServices() = default;
    virtual int32_t ATyp(int32_t code) = 0;
    virtual int32_t ADevice(int32_t) = 0;
    virtual int32_t AInit(int32_t mainWindow) = 0;
    virtual std::string AGetString(int32_t which) = 0;
    virtual int32_t ASelectMic() = 0;
    virtual int32_t ASetPfad(const std::string& ordner) = 0;
    virtual int32_t AStop() = 0;
    virtual int32_t ADSoff() = 0;
    virtual int32_t AMitte(int32_t trk, int32_t pan) = 0;
    virtual int32_t RWaveParam(int32_t id, int32_t wert) = 0;
    virtual int32_t ASetFader(int32_t, int32_t levelValue) = 0;
    virtual int32_t ALautGet() = 0;
    virtual int32_t ALautSet(int32_t v) = 0;
    virtual int32_t AExit() = 0;
    virtual int32_t AEnd() = 0;
    virtual int32_t DPlayUpdate() = 0;
    virtual int32_t ARecTimer() = 0;
    virtual int32_t ASetCur(int32_t restore) = 0;
    virtual int32_t ARecDuplex() = 0;
    virtual int32_t ARecTest(const std::string& file) = 0;
    virtual int32_t ARecStop() = 0;
    // The oldest sample the engine refused to read since it was last asked (a link or a name
    // leading out of its drive's folder), once per file and run; empty when none waits.
    virtual std::string AGetRefused() = 0;
    // The engine's word commands (effects and drums) and the direct voices the object commands call.
    virtual intptr_t REffekt(std::string_view word, intptr_t value) = 0;
    virtual int32_t RDrum(std::string_view word, intptr_t value, int32_t index) = 0;
    virtual int32_t DPlayFile(const std::string& file, int32_t start, int32_t voice) = 0;
    virtual int32_t RWaveStop() = 0;
    // The first activation's exports: the input level, the single-file play of a preview
    // (sample 0, no handles, track 0, whole file; stateWord is the library's entry-0 cell)
    // and the engine's self-rendering start.
    virtual int32_t AGetInput() = 0;
    virtual int32_t APlay(int16_t* stateWord, const std::string& file, int32_t volume) = 0;
    virtual int32_t AStart(int32_t limit) = 0;
};

enum class Pointer { Normal, Hourglass, Eraser, Invisible };

// The main window and the screen (the windows layer).
class WindowServices {
  public:
    virtual ~WindowServices() = default;
    // Loads the main window (idempotent); true when it has a handle.
    virtual bool laden() = 0;
    virtual int32_t handle() = 0;
    virtual void unloaded() = 0;
    // Processes pending window messages once.
    virtual void messageQueue() = 0;
    // Processes window messages until the screen shows the window as it is drawn now (on
    // a desktop the window manager puts it on the screen a while after it is shown), at most
    // boundMs; false when the bound ran out first.
    virtual bool untilShown(int64_t boundMs) = 0;
    virtual void raiseTooltip() = 0;
    // The tooltip picture box the page engine draws into (0 = none).
    virtual int32_t tooltipHandle() = 0;
    virtual int16_t keyAsync(int vk) = 0;
    // The window icon from an icon file, and a window style ("max": popup, maximised).
    virtual void setIcon(const std::string& iconFile) = 0;
    virtual void FensterStil(const std::string& stil) = 0;
    virtual void ptr(Pointer z) = 0;
    // The pointer last set with ptr (Normal before any).
    virtual Pointer shownPointer() = 0;
    // The erase and invisible pointers' pictures (".cur" files; a missing one leaves that
    // pointer the arrow, respectively the hidden arrow).
    virtual void pointerPictures(const std::string& eraser, const std::string& invisible) = 0;
    virtual int systemMessage(const std::string& text, const std::string& titel, uint32_t typ) = 0;
    virtual ScreenData screenData() = 0;
    // Shows everything `scale` times larger on the display (so a layout fills a larger
    // screen) and returns the screen the program then works on.
    virtual ScreenData scaleScreen(double scale) = 0;
    virtual void persistent(bool an) = 0;
    virtual void blackVisible() = 0;
    virtual void maximised() = 0;
    // ZeigeWindow: activate, foreground, topmost, update.
    virtual void reveal() = 0;
    virtual void titel(const std::string& text) = 0;
    // The splash: darken the window and draw mask and picture centred (AND, then OR).
    virtual void drawSplash(const std::string& mask, const std::string& bild) = 0;
    virtual void tooltipOutside() = 0;
    // Brings the window forward when another start asked for it.
    virtual void bringToFront() = 0;
    // Runs the close path after ms on the program clock (smoke runs); 0 = never.
    virtual void closeAfter(int64_t ms) = 0;
    // The session ends: a signal or the system asks the program to end, and no question
    // can wait for an answer.
    virtual bool sessionEnds() = 0;
};

// Language texts, numbered text slots and the program's message box.
class TextServices {
  public:
    virtual ~TextServices() = default;
    virtual void readR2Inf(const std::string& pfad, bool keepExisting) = 0;
    virtual void readTexts(const std::string& pfad, int pass) = 0;
    virtual std::string textSlot(int slot) = 0;
    virtual void setTextSlot(int slot, const std::string& text) = 0;
    virtual std::string text(const std::string& key) = 0;
    // The slot-number table of "r2inf" ("P_DOWNLOAD" -> 12); nothing when the key is absent.
    virtual std::optional<double> slotNumber(const std::string& key) = 0;
    std::string slotText(core::TextSlot slot) { return textSlot(core::slotNumber(slot)); }
    // The program's message box; returns the answer (6 Yes, 7 No, 1 OK).
    virtual int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) = 0;
    // The message box with its prompt and title from numbered text slots.
    core::Answer ask(core::TextSlot prompt, uint32_t kind, core::TextSlot title) {
        return static_cast<core::Answer>(
            MeldungsBox(slotText(prompt), static_cast<int>(kind), slotText(title)));
    }
    // A popup menu in the message box skin's colours; the chosen index or -1. An item with a
    // submenu gives its index and *child the chosen submenu item (as gui::popupMenu).
    virtual int MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at, int* child = nullptr) = 0;
};

// Page files, element table and drawing of the page engine.
class PageServices {
  public:
    virtual ~PageServices() = default;
    virtual void CursorLaden() = 0;
    virtual void readPageFiles() = 0;  // "fonts", "pkonst", "seiten"
    virtual void loadSpecialPictures() = 0;
    virtual void debugWindow() = 0;
    virtual void readCoordinates() = 0;
    virtual void layoutConstants() = 0;
    virtual void elementStarts(bool rilo3) = 0;
    virtual void appendHelpText(int onr, const std::string& suffix) = 0;
    virtual void Blender() = 0;
    // Milliseconds until Blender draws its next cross-fade step; -1 when no fade runs.
    virtual int64_t blendStepDueInMs() = 0;
    // Milliseconds until the page's window can show its next frame (0: now).
    virtual int64_t frameDueInMs() = 0;
    virtual void ClearTasten() = 0;
    virtual void Plotpassiv(int onr) = 0;
    virtual void setValue(int onr, int wert) = 0;
    virtual void loadDownloadWindow() = 0;
    virtual void GFX_SetActiveWindow(int32_t mainWindow) = 0;
    // ---- the page engine ----
    virtual void SzeneAktivieren(const std::string& befehl, int newState) = 0;
    virtual void BlendFertig() = 0;
    // An element's Wert, and setting it with its look drawn at once.
    virtual int elementValue(int onr) = 0;
    virtual void setElementNow(int onr, int wert) = 0;
    virtual bool SeiteAktiv(int bit) = 0;
    virtual void Textanzeige(const std::string& ziel, const std::string& text, int num) = 0;
    // The main window's widget object, made with the page engine.
    virtual widgets::Grafik_FX& widgetObject() = 0;
    // The splash's mask (AND) and picture (OR), centred in the window.
    virtual void splashPictures(const std::string& mask, const std::string& bild) = 0;
    // ---- the start page ----
    // A slider element's value: ReglerSetWert through the widget object and its Wert.
    virtual void setSlider(int onr, int wert) = 0;
    // A slider element at the value it reads back (its Wert), the knob drawn there: on a
    // horizontal slider the widget's inner value counts from the right end.
    virtual void setSliderValue(int onr, int value) = 0;
    // The tooltip picture's colours of the edition.
    virtual void tooltipColours() = 0;
    // An element's box in page coordinates (found false when the table has no such element).
    struct ElementBox {
        bool found = false;
        int32_t x = 0, y = 0, breite = 0, hoehe = 0;
    };
    virtual ElementBox elementBox(int onr) = 0;
    // Font nr of the font table's column SchriftIndex.
    struct Font {
        std::string name;
        int32_t size = 0, x = 0, y = 0, wert6 = 0;
    };
    virtual Font font(int nr) = 0;
    // The arranger's row height (the element table's element 3).
    virtual int32_t rowHeight() = 0;
    // Loads the quick-slider background picture QReglerBild; false when it did not load.
    virtual bool loadSliderPicture(const std::string& pfad) = 0;
    // Updates the window now.
    virtual void update() = 0;
};

// The object-command dispatcher as the first activation reaches it.
class CommandServices {
  public:
    virtual ~CommandServices() = default;
    virtual void OKlick(int onr) = 0;
    virtual void PlotaktivSchnell(int onr) = 0;
    // The dispatcher's group selection value and its page-refresh flags.
    virtual void groupSelection(int wert) = 0;
    virtual void refreshPages() = 0;
};

// Sample library, archives, drawing library and the rest of the first activation.
class LibraryServices {
  public:
    virtual ~LibraryServices() = default;
    virtual std::string DatenPfadSetzen() = 0;
    // ---- the library steps of StartBibliothek ----
    // The sample list's state: change counters 0, group page 0, list mode 1, refresh pending.
    virtual void resetSampleList() = 0;
    virtual void HPositionBegrenzen() = 0;
    virtual void SpurenLeeren() = 0;
    virtual void SampleBereicheSetzen() = 0;
    virtual void LoadZULs(const std::string& modus) = 0;
    virtual void SampleListeAufbauen(int n) = 0;
    virtual void sorting(int modus) = 0;
    // Breite = Takte x TaktBreite for every sample.
    virtual void widthsFromBars() = 0;
    virtual void ArchiveOeffnen(const std::string& removed, const std::string& local) = 0;
    // The state file's second item (the last mix), "" when there is no state file.
    virtual std::string lastMixItem() = 0;
    // Remembers the last dialog folders and the current mix and its folder.
    virtual void rememberFolders(const std::string& drive, const std::string& folder) = 0;
    virtual void currentMix(const std::string& mix, const std::string& folder) = 0;
    virtual void MixLaden(const std::string& wie) = 0;
    // The song kept when the session ends with unsaved changes: written to path through the
    // mix writer (true when written), and loaded again as an unnamed song marked changed
    // (false when the file was refused or missing; the song is then left as it was).
    virtual bool keepSong(const std::string& path) = 0;
    virtual bool openKeptSong(const std::string& path) = 0;
    // The arranger's position values and the song-changed flag.
    virtual void resetArrangerPositions(int which) = 0;
    // Library entry n's Zustand cell (the engine reads it by address; null without the library).
    virtual void setLibraryState(int32_t n, int16_t v) = 0;
    virtual int16_t* libraryStateAddress(int32_t n) = 0;
    // ---- the drawing library zul32cl1 ----
    virtual int32_t GFX_AnimationSwapInit(int32_t w, int32_t h) = 0;
    virtual int32_t GFX_SampleInit(int32_t h, int32_t width, int32_t x, int32_t y, int32_t wert6, const std::string& font, int32_t size) = 0;
    // The tile text colour (0x00BBGGRR) of the sample drawing context.
    virtual void sampleTextColour(uint32_t colour) = 0;
    virtual int32_t GFX_SampleAddTexturePair(const std::string& textur, const std::string& textur2, const std::string& palette, int32_t n, int32_t a, int32_t period) = 0;
    // The three texture sets' results, kept for the sample list.
    virtual void textureSets(const std::vector<int32_t>& sets) = 0;
    virtual int32_t GFX_VolBarInit(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // Registers DialogPreviewCallback with the dialog library (VB_CallBack).
    // The callback gets the address of the dialog's 1000-byte path buffer.
    virtual void VB_CallBack(void (*callback)(const char* buffer)) = 0;
    virtual void GFX_SampleClose() = 0;
    virtual void GFX_VolBarClose() = 0;
    virtual void ArchiveSchliessen() = 0;
    virtual void BibliothekSpeichern(const std::string& pfad) = 0;
};

// Self-installation of the components and the module libraries' registration.
class InstallationServices {
  public:
    virtual ~InstallationServices() = default;
    virtual void KomponentenInstallieren(const std::string& pass) = 0;
    virtual void DllRegisterServer(const std::string& moduleHandle) = 0;
};

// The splash sound.
class SoundServices {
  public:
    virtual ~SoundServices() = default;
    virtual void startPlay(const std::string& fileText) = 0;
    virtual void stopAll() = 0;
    // How long the sound of a WAV file lasts, in milliseconds (0 when it cannot be read).
    virtual int64_t lengthMs(const std::string& fileText) = 0;
};

// The program clock.
class ClockServices {
  public:
    virtual ~ClockServices() = default;
    virtual int64_t now();
    virtual void pauses(int64_t ms);
    // Waits up to ms for input, a message, a window timer or a frame that is due.
    virtual void waitForInput(int64_t ms);
    // Grows with everything the window pump does (input, messages, timers, frames).
    virtual uint64_t activity();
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
class TableServices {
  public:
    virtual ~TableServices() = default;
    virtual void create(const Edition& ed) = 0;
    // The change flags MixGeaendert, DrumSpurGeaendert and BibliothekGeaendert.
    virtual bool mixChanged() = 0;
    virtual bool drumTrackChanged() = 0;
    virtual bool libraryChanged() = 0;
    virtual void markMixChanged() = 0;
    virtual void markDrumTrackChanged() = 0;
    virtual void markLibraryChanged() = 0;
    // The song as the mix writer writes it, without its user samples (empty when it cannot be
    // written), and the mix file it belongs to ("" for a song without one).
    virtual std::vector<uint8_t> mixBytes() = 0;
    virtual std::string mixFile() = 0;
    // Rendered-wave temp path of pad 1..16 ("" when none).
    virtual std::string padTempPath(int pad) = 0;
    virtual void setTempFolder(const std::string& ordner) = 0;
    virtual void mixStart(int32_t tempo, int32_t lastTrack) = 0;
};

}  // namespace yx::ui
