/*
 * Builds the playback services over a player that is created late, on the first nachAInit that has
 * a port factory, and until then leaves every service to the base WiedergabeDienste behaviour.
 * Creation takes the song context from the song tables and the engine and output-stage ports from
 * the factory, then wires the player to its neighbours: a silent visualiser and effect studio, a
 * song side that forwards file lengths and placements to the song model, and a window side that
 * routes message boxes, pointer, sleeps and the log through the start context. Neighbour routines
 * that have no binding only call ersteNutzungMelden. The free functions reach the binding through
 * dynamic_cast, so for any other WiedergabeDienste they do nothing or return null.
 */
#include "app/main/wiedergabe_bindung.h"

#include <string>

#include "app/main/song_tabellen.h"
#include "app/playback/abspieler.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "platform/sys/log.h"

#ifdef YX_MIT_PLAYBACK
#include "app/playback/ports_real.h"
#endif

namespace yx::app {
namespace {

using playback::ersteNutzungMelden;

// Neighbours that are not part of the program yet: silent, inactive.
class OhneVisualiser : public playback::VisualiserPort {
  public:
    bool aktiv() override { return false; }
    void SetSongInfo(const std::string&) override { ersteNutzungMelden("visualiser", "SetSongInfo"); }
    void SetPlayTime(int32_t) override {}
};

class OhneEffektStudio : public playback::EffektStudioPort {
  public:
    void PlaybackStop() override { ersteNutzungMelden("effect studio", "PlaybackStop"); }
};

// The song side: the song model where it has the routine, the arranger view as a fixed
// view at bar 0 until the arranger is bound.
class SongSeite : public playback::SongPort {
  public:
    // It holds a reference to the binding's unique_ptr rather than the player, because it is made
    // before ab_ is assigned; reading through the reference sees the player once anlegen has set
    // it.
    SongSeite(song::SongContext& ctx, const std::unique_ptr<playback::Abspieler>& ab) : ctx_(ctx), ab_(ab) {}

    // The playback half first; the song side's own steps (export end, display) follow once
    // the export is bound.
    void StopUndExport(std::string_view) override {
        // ab_ is still empty only during construction, so a call then only reports.
        if (ab_) ab_->stopUndExportKern();
        ersteNutzungMelden("song", "StopUndExport");
    }
    int32_t DateiLaenge(const std::string& path) override { return song::DateiLaenge(path); }
    int32_t SampleImportieren(const std::string&, const std::string&, const std::string&, int16_t) override {
        ersteNutzungMelden("song", "SampleImportieren");
        return 0;
    }
    int32_t PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) override {
        return ctx_.PlatzierungEinfuegen(track, tick, sample);
    }
    void SampleListeNeu() override { ersteNutzungMelden("song", "SampleListeNeu"); }
    // A fixed arranger view: left bar 0, 22 visible bars, no track offset.
    int32_t linkerTakt() override { return 0; }
    int32_t sichtbareTakte() override { return 22; }
    int32_t spurVersatz() override { return 0; }
    void linkerTaktSetzen(int32_t) override { ersteNutzungMelden("arranger", "linkerTaktSetzen"); }
    void arrangerNeu() override { ersteNutzungMelden("arranger", "arrangerNeu"); }
    void rotTaktGezeigt(int32_t, int32_t) override { ersteNutzungMelden("arranger", "rotTaktGezeigt"); }

  private:
    song::SongContext& ctx_;
    const std::unique_ptr<playback::Abspieler>& ab_;
};

// The main window: message boxes, pointer, sleeps and the program log through the start
// seams; the element table and the neighbouring routines are not bound yet.
class Oberflaeche : public playback::OberflaechePort {
  public:
    explicit Oberflaeche(ui::StartKontext& k) : k_(k) {}

    int16_t elementZustand(int32_t) override {
        ersteNutzungMelden("elements", "elementZustand");
        return 0;
    }
    void elementSetzen(int32_t, int16_t) override { ersteNutzungMelden("elements", "elementSetzen"); }
    bool seiteAktiv(int32_t) override { return false; }
    void Textanzeige(std::string_view feld, std::string_view) override {
        ersteNutzungMelden("elements", "Textanzeige " + std::string(feld));
    }
    void ZeigeVU(int32_t, double) override { ersteNutzungMelden("elements", "ZeigeVU"); }
    int32_t MeldungsBox(int textPrompt, int buttons, int textTitel) override {
        // The prompt and title text slot numbers are turned into texts by the page engine first;
        // the box's answer is returned as it is.
        return k_.seiten->MeldungsBox(k_.seiten->textSlot(textPrompt), buttons, k_.seiten->textSlot(textTitel));
    }
    // Off means an invisible pointer, not the normal one.
    void sanduhr(bool an) override { k_.fenster->zeiger(an ? ui::Zeiger::Sanduhr : ui::Zeiger::Unsichtbar); }
    void schlafen(int32_t ms) override { k_.uhr->schlafen(ms); }
    void log(std::string_view zeile) override {
        // Lines are dropped unless LogAn is set.
        if (k_.LogAn) k_.dienste->LogSchreiben(zeile);
    }
    void routine(std::string_view name) override { ersteNutzungMelden("playback", name); }

  private:
    ui::StartKontext& k_;
};

class WiedergabeBindung : public playback::WiedergabeDienste {
  public:
    WiedergabeBindung(ui::StartKontext& k, PortFabrik ports) : k_(k), fabrik_(std::move(ports)), ui_(k) {}

    ~WiedergabeBindung() override {
        // The song context keeps the engineGestoppt callback, which captures this; it is set only
        // together with ab_, so it is cleared exactly when it was set and the context never calls
        // into a destroyed binding.
        if (ab_) ctx_->Archive.engineGestoppt = nullptr;  // the song context outlives the player
    }

    void nachAInit() {
        // If the song context is still missing, anlegen keeps the factory and a later call tries
        // again; after any other outcome the factory is gone and no second attempt is made. Every
        // call with a player hands the loop table over again.
        if (ab_ == nullptr && fabrik_) anlegen();
        if (ab_) ab_->loopTabelleUebergeben();
    }
    playback::Abspieler* abspieler() const { return ab_.get(); }

    void PlayBufferUpdate() override {
        // Each service goes to the player once it exists, else to the base class's own version.
        if (ab_) ab_->PlayBufferUpdate();
        else WiedergabeDienste::PlayBufferUpdate();
    }
    void PlayUpdate(int startphase) override {
        if (ab_) ab_->PlayUpdate(startphase);
        else WiedergabeDienste::PlayUpdate(startphase);
    }
    void AllStop(std::string_view modus) override {
        if (ab_) ab_->AllStop(modus);
        else WiedergabeDienste::AllStop(modus);
    }
    void PlaybackStop() override {
        if (ab_) ab_->PlaybackStop();
        else WiedergabeDienste::PlaybackStop();
    }

  private:
    void anlegen() {
        ctx_ = songKontext(k_.tabellen.get());
        // No song context yet: the factory is kept for a later nachAInit.
        if (ctx_ == nullptr) return;
        ports_ = fabrik_();
        // The factory is spent here, so a port set missing the engine or the output stage is not
        // retried and the binding stays without a player.
        fabrik_ = nullptr;
        if (!ports_.engine || !ports_.endstufe) return;
        // The song side comes first because the neighbours take it by reference.
        song_ = std::make_unique<SongSeite>(*ctx_, ab_);
        ab_ = std::make_unique<playback::Abspieler>(
            *ctx_, k_.wiedergabe,
            playback::Nachbarn{*ports_.engine, *ports_.endstufe, visualiser_, effektStudio_, *song_, ui_});
        // Archives may be reopened only while the engine plays nothing: no song, no preview.
        ctx_->Archive.engineGestoppt = [this] {
            // Spielt 0 means the transport plays nothing; the two player flags cover the effect
            // preview and the effect player.
            return k_.wiedergabe.Spielt == 0 && !ab_->EffektVorhoeren && !ab_->EffektPlayerLaeuft;
        };
    }

    ui::StartKontext& k_;
    PortFabrik fabrik_;
    // Null until anlegen finds the song context.
    song::SongContext* ctx_ = nullptr;
    WiedergabePorts ports_;
    OhneVisualiser visualiser_;
    OhneEffektStudio effektStudio_;
    Oberflaeche ui_;
    std::unique_ptr<SongSeite> song_;
    std::unique_ptr<playback::Abspieler> ab_;  // last: it goes before the ports it drives
};

}  // namespace

WiedergabePorts echtePorts() {
    WiedergabePorts p;
#ifdef YX_MIT_PLAYBACK
    // Without YX_MIT_PLAYBACK both ports stay empty, so anlegen stops at its port check and no
    // player is ever made.
    p.engine = std::make_unique<playback::Zul32d5Maschine>();
    p.endstufe = std::make_unique<playback::EndstufeControl>(kEndstufeProgId);
#endif
    return p;
}

std::unique_ptr<playback::WiedergabeDienste> wiedergabeBindung(ui::StartKontext& k, PortFabrik ports) {
    return std::make_unique<WiedergabeBindung>(k, std::move(ports));
}

void nachAInit(playback::WiedergabeDienste* w) {
    // Any services object not made by wiedergabeBindung is ignored.
    if (auto* b = dynamic_cast<WiedergabeBindung*>(w)) b->nachAInit();
}

playback::Abspieler* abspieler(playback::WiedergabeDienste* w) {
    auto* b = dynamic_cast<WiedergabeBindung*>(w);
    return b ? b->abspieler() : nullptr;
}

}  // namespace yx::app
