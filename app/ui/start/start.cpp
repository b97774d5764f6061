// The start procedure and the first two loading steps of the main window.
#include <cstdio>

#include "app/ui/start/kontext.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::ui {
namespace {

enum : int { kVkLButton = 0x01, kVkReturn = 0x0D, kVkShift = 0x10, kVkEscape = 0x1B, kVkSpace = 0x20 };

// The end sequence of the start procedure.
int EndeFolge(StartKontext& k) {
    k.mainWindow->entladen();
    k.clockSvc->pauses(40);
    if (k.LogAn) k.svc->LogSchreiben("Programmende Normal");
    k.instanz->freigeben();
    return 0;
}

int Abbruch(StartKontext& k) {
    k.mainWindow->entladen();
    k.instanz->freigeben();
    return *k.endTick;
}

}  // namespace

StartKontext::StartKontext()
    : engine(std::make_unique<EngineDienste>()),
      mainWindow(std::make_unique<FensterDienste>()),
      seiten(std::make_unique<SeitenDienste>()),
      bibliothek(std::make_unique<BibliotheksDienste>()),
      installation(std::make_unique<InstallationsDienste>()),
      soundSvc(std::make_unique<TonDienste>()),
      clockSvc(std::make_unique<UhrDienste>()),
      instanz(std::make_unique<InstanzDienste>()),
      tabellen(std::make_unique<TabellenDienste>()),
      wiedergabeDienste(std::make_unique<playback::PlaybackServices>()),
      svc(std::make_unique<song::Services>()) {
    // Any change of the settings store marks the library state for saving at shut-down.
    speicher.Einstellungen.onSet = [this] { tabellen->BibliothekGeaendert() = -1; };
}

StartKontext::~StartKontext() = default;

void StartKontext::aufzeichnen(playback::CallLog* a) {
    for (Seam* n : std::initializer_list<Seam*>{engine.get(), mainWindow.get(), seiten.get(), bibliothek.get(),
                                               installation.get(), soundSvc.get(), tabellen.get(),
                                               wiedergabeDienste.get()})
        n->setRecording(a);
}

bool SplashUeberspringen(const std::string& kommandozeile) {
    return !kommandozeile.empty() && (kommandozeile.back() == 'd' || kommandozeile.back() == 'D');
}

void SpeicherVorgaben(StartKontext& k) {
    auto& s = k.speicher;
    s.SetEinstellung("FXU", "1");
    s.SetEinstellung("DRUMU", "1");
    s.SetMixParameter("BOOU", "1");
    for (int i = 0; i <= 9; ++i) {
        const std::string n = std::to_string(i);
        s.SetEinstellung("FXU1_" + n, "50");
        s.SetEinstellung("FXU2_" + n, "50");
        s.SetEinstellung("DRUMU1_" + n, "50");
        s.SetEinstellung("DRUMU2_" + n, "50");
        s.SetMixParameter("BOOU1_" + n, "50");
        s.SetMixParameter("BOOU2_" + n, "50");
    }
}

void BildVorgaben(StartKontext& k) {
    if (k.ed.Special) {
        static const char* const kStile[] = {"mix\\Dance.mix", "mix\\HipHop.mix", "mix\\Techno.mix",
                                             "mix\\House.mix", "mix\\Drum'N'Bass.mix"};
        for (int i = 0; i < 5; ++i)
            k.speicher.NeueEinstellung("MixStyle" + std::to_string(i + 1), k.InstallWurzel + kStile[i]);
        k.speicher.NeuerMixParameter("Style", "1");
        return;
    }
    std::vector<const char*> bilder;
    switch (k.ed.Art) {
        case EditionArt::Kolbo:
            bilder = {"graffiti", "star", "bass", "funkmaster", "Yaxo", "turntables", "kolbo", "homie"};
            break;
        case EditionArt::Rilo4:
            bilder = {"icon", "graf", "robo", "pumpmaster", "Yaxo", "planet", "rilo4", "twis"};
            break;
        case EditionArt::Vimsa:
            bilder = {"vimsa", "hai", "matrix", "palme", "Yaxo", "sonne", "trance", "wheel"};
            break;
        default:
            bilder = {"gold", "dancefloor", "orbit", "sunflower", "Yaxo"};
            break;
    }
    for (size_t i = 0; i < bilder.size(); ++i)
        k.speicher.SetEinstellung("Bild" + std::to_string(i + 1),
                                  k.ProgrammPfad + "animator\\" + bilder[i] + ".bmp");
}

std::vector<std::string> ArbeitsordnerNamen(const Edition& ed) {
    std::vector<std::string> o = {"EFFECSAV", "TIMESAV", "RECSAV", "MIXWAVES"};
    if (!ed.Special) {
        o.push_back("WEBWAVES");
        o.push_back("ANIMATOR");
    }
    if (ed.Vimsa || ed.Rilo4) o.push_back("HYPER");
    if (ed.Kolbo) o.push_back("SCRATCH");
    if (ed.Rilo4) {
        o.push_back("VOCODERSAV");
        o.push_back("VOICESAV");
    }
    return o;
}

void PfadeSetzen(StartKontext& k) {
    // The program lies in "Yaxo\Yaxo\" below the install root.
    const std::string& p = k.ProgrammPfad;
    k.InstallWurzel = p.size() >= 10 ? p.substr(0, p.size() - 10) : p;
    k.YaxoOrdner = k.InstallWurzel + "Yaxo\\";
    k.MixOrdner = k.InstallWurzel + "mix";
}

void WindowsPfad(StartKontext& k) {
    std::string w = sys::windowsFolder();
    k.WindowsOrdner = w.empty() ? std::string("c:\\windows\\") : kit::ucase(sys::withTrailingBackslash(w));
}

void ZeigeWindow(StartKontext& k) {
    k.mainWindow->zeigen();
}

bool SplashAbfrage(StartKontext& k) {
    FensterDienste& f = *k.mainWindow;
    if (f.tasteAsync(kVkLButton) != 0 || f.tasteAsync(kVkReturn) != 0 || f.tasteAsync(kVkSpace) != 0) {
        k.soundSvc->stoppen();
        f.zeiger(Zeiger::Sanduhr);
        k.SplashAktiv = false;
    }
    if (f.tasteAsync(kVkEscape) == 0) return false;
    k.SplashAktiv = false;
    k.soundSvc->stoppen();
    f.zeiger(Zeiger::Normal);
    const int reply = k.seiten->MeldungsBox(k.seiten->textSlot(61), 260, k.seiten->textSlot(2));
    if (reply == 6) {
        f.zeiger(Zeiger::Sanduhr);
        f.persistent(false);
        f.schwarzSichtbar();
        return true;
    }
    f.zeiger(Zeiger::Unsichtbar);
    return false;
}

void FLoad1(StartKontext& k) {
    if (k.ProgrammPfad.empty()) k.ProgrammPfad = sys::programFolder();
    k.ProgrammPfad = sys::withTrailingBackslash(k.ProgrammPfad);
    if (!k.ProgrammPfad.empty()) k.ProgrammPfad[0] = kit::upperChar(k.ProgrammPfad[0]);
    k.seiten->setTextSlot(2, "Yaxo");
    PfadeSetzen(k);

    auto& p = k.svc->platformSvc();
    if (p.fileThere(k.ProgrammPfad + "r2inf")) k.seiten->r2infLesen(k.ProgrammPfad + "r2inf", false);
    k.seiten->texteLesen(k.ProgrammPfad + k.ed.TextDatei, 1);

    // One instance per root: a later start asks the first to come forward and ends.
    if (!k.InstanzName.empty() && k.instanz->sperren(k.InstanzName) == Instanz::LaeuftSchon) {
        k.instanz->nachVorneBitten(k.InstanzName);
        k.endTick = 0;
        return;
    }

    k.screenRef = k.mainWindow->bildschirm();
    k.layout = LayoutWaehlen(k.screenRef, k.ProgrammPfad,
                             [&](std::string_view name) { return p.folderThere(k.ProgrammPfad + std::string(name)); });
    BildVorgaben(k);
    k.seiten->downloadFensterLaden();
    k.Arbeitsordner.clear();
    for (const std::string& name : ArbeitsordnerNamen(k.ed)) {
        k.Arbeitsordner.push_back(k.InstallWurzel + name + "\\");
        p.makeFolder(k.Arbeitsordner.back());
    }
}

void FLoad2(StartKontext& k) {
    k.mainWindow->persistent(false);
    k.seiten->GFX_SetActiveWindow(k.mainWindow->handle());
    k.mainWindow->persistent(false);
    Laden(k);
}

void Laden(StartKontext& k) {
    static const int16_t kTempNummern[6] = {1, 2, 3, 5, 4, 6};
    for (size_t i = 0; i < 6; ++i) k.TempNamen[i] = k.svc->TempDateiName(kTempNummern[i]);
    static const char* const kSchritte[16] = {
        "   1/16 (1/4)", "   2/16        ", "   3/16 (2/8)", "   4/16        ", "   5/16 (2/4)", "   6/16        ",
        "   7/16 (4/8)", "   8/16        ", "   9/16 (3/4)", " 10/16        ", " 11/16 (6/8)", " 12/16        ",
        " 13/16 (4/4)", " 14/16        ", " 15/16 (8/8)", " 16/16        "};
    for (size_t i = 0; i < 16; ++i) k.Schrittnamen[i] = kSchritte[i];

    auto& p = k.svc->platformSvc();
    k.TempOrdner = sys::withTrailingBackslash(p.tempFolderOf());
    k.tabellen->tempOrdnerSetzen(k.TempOrdner);
    k.seiten->elementStarts(k.ed.Rilo3);

    k.svc->ZusatzDllsPruefen();
    k.tabellen->mixStart(k.ed.BasisTempo, k.ed.LetzteSpur);
    k.playbackState.ScratchLevel1 = 1000;
    k.playbackState.ScratchLevel2 = 1000;
    k.playbackState.ScratchPosition = 6300;
    k.ErsteAktivierung = true;

    k.seiten->CursorLaden();
    k.mainWindow->zeiger(Zeiger::Sanduhr);
    k.seiten->seitenDateienLesen();
    if (k.ed.Special) k.seiten->specialBilderLaden();
    if (p.fileThere(k.ProgrammPfad + "r2inf")) k.seiten->r2infLesen(k.ProgrammPfad + "r2inf", true);
    k.seiten->texteLesen(k.ProgrammPfad + k.ed.TextDatei, 2);

    FindDrive(k);
    if (k.endTick) return;

    if (p.fileThere(k.ProgrammPfad + sys::kDebugLogMarker)) {
        k.LogAn = true;
        sys::setDebugLog(true);
        k.svc->LogSchreiben("Programmstart");
    }
    if (!k.ed.Rilo3 && p.fileThere(k.ProgrammPfad + "yxdebug")) k.seiten->debugFenster();

    k.seiten->koordinatenLesen();
    k.seiten->layoutKonstanten();
    for (int32_t trk = 0; trk <= k.ed.LetzteSpur; ++trk) k.engine->AMitte(trk, 128);
    k.mainWindow->titel(k.seiten->textSlot(2));
    k.mainWindow->tooltipAusserhalb();
    k.seiten->hilfeTextAnhaengen(9, k.ed.VersionsZusatz);
}

int Main(StartKontext& k) {
    FensterDienste& f = *k.mainWindow;
    // 1-3: edition, tables, store defaults.
    k.ed = EditionWaehlen(k.AnwendungsTitel);
    k.tabellen->anlegen(k.ed);
    SpeicherVorgaben(k);

    // 4: presses made before the start do not count.
    k.SplashAktiv = true;
    for (int vk : {kVkLButton, kVkReturn, kVkSpace, kVkEscape}) f.tasteAsync(vk);
    WindowsPfad(k);
    k.svc->SystemPfadHolen();

    // 5: the Rilo4 edition registers its module libraries itself.
    if (k.ed.Rilo4)
        for (const char* modul : {"Yaxo_m01", "Yaxo_m02", "Yaxo_m03"}) k.installation->DllRegisterServer(modul);

    // 6-7: the main window, with the installation passes around it.
    k.clockSvc->pauses(1);
    f.laden();
    k.installation->KomponentenInstallieren("register");
    k.clockSvc->pauses(200);
    if (!f.laden()) {
        k.installation->KomponentenInstallieren("unregister");
        k.installation->KomponentenInstallieren("register");
        if (!f.laden()) {
            // Nothing can be shown without the window: say why and stop here.
            const char* grund = "r_yaxo3d: the main window cannot be opened";
            std::fprintf(stderr, "%s\n", grund);
            sys::debugLog(grund);
            k.instanz->freigeben();
            return 1;
        }
    }
    if (k.BeendenNachMs > 0) f.schliessenNach(k.BeendenNachMs);

    // 8: paths, texts, single instance, layout.
    FLoad1(k);
    if (k.endTick) return Abbruch(k);

    // 9-13: with or without the splash.
    if (SplashAbfrage(k)) return EndeFolge(k);
    if (SplashUeberspringen(k.Kommandozeile) || f.tasteAsync(kVkShift) < 0) {
        f.persistent(true);
        f.schwarzSichtbar();
        FLoad2(k);
        if (k.endTick) return Abbruch(k);
        if (SplashAbfrage(k)) return EndeFolge(k);
    } else {
        // The desktop cannot be darkened here: the window is darkened and drawn instead.
        f.maximiert();
        if (SplashAbfrage(k)) return EndeFolge(k);
        const std::string& g = k.layout.GrafikPfad;
        f.splashZeichnen(g + "yaxo35" + k.layout.LayoutBuchstabe, g + "yaxo34" + k.layout.LayoutBuchstabe);
        if (k.SplashAktiv) k.soundSvc->startPlay(k.ProgrammPfad + "logo.wav");
        f.persistent(true);
        if (SplashAbfrage(k)) return EndeFolge(k);
        f.schwarzSichtbar();
        ZeigeWindow(k);
        f.persistent(false);
        if (SplashAbfrage(k)) return EndeFolge(k);
        FLoad2(k);
        if (k.endTick) return Abbruch(k);
        if (SplashAbfrage(k)) return EndeFolge(k);
        ZeigeWindow(k);
    }
    FActivate(k);
    if (k.endTick) return Abbruch(k);
    Schleife(k);
    return EndeFolge(k);
}

}  // namespace yx::ui
