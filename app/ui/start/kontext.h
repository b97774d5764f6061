// Everything the start-up, the main loop and the shut-down share: the edition, the layout,
// the paths, the flags, the parameter stores and the seams. The composition root owns one
// context; tests build their own with fakes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/playback/parameter_store.h"
#include "app/playback/playback_services.h"
#include "app/song/services/song_services.h"
#include "app/ui/edition/edition.h"
#include "app/ui/edition/layout.h"
#include "app/ui/start/naehte.h"

namespace yx::ui {

struct StartKontext {
    StartKontext();
    ~StartKontext();
    StartKontext(const StartKontext&) = delete;
    StartKontext& operator=(const StartKontext&) = delete;

    // Sends every seam's no-op calls to one recorder (tests).
    void aufzeichnen(playback::CallLog* a);

    // ---- what the command line and the build decide ----
    std::string AnwendungsTitel = "Rilo Yaxo3";
    std::string Kommandozeile;
    int64_t BeendenNachMs = 0;   // smoke runs: close after this many ms (0 = never)
    std::string InstanzName;     // single-instance lock name, derived from the root

    // ---- edition, screen and layout ----
    Edition ed;
    BildschirmDaten screenRef;
    Layout layout;

    // ---- paths ----
    std::string ProgrammPfad, InstallWurzel, YaxoOrdner, MixOrdner, WindowsOrdner;
    std::string TempOrdner, BibliothekWurzel, DatenOrdner;
    std::vector<std::string> Arbeitsordner;   // the work folders created by FLoad1
    std::array<std::string, 6> TempNamen;     // "_s_mall" numbers 1, 2, 3, 5, 4, 6
    std::string AufnahmeTemp, SpielerTemp, DritteTemp, WerkdateiNeu, WerkdateiAlt;

    // ---- flags ----
    bool SplashAktiv = false;
    bool EndeAngefordert = false;
    bool ErsteAktivierung = false;
    bool AudioBereit = false;
    bool Herunterfahren = false;
    bool FrageLaeuft = false;
    bool LogAn = false;
    bool WarnungAufgeschoben = false;
    int16_t SchlussZustand = 0;
    int16_t SchleifenZaehler = 0;
    int32_t LetzterRecStatus = 0;
    int32_t EngineStatus = 0;
    int32_t MasterLautstaerke = 0;
    int64_t SchleifenStart = 0;
    std::array<std::string, 16> Schrittnamen;  // labels of the swing/step display
    std::optional<int> endTick;                   // set when the process is to end with this code

    playback::ParameterStores speicher;
    playback::PlaybackState playbackState;

    // ---- seams ----
    std::unique_ptr<EngineDienste> engine;
    std::unique_ptr<FensterDienste> mainWindow;
    std::unique_ptr<SeitenDienste> seiten;
    std::unique_ptr<BibliotheksDienste> bibliothek;
    std::unique_ptr<InstallationsDienste> installation;
    std::unique_ptr<TonDienste> soundSvc;
    std::unique_ptr<UhrDienste> clockSvc;
    std::unique_ptr<InstanzDienste> instanz;
    std::unique_ptr<TabellenDienste> tabellen;
    std::unique_ptr<playback::PlaybackServices> wiedergabeDienste;
    std::unique_ptr<song::Services> svc;
};

// ---- start-up ----
// The start procedure: returns the exit code instead of ending the process.
int Main(StartKontext& k);
void FLoad1(StartKontext& k);
void FLoad2(StartKontext& k);
void Laden(StartKontext& k);
bool SplashAbfrage(StartKontext& k);
void ZeigeWindow(StartKontext& k);
void WindowsPfad(StartKontext& k);
// Writes the parameter-store defaults (start-up step 3).
void SpeicherVorgaben(StartKontext& k);
// Picture defaults and the special edition's styles.
void BildVorgaben(StartKontext& k);
// Work folders of the edition under the install root (names only).
std::vector<std::string> ArbeitsordnerNamen(const Edition& ed);
// Derives the install root, Yaxo and mix folders from ProgrammPfad.
void PfadeSetzen(StartKontext& k);
// A last character "d" or "D" asks to skip the splash.
bool SplashUeberspringen(const std::string& kommandozeile);

// ---- first activation ----
void FindDrive(StartKontext& k);
// The archive paths for opening the sample archives: the found library's main archive
// (empty when the library lies in the program's own Yaxo folder, compared without regard
// to case) and the local one under YaxoOrdner.
struct ArchivPfade {
    std::string entfernt, lokal;
};
ArchivPfade ArchivPfadeVon(const StartKontext& k);
void FActivate(StartKontext& k);
void AudioStart(StartKontext& k);
void AudioInit(StartKontext& k);

// ---- main loop and shut-down ----
void Schleife(StartKontext& k);
void SchleifenDurchlauf(StartKontext& k);
void ProgrammEnde(StartKontext& k);
void Schluss(StartKontext& k);
void KillTemps(StartKontext& k);
void EndeMeldung(StartKontext& k, int knopf);
// The main window's unload handler (the close path).
void EntladenHandler(StartKontext& k);

}  // namespace yx::ui
