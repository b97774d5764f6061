// The seams of the start-up, the main loop and the shut-down. Each later subsystem fills
// one of them; the defaults here are logged no-ops (see app/playback/naht.h), except where
// the platform layer already offers the real thing (window, sound, clock, instance lock).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/playback/naht.h"
#include "app/ui/edition/edition.h"
#include "app/ui/edition/layout.h"

namespace yx::ui {

using playback::Naht;

// The engine exports the start-up, the tick and the shut-down call.
class EngineDienste : public Naht {
  public:
    EngineDienste() : Naht("engine") {}
    virtual int32_t ATyp(int32_t code) { aufruf("ATyp", std::to_string(code)); return 0; }
    virtual int32_t ADevice(int32_t) { aufruf("ADevice"); return 0; }
    virtual int32_t AInit(int32_t fenster) { aufruf("AInit"); return 0; }
    virtual std::string AGetString(int32_t welcher) { aufruf("AGetString", std::to_string(welcher)); return {}; }
    virtual int32_t ASelectMic() { aufruf("ASelectMic"); return 0; }
    virtual int32_t ASetPfad(const std::string& ordner) { aufruf("ASetPfad", ordner); return 0; }
    virtual int32_t AStop() { aufruf("AStop"); return 0; }
    virtual int32_t ADSoff() { aufruf("ADSoff"); return 0; }
    virtual int32_t AMitte(int32_t spur, int32_t pan) { aufruf("AMitte", std::to_string(spur) + "," + std::to_string(pan)); return 0; }
    virtual int32_t RWaveParam(int32_t id, int32_t wert) { aufruf("RWaveParam", std::to_string(id) + "," + std::to_string(wert)); return 0; }
    virtual int32_t ASetFader(int32_t, int32_t pegel) { aufruf("ASetFader"); return 0; }
    virtual int32_t ALautGet() { aufruf("ALautGet"); return 32767; }
    virtual int32_t ALautSet(int32_t v) { aufruf("ALautSet", std::to_string(v)); return 0; }
    virtual int32_t AExit() { aufruf("AExit"); return 0; }
    virtual int32_t AEnd() { aufruf("AEnd"); return 0; }
    virtual int32_t DPlayUpdate() { aufruf("DPlayUpdate"); return 0; }
    virtual int32_t ARecTimer() { aufruf("ARecTimer"); return 0; }
};

enum class Zeiger { Normal, Sanduhr, Radierer, Unsichtbar };

// The main window and the screen (the windows layer).
class FensterDienste : public Naht {
  public:
    FensterDienste() : Naht("window") {}
    // Loads the main window (idempotent); true when it has a handle.
    virtual bool laden() { aufruf("FensterLaden"); return true; }
    virtual int32_t handle() { return 1; }
    virtual void entladen() { aufruf("FensterEntladen"); }
    // Processes pending window messages once.
    virtual void nachrichten() { aufruf("Nachrichten"); }
    virtual void tooltipNachOben() {}
    virtual int16_t tasteAsync(int vk) { return 0; }
    virtual void zeiger(Zeiger z) { aufruf("Zeiger", std::to_string(static_cast<int>(z))); }
    virtual int systemMeldung(const std::string& text, const std::string& titel, uint32_t typ) {
        aufruf("SystemMeldung", text);
        return 2;  // Cancel
    }
    virtual BildschirmDaten bildschirm() { return {}; }
    virtual void persistent(bool an) { aufruf("Persistent", an ? "an" : "aus"); }
    virtual void schwarzSichtbar() { aufruf("SchwarzSichtbar"); }
    virtual void maximiert() { aufruf("Maximiert"); }
    // ZeigeWindow: activate, foreground, topmost, update.
    virtual void zeigen() { aufruf("ZeigeWindow"); }
    virtual void titel(const std::string& text) { aufruf("Titel", text); }
    // The splash: darken the window and draw mask and picture centred (AND, then OR).
    virtual void splashZeichnen(const std::string& maske, const std::string& bild) { aufruf("SplashZeichnen"); }
    virtual void tooltipAusserhalb() {}
    // Brings the window forward when another start asked for it.
    virtual void nachVorne() { aufruf("NachVorne"); }
    // Runs the close path after ms on the program clock (smoke runs); 0 = never.
    virtual void schliessenNach(int64_t ms) {}
};

// Language texts, page files, element table, message boxes and drawing of the page engine.
class SeitenDienste : public Naht {
  public:
    SeitenDienste() : Naht("pages") {}
    virtual void r2infLesen(const std::string& pfad, bool vorhandeneBehalten) { aufruf("r2infLesen"); }
    virtual void texteLesen(const std::string& pfad, int durchgang) { aufruf("TexteLesen", std::to_string(durchgang)); }
    virtual std::string textSlot(int slot);
    virtual void setTextSlot(int slot, const std::string& text);
    virtual std::string text(const std::string& key) { return {}; }
    // The program's message box; returns the answer (6 Yes, 7 No, 1 OK).
    virtual int MeldungsBox(const std::string& prompt, int knoepfe, const std::string& titel) {
        aufruf("MeldungsBox", prompt);
        return (knoepfe & 0xF) == 4 ? 7 : 1;
    }
    virtual void CursorLaden() { aufruf("CursorLaden"); }
    virtual void seitenDateienLesen() { aufruf("SeitenDateienLesen"); }  // "fonts", "pkonst", "seiten"
    virtual void specialBilderLaden() { aufruf("SpecialBilderLaden"); }
    virtual void debugFenster() { aufruf("DebugFenster"); }
    virtual void koordinatenLesen() { aufruf("KoordinatenLesen"); }
    virtual void layoutKonstanten() { aufruf("LayoutKonstanten"); }
    virtual void elementStarts(bool rilo3) { aufruf("ElementStarts"); }
    virtual void hilfeTextAnhaengen(int onr, const std::string& zusatz) { aufruf("HilfeTextAnhaengen", zusatz); }
    virtual void Blender() { aufruf("Blender"); }
    virtual void ClearTasten() { aufruf("ClearTasten"); }
    virtual void Plotpassiv(int onr) { aufruf("Plotpassiv", std::to_string(onr)); }
    virtual void setWert(int onr, int wert) { aufruf("Wert", std::to_string(onr) + "=" + std::to_string(wert)); }
    virtual void downloadFensterLaden() { aufruf("Yx_http"); }
    virtual void GFX_SetActiveWindow(int32_t fenster) { aufruf("GFX_SetActiveWindow"); }

  private:
    std::map<int, std::string> slots_;
};

// Sample library, archives, drawing library and the rest of the first activation.
class BibliotheksDienste : public Naht {
  public:
    BibliotheksDienste() : Naht("library") {}
    virtual void StartBibliothek(const std::string& modus) { aufruf("StartBibliothek", modus); }
    virtual void nachAudioInit() { aufruf("NachAudioInit"); }  // callback, drawing contexts, textures
    virtual std::string DatenPfadSetzen() { aufruf("DatenPfadSetzen"); return "c:\\d_yaxo3\\"; }
    virtual void GFX_SampleClose() { aufruf("GFX_SampleClose"); }
    virtual void GFX_VolBarClose() { aufruf("GFX_VolBarClose"); }
    virtual void ArchiveSchliessen() { aufruf("ArchiveSchliessen"); }
    virtual void BibliothekSpeichern(const std::string& pfad) { aufruf("BibliothekSpeichern", pfad); }
    virtual void startFertig() { aufruf("StartSeite"); }
};

// Self-installation of the components and the module libraries' registration.
class InstallationsDienste : public Naht {
  public:
    InstallationsDienste() : Naht("install") {}
    virtual void KomponentenInstallieren(const std::string& durchgang) { aufruf("KomponentenInstallieren", durchgang); }
    virtual void DllRegisterServer(const std::string& modul) { aufruf("DllRegisterServer", modul); }
};

// The splash sound.
class TonDienste : public Naht {
  public:
    TonDienste() : Naht("sound") {}
    virtual void spielen(const std::string& datei) { aufruf("TonSpielen"); }
    virtual void stoppen() { aufruf("TonStopp"); }
};

// The program clock.
class UhrDienste {
  public:
    virtual ~UhrDienste() = default;
    virtual int64_t jetzt();
    virtual void schlafen(int64_t ms);
};

// The single-instance lock keyed by the root, with the "come forward" request.
enum class Instanz { Erste, LaeuftSchon, Fehler };
class InstanzDienste {
  public:
    virtual ~InstanzDienste() = default;
    virtual Instanz sperren(const std::string& name);
    virtual bool nachVorneBitten(const std::string& name);
    virtual bool nachVorneGebeten();
    virtual void freigeben();
};

// The song and library tables (track table, library columns, change flags, pad paths).
class TabellenDienste : public Naht {
  public:
    TabellenDienste() : Naht("tables") {}
    virtual void anlegen(const Edition& ed) { aufruf("TabellenAnlegen"); }
    virtual int16_t& MixGeaendert() { return mix_; }
    virtual int16_t& DrumSpurGeaendert() { return drum_; }
    virtual int16_t& BibliothekGeaendert() { return bib_; }
    // Rendered-wave temp path of pad 1..16 ("" when none).
    virtual std::string padTempPfad(int pad) { return {}; }
    virtual void padTempPfadLoeschen(int pad) {}
    virtual void tempOrdnerSetzen(const std::string& ordner) {}
    virtual void mixStart(int32_t tempo, int32_t letzteSpur) {}

  private:
    int16_t mix_ = 0, drum_ = 0, bib_ = 0;
};

}  // namespace yx::ui
