// What the start-up, the main loop and the shut-down share, split by owner: the
// configuration the start-up fixes (command line, edition, screen and layout, paths), the
// small state records of the activation, the loop and the start-up, the parameter stores,
// the features and the seams. The composition root owns one context; tests build their own
// with fakes. Routines that need only part of it take that part.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/connection.h"
#include "app/core/edition.h"
#include "app/core/feature.h"
#include "app/core/layout.h"
#include "app/playback/parameter_store.h"
#include "app/playback/playback_services.h"
#include "app/playback/tools.h"
#include "app/song/services/song_services.h"
#include "app/ui/start/seams.h"
#include "app/ui/start/song_recovery.h"
#include "platform/kit/observers.h"

namespace yx::ui {

// Chosen by the command line, the build and the start-up, then only read.
struct StartConfig {
    // ---- what the command line and the build decide ----
    std::string ApplicationTitle = "Rilo Yaxo3";
    std::string Kommandozeile;
    int64_t QuitAfterMs = 0;   // smoke runs: close after this many ms (0 = never)
    std::string InstanceName;  // single-instance lock name, derived from the root

    // ---- edition, screen and layout ----
    Edition ed;
    ScreenData screenRef;
    Layout layout;

    // ---- paths ----
    std::string ProgrammPfad, InstallWurzel, YaxoOrdner, MixOrdner, WindowsOrdner;
    std::string TempOrdner, BibliothekWurzel, DatenOrdner;
    std::vector<std::string> WorkFolder;   // the work folders created by FLoad1
    std::array<std::string, 6> TempNames;  // "_s_mall" numbers 1, 2, 3, 5, 4, 6
};

// Written by the audio activation (AudioInit) and the shut-down.
struct AudioState {
    bool AudioBereit = false;
    int32_t EngineStatus = 0;
    int32_t LetzterRecStatus = 0;
    int32_t MasterVolume = 0;
    // The engine's temporary files (AGetString 0..2) and the work files derived from them.
    std::string AufnahmeTemp, SpielerTemp, DritteTemp, WerkdateiNeu, WerkdateiAlt;
    // The click and spoken-word previews' files (engine temp names 21 and 22, read after AInit).
    std::string clickPreviewTemp, spokenPreviewTemp;
    // The copy in the library's wave form of the file the import dialog's last listen played
    // (empty when it played the file itself).
    std::string importListenCopy;
    // The drawing library's handles: the cross-fade buffer, the sample drawing context and
    // the three texture sets.
    int32_t BlendPuffer = 0;
    int32_t sampleTileDc = 0;
    std::array<int32_t, 3> textureSetHandles{};
};

// SchlussZustand: Schluss sets Begun; the input routing turns it into InputSeen at the next
// press or key.
enum class ShutDownState { Running, Begun, InputSeen };

// Written by the main loop, the quit question and the shut-down.
struct LoopState {
    bool EndeAngefordert = false;
    bool Herunterfahren = false;
    bool FrageLaeuft = false;
    bool WarningDeferred = false;
    ShutDownState SchlussZustand = ShutDownState::Running;
    int16_t SchleifenZaehler = 0;
    int64_t LoopStart = 0;
};

// When the main loop may wait for input instead of ticking: the pump has stood still (no
// input, message, timer or frame) since stillSince.
struct RestWatch {
    uint64_t activitySeen = 0;
    int64_t stillSince = -1;
};

// Written by the start sequence.
struct StartupState {
    bool SplashAktiv = false;
    bool ErsteAktivierung = false;
    bool loggingOn = false;
    // The start-up has finished with the start mix loaded; rollover and keys work from then on.
    bool StartFertig = false;
    // The start page's one-time steps have run.
    bool startPageShown = false;
    // The start has answered its offer of a song an earlier run kept (or had none to offer).
    bool keptSongAnswered = false;
    // The online update is offered on this start (read by the download window's timer).
    bool UpdateAnbieten = false;
    // The drawing library's three level bars.
    std::array<int32_t, 3> VolBars{};
    std::array<std::string, 16> StepNames;  // labels of the swing/step display
    std::optional<int> exitCode;            // set when the process is to end with this code
};

struct StartContext {
    StartContext();
    ~StartContext();
    StartContext(const StartContext&) = delete;
    StartContext& operator=(const StartContext&) = delete;

    // The seats the composition has left empty and the slots it has left unplugged; the start
    // procedure runs only when none is missing.
    std::vector<std::string> missingServices() const;

    StartConfig config;
    AudioState audio;
    LoopState loop;
    RestWatch rest;
    StartupState startup;

    playback::ParameterStores parameterStores;
    playback::PlaybackState playbackState;

    // ---- features: the loop, the input routing and the shut-down iterate them ----
    core::FeatureRegistry features;
    playback::ToolSet tools{features, [this]() -> playback::PlaybackServices& { return *playbackServices; }};

    // ---- services: the program's composition (app/main) makes its parts with this context
    // and seats each one once it is made; the start procedure runs only when every seat is
    // taken (missingServices), and a service reached through an empty seat stops the program
    // with its name ----
    core::Seat<EngineServices> engine{"engine"};
    core::Seat<WindowServices> mainWindow{"main window"};
    core::Seat<PageServices> pages{"pages"};
    core::Seat<CommandServices> commandSvc{"commands"};
    core::Seat<TextServices> texts{"texts"};
    core::Seat<LibraryServices> librarySvc{"library"};
    core::Seat<InstallationServices> installation{"installation"};
    core::Seat<SoundServices> soundSvc{"sound"};
    core::Seat<TableServices> tableSet{"tables"};
    core::Seat<playback::PlaybackServices> playbackServices{"playback"};
    // The context's own clock, instance lock and song services (tests may put theirs in place).
    std::unique_ptr<ClockServices> clockSvc;
    std::unique_ptr<InstanceServices> instanceSvc;
    std::unique_ptr<song::Services> svc;

    // The song kept for the next start while the program runs, over the seams above.
    std::unique_ptr<RecoverySource> recoverySource;
    std::unique_ptr<SongRecovery> recovery;

    // Observers of each main-loop pass, after the tick (the program harness's; the program's
    // own run has none).
    kit::Observers<StartContext&> onLoopPass;

    // The slots the composition's parts must have plugged before the start runs (each part
    // lists its own when it is made); missingServices() names the empty ones.
    core::RequiredPlugs requiredPlugs;
};

// ---- start-up ----
// The start procedure: returns the exit code instead of ending the process.
int Main(StartContext& k);
void FLoad1(StartContext& k);
void FLoad2(StartContext& k);
void Laden(StartContext& k);
bool SplashAbfrage(StartContext& k);
void ZeigeWindow(StartContext& k);
void WindowsPfad(StartContext& k);
// Writes the parameter-store defaults (start-up step 3).
void StoreDefaults(StartContext& k);
// Picture defaults and the special edition's styles.
void PictureDefaults(StartContext& k);
// Work folders of the edition under the install root (names only).
std::vector<std::string> WorkFolderNames(const Edition& ed);
// Derives the install root, Yaxo and mix folders from ProgrammPfad.
void SetPaths(StartContext& k);
// A last character "d" or "D" asks to skip the splash.
bool SkipSplash(const std::string& kommandozeile);

// ---- first activation ----
void FindDrive(StartContext& k);
// The archive paths for opening the sample archives: the found library's main archive
// (empty when the library lies in the program's own Yaxo folder, compared without regard
// to case) and the local one under YaxoOrdner.
struct ArchivePaths {
    std::string removed, localTime;
};
ArchivePaths ArchivePathsOf(const StartConfig& config);
void FActivate(StartContext& k);
void AudioStart(StartContext& k);
void AudioInit(StartContext& k);
// The library, the start page and the start mix, in their order.
void StartBibliothek(StartContext& k, const std::string& modus);
void StartSeiteZeigen(StartContext& k);
void StartMixLaden(StartContext& k);
// The song kept when a session ended with unsaved changes: a mix in the data folder ("" while
// the data folder is not known). The start offers it once the window shows: Yes opens it, No
// deletes it.
std::string keptSongPath(const StartConfig& config);
void offerKeptSong(StartContext& k);
// The start counter "sts" counted up; sets UpdateAnbieten by the start's number.
void StartZaehler(StartContext& k);
// Whether the start after `startsBefore` earlier starts offers the update (before the
// edition and slot-table checks).
bool UpdateRule(int64_t startsBefore);
// Registers DialogPreviewCallback with the dialog library for this context.
void CallbackAnmelden(StartContext& k);
// The preview routine stops reaching k (the context goes).
void unregisterCallbacks(StartContext& k);
// The dialog library's preview of a file: buffer holds at most 1000 bytes of an ANSI path,
// zero-terminated or not.
void DialogPreviewCallback(StartContext& k, const char* buffer);

// ---- main loop and shut-down ----
void Loop(StartContext& k);
// What one tick uses: its seams, the features and the state records it reads and writes.
struct TickServices {
    EngineServices& engine;
    playback::PlaybackServices& playback;
    PageServices& pages;
    TextServices& texts;
    TableServices& tables;
    ClockServices& clock;
    core::FeatureRegistry& features;
    playback::PlaybackState& state;
    AudioState& audio;
    const LoopState& loop;
    RestWatch& rest;
};
TickServices tickServices(StartContext& k);
void SchleifenDurchlauf(const TickServices& s);
void SchleifenDurchlauf(StartContext& k);
void ProgrammEnde(StartContext& k);
void Schluss(StartContext& k);
// At a session end, a song with unsaved changes is written to its kept file (an atomic
// replace) before the shut-down; playing and recording are stopped first, so a take in
// progress is part of it.
void keepUnsavedSong(StartContext& k);
// Deletes the temporary files: the numbered ones, the engine's, the pads' rendered waves
// inside the temporary folders and the undo file.
void KillTemps(const StartConfig& config, const AudioState& audio, song::Services& files,
               TableServices& tables);
// The song's undo copy in the temporary folder. It lives for one run: the shut-down deletes
// it, and so does the start, after a run that ended without its shut-down.
inline constexpr std::string_view kUndoFileName = "R3JUNDO.TMP";
void removeUndoCopy(const StartConfig& config, song::ServicePlatform& files);
void EndeMeldung(StartContext& k, int button);
// The main window's unload handler (the close path).
void UnloadHandler(StartContext& k);
// The mouse's routing: the active features in their input order; true when one took it. (Keys
// reach the features through the keyboard routing.)
bool MouseDown(StartContext& k, const core::MouseEvent& e);

}  // namespace yx::ui
