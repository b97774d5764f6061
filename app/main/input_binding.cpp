#include "app/core/unconnected.h"
#include "app/main/input_binding.h"

#include "app/main/sample_drag_binding.h"

#include "app/core/text_slots.h"
#include "app/main/media_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/windows_binding.h"
#include "app/playback/drums.h"
#include "app/ui/draw/element_drawing.h"
#include "app/ui/input/key_mapper.h"
#include "app/ui/scene/page_scene.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "app/main/playback_binding.h"
#include "app/song/ui/sample_takes.h"
#include "app/song/ui/song_export.h"
#include "app/song/ui/sample_list.h"
#include "app/main/arranger_binding.h"
#include "app/song/ui/arranger_view.h"
#include "app/main/mix_commands_binding.h"
#include "app/song/arranger_editing.h"
#include "app/song/ui/arranger_editing_commands.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_drag.h"

namespace yx::app {
namespace {

using ui::commands::Press;

// The main window, boxes and files through the program's services.
class ProgramWindow : public ui::commands::WindowPort {
  public:
    explicit ProgramWindow(ui::StartContext& k) : k_(k) {}

    void normalPointer() override { k_.mainWindow->ptr(ui::Pointer::Normal); }
    void hourglass() override { k_.mainWindow->ptr(ui::Pointer::Hourglass); }
    void eraserPointer() override { k_.mainWindow->ptr(ui::Pointer::Eraser); }
    void minimise() override {
        if (const int32_t w = k_.mainWindow->handle(); w && gui::isWindow(w)) gui::showWindow(w, gui::SW_MINIMIZE);
    }
    void ZeigeWindow() override { k_.mainWindow->reveal(); }
    void EndeMeldung(int32_t button) override { ui::EndeMeldung(k_, button); }
    void WebSeiteOeffnen(const std::string& address) override {
        if (k_.svc) k_.svc->WebSeiteOeffnen(address);
    }
    int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) override {
        if (!k_.texts) return (core::reportFirstUse("window", "MeldungsBox"), 1);
        return k_.texts->MeldungsBox(k_.texts->textSlot(slot), buttons, k_.texts->textSlot(titleSlot));
    }
    std::string text(std::string_view key) override { return k_.texts ? k_.texts->text(std::string(key)) : ""; }
    void pauseMs(int32_t ms) override { k_.clockSvc->pauses(ms); }
    int64_t nowMs() override { return k_.clockSvc->now(); }
    bool fileExists(const std::string& path) override { return sys::fileExists(path); }
    void deleteFile(const std::string& path) override { (void)sys::deleteFile(path); }
    void showHelp() override {
        if (windows) windows->showHelp();
        else core::reportFirstUse("window", "showHelp");
    }
    void DiskMenueZeigen(int32_t menu, int32_t x, int32_t y) override {
        if (windows) windows->DiskMenueZeigen(menu, x, y);
        else core::reportFirstUse("window", "DiskMenueZeigen");
    }

    WindowsBinding* windows = nullptr;

  private:
    ui::StartContext& k_;

  public:
    // ---- not connected yet ----
    void DLG_CloseExternal() override { core::reportFirstUse("window", "DLG_CloseExternal"); }
};

// The page engine: the page mask, the element looks, page switching and groups.
class PageLooks : public ui::commands::LooksPort {
  public:
    PageLooks(PageBinding& pages, const core::Layout& layout) : pages_(pages), layout_(layout) {}

    int32_t SeitenMaske() override { return pages_.scene().state().SeitenMaske; }
    void Plotaktiv(int32_t onr) override { pages_.drawing().Plotaktiv(onr); }
    void Plotaktiv2(int32_t onr) override { pages_.drawing().Plotaktiv2(onr); }
    void Plotaktiv2Schnell(int32_t onr) override { pages_.drawing().Plotaktiv2Schnell(onr); }
    void PlotaktivSchnell(int32_t onr) override { pages_.drawing().PlotaktivSchnell(onr); }
    void Plotpassiv(int32_t onr) override { pages_.drawing().Plotpassiv(onr); }
    void PlotpassivSchnell(int32_t onr) override { pages_.drawing().PlotpassivSchnell(onr); }
    void WiederherstelleFeld(int32_t onr) override { pages_.drawing().WiederherstelleFeld(onr); }
    void BlendFertig() override { pages_.drawing().BlendFertig(); }
    void SzeneAktivieren(std::string_view name, int32_t modus) override {
        pages_.scene().SzeneAktivieren(name, modus);
    }
    void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) override {
        pages_.scene().AktiviereGruppe(onr, static_cast<int16_t>(wie), modus);
    }
    void SMinus(int32_t bit) override { pages_.scene().SMinus(bit); }
    void InfoBildZeigen() override { pages_.drawing().InfoBildZeigen(); }
    void HilfeTextVerstecken() override { pages_.drawing().HilfeTextVerstecken(); }
    bool tooltipShown() override { return pages_.drawing().tooltipShown(); }
    void drawDepth(int32_t delta) override {
        pages_.drawing().state().ZeichenTiefe = static_cast<int16_t>(pages_.drawing().state().ZeichenTiefe + delta);
    }
    int32_t SchriftX(int32_t font) override {
        const ui::pages::SchriftEintrag* f = pages_.pages().fonts().at(font, layout_.SchriftIndex);
        return f ? f->SchriftX : 0;
    }

  private:
    PageBinding& pages_;
    const core::Layout& layout_;

  public:
    // ---- not connected yet ----
    void RadioGruppeSetzen(int32_t onr, int32_t first, int32_t last) override {
        core::reportFirstUse("looks", "RadioGruppeSetzen");
    }
    void SetzeHintergrund() override { core::reportFirstUse("looks", "SetzeHintergrund"); }
    void Textanzeige(std::string_view field, const std::string& text, int32_t index) override {
        core::reportFirstUse("looks", "Textanzeige");
    }
    void matrixNameNormal() override { core::reportFirstUse("looks", "MatrixNameNormal"); }
    void positionSlider(int32_t onr, int32_t value) override {
        core::reportFirstUse("looks", "ReglerSetzen");
    }
    bool recModus() override { core::reportFirstUse("looks", "recModus"); return false; }
    void refresh() override { core::reportFirstUse("looks", "Refresh"); }
    void setNamenRot(bool on) override { core::reportFirstUse("looks", "NamenRot"); }
    void setRecModus(bool on) override { core::reportFirstUse("looks", "RecModus"); }
};

// The main window's widget object (sliders, the sample edit view, the LED matrix).
class PageWidgets : public ui::commands::WidgetInput {
  public:
    explicit PageWidgets(PageBinding& pages) : pages_(pages) {}

    int16_t MouseDown(int32_t b, int32_t s, int32_t x, int32_t y) override {
        auto* w = pages_.widgetObject();
        return w ? w->MouseDown(b, s, x, y) : (core::reportFirstUse("widgets", "MouseDown"), -1);
    }
    int16_t MouseMove(int32_t b, int32_t s, int32_t x, int32_t y) override {
        auto* w = pages_.widgetObject();
        return w ? w->MouseMove(b, s, x, y) : (core::reportFirstUse("widgets", "MouseMove"), -1);
    }
    int16_t MouseUp(int32_t b, int32_t s, int32_t x, int32_t y) override {
        auto* w = pages_.widgetObject();
        return w ? w->MouseUp(b, s, x, y) : (core::reportFirstUse("widgets", "MouseUp"), -1);
    }
    int32_t ReglerClose(int32_t h) override {
        auto* w = pages_.widgetObject();
        return w ? w->ReglerClose(h) : (core::reportFirstUse("widgets", "ReglerClose"), 0);
    }
    void SEDraw(int32_t mode) override {
        if (auto* w = pages_.widgetObject()) w->SEDraw(mode);
    }
    int16_t SEMouseDown(int32_t b, int32_t s, int32_t x, int32_t y) override {
        auto* w = pages_.widgetObject();
        return w ? w->SEMouseDown(b, s, x, y) : 0;
    }
    int16_t SEMouseMove(int32_t b, int32_t s, int32_t x, int32_t y) override {
        auto* w = pages_.widgetObject();
        return w ? w->SEMouseMove(b, s, x, y) : 0;
    }
    int16_t SEMouseUp(int32_t b, int32_t s, int32_t x, int32_t y) override {
        auto* w = pages_.widgetObject();
        return w ? w->SEMouseUp(b, s, x, y) : 0;
    }
    int32_t SEGetLinks() override { return pages_.widgetObject() ? pages_.widgetObject()->SEGetLinks() : 0; }
    int32_t SEGetRechts() override { return pages_.widgetObject() ? pages_.widgetObject()->SEGetRechts() : 0; }
    int32_t SEGetVolume() override { return pages_.widgetObject() ? pages_.widgetObject()->SEGetVolume() : 0; }
    int16_t MatrixMouseDown(int32_t b, int32_t s, int32_t x, int32_t y) override {
        auto* w = pages_.widgetObject();
        return w ? w->MatrixMouseDown(b, s, x, y) : -1;
    }
    int16_t MatrixMouseMove(int32_t b, int32_t s, int32_t x, int32_t y) override {
        auto* w = pages_.widgetObject();
        return w ? w->MatrixMouseMove(b, s, x, y) : -1;
    }

  private:
    PageBinding& pages_;
};

// The song view: the arranger view and the sample list where they exist; the editing, the
// sample drag and the sample edit view stay logged no-ops until their owners bind them.
class SongView : public ui::commands::SongViewPort {
  public:
    SongView(SampleListBinding& list, ArrangerWiring* arranger, const core::Layout& layout)
        : list_(list), arranger_(arranger), layout_(layout) {}
    ui::input::MouseRouting* routing = nullptr;

    // ---- the arranger view ----
    int32_t CursorTakt() override { return view() ? view()->CursorTakt() : (core::reportFirstUse("songview", "CursorTakt"), 0); }
    void setCursorTakt(int32_t bar) override {
        if (auto* v = view()) v->setCursorTakt(bar);
        else core::reportFirstUse("songview", "setCursorTakt");
    }
    int32_t ErsterTakt() override { return view() ? view()->ErsterTaktValue() : (core::reportFirstUse("songview", "ErsterTakt"), 0); }
    void setErsterTakt(int32_t bar) override {
        if (auto* v = view()) v->setErsterTakt(bar);
        else core::reportFirstUse("songview", "setErsterTakt");
    }
    int32_t SichtbareTakte() override { return view() ? view()->SichtbareTakte() : (core::reportFirstUse("songview", "SichtbareTakte"), 16); }
    int32_t MaxTakte() override { return view() ? view()->MaxTakte() : (core::reportFirstUse("songview", "MaxTakte"), 999); }
    int32_t ErsteSpur() override { return view() ? view()->ErsteSpur : (core::reportFirstUse("songview", "ErsteSpur"), 0); }
    int32_t TaktBreite() override { return view() ? view()->TaktBreite() : (core::reportFirstUse("songview", "TaktBreite"), 40); }
    // The rows' left edge inside the layout (the view keeps it in window coordinates).
    int32_t arrangerLeft() override {
        return view() ? view()->arrangerLeft() - layout_.LayoutX : (core::reportFirstUse("songview", "arrangerLeft"), 0);
    }
    void TaktVor() override {
        if (auto* v = view()) v->TaktVor();
        else core::reportFirstUse("songview", "TaktVor");
    }
    void TaktZurueck() override {
        if (auto* v = view()) v->TaktZurueck();
        else core::reportFirstUse("songview", "TaktZurueck");
    }
    int32_t MixEndeBerechnen() override {
        return view() ? view()->MixEndeBerechnen() : (core::reportFirstUse("songview", "MixEndeBerechnen"), 0);
    }
    void HPositionBegrenzen() override {
        if (auto* v = view()) v->HPositionBegrenzen();
        else core::reportFirstUse("songview", "HPositionBegrenzen");
    }
    void TaktNummerZeichnen(int32_t cell, int32_t mode) override {
        if (auto* v = view()) v->TaktNummerZeichnen(cell, mode != 0);
        else core::reportFirstUse("songview", "TaktNummerZeichnen");
    }
    void TaktNeu() override {
        if (auto* v = view()) v->TaktNeu();
        else core::reportFirstUse("songview", "TaktNeu");
    }
    void AlleSpurenNeu() override {
        if (auto* v = view()) v->AlleSpurenNeu();
        else core::reportFirstUse("songview", "AlleSpurenNeu");
    }
    void ZSpuren() override {
        if (auto* v = view()) v->ZSpuren();
        else core::reportFirstUse("songview", "ZSpuren");
    }
    int32_t TaktKlick(int32_t b, int32_t s, int32_t x, int32_t y) override {
        return view() ? view()->TaktKlick(b, s, x, y) : (core::reportFirstUse("songview", "TaktKlick"), 0);
    }
    void SpurenMausDown(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) override {
        if (auto* v = view()) v->SpurenMausDown(b, s, x, y, nurDrumSpur);
        else core::reportFirstUse("songview", "SpurenMausDown");
    }
    void SpurenMausMove(int32_t b, int32_t s, int32_t x, int32_t y) override {
        if (auto* v = view()) v->SpurenMausMove(b, s, x, y);
        else core::reportFirstUse("songview", "SpurenMausMove");
    }
    void SpurenMausUp(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) override {
        if (auto* v = view()) v->SpurenMausUp(b, s, x, y, nurDrumSpur);
        else core::reportFirstUse("songview", "SpurenMausUp");
    }
    int32_t GeklickteTaktZelle() override { return view() ? view()->GeklickteTaktZelle : 0; }
    void clearGeklickteTaktZelle() override {
        if (auto* v = view()) v->GeklickteTaktZelle = 0;
    }

    bool samplesSelected() override {
        song::ui::SampleList* l = list_.list();
        return l && l->AuswahlVorhanden;
    }
    void SampleAuswahlLeeren() override {
        if (song::ui::SampleList* l = list_.list()) l->SampleAuswahlLeeren();
    }
    void SButtCurrent() override {
        if (song::ui::SampleList* l = list_.list()) l->SButt(l->AktuelleSeite);
    }
    void imloe() override {
        if (song::ui::SampleList* l = list_.list()) l->imloe();
    }
    void ListeHoch() override {
        if (song::ui::SampleList* l = list_.list()) l->ListeHoch();
    }
    void ListeRunter() override {
        if (song::ui::SampleList* l = list_.list()) l->ListeRunter();
    }
    int32_t SampleKlick(int32_t b, int32_t s, int32_t x, int32_t y) override {
        song::ui::SampleList* l = list_.list();
        if (!l) return (core::reportFirstUse("songview", "SampleKlick"), 0);
        l->VorhoerSample = 0;
        l->VorhoerAnfrage = false;
        if (drag) drag->pressedAt(x, y);
        const int32_t r = l->SampleKlick(b, s, x, y);
        // The preview on release is the routing's: it takes what the list picked.
        if (routing) {
            routing->VorhoerSample = static_cast<int16_t>(l->VorhoerSample);
            routing->VorhoerAnfrage = l->VorhoerAnfrage;
        }
        return r;
    }

    // The mix commands and the eraser.
    MixCommandsBinding* mixes = nullptr;
    void UndoSpeichern() override {
        if (song::ui::MixCommands* c = mixes ? mixes->commands() : nullptr) c->UndoSpeichern();
        else core::reportFirstUse("songview", "UndoSpeichern");
    }
    void mixloesch(int32_t ask) override {
        if (song::ui::MixCommands* c = mixes ? mixes->commands() : nullptr) c->mixloesch(ask);
        else core::reportFirstUse("songview", "mixloesch");
    }
    void AuswahlLoeschen() override {
        if (song::ArrangerEditor* e = mixes ? mixes->editor() : nullptr) e->AuswahlLoeschen();
        else core::reportFirstUse("songview", "AuswahlLoeschen");
    }
    void RadiererMausDown(int32_t b, int32_t s, int32_t x, int32_t y) override {
        if (auto* e = mixes ? mixes->editing() : nullptr) e->RadiererMausDown(b, s, x, y);
        else core::reportFirstUse("songview", "RadiererMausDown");
    }
    void LoescheUnterMaus(int32_t b, int32_t s, int32_t x, int32_t y) override {
        if (auto* e = mixes ? mixes->editing() : nullptr) e->LoescheUnterMaus(b, s, x, y);
        else core::reportFirstUse("songview", "LoescheUnterMaus");
    }
    // The eraser's end and the rows' mouse mode (the editing resets the view's too).
    void SpurModusZuruecksetzen() override {
        if (auto* e = mixes ? mixes->editing() : nullptr) e->SpurModusZuruecksetzen();
        else if (auto* v = view()) v->SpurModusZuruecksetzen();
        else core::reportFirstUse("songview", "SpurModusZuruecksetzen");
    }

    // The bar-step and list-scroll repeat is the arranger view's.
    void stopAutoRepeat() override {
        if (auto* v = view()) v->stopRepeat();
        else core::reportFirstUse("songview", "stopAutoRepeat");
    }

    // ---- the sample drag ----
    SampleDragBinding* drag = nullptr;
    bool sampiVisible() override {
        song::ui::SampleDrag* d = sampleDrag();
        return d ? d->sampiVisible() : (core::reportFirstUse("songview", "sampiVisible"), false);
    }
    void SampiAus() override {
        if (song::ui::SampleDrag* d = sampleDrag()) d->SampiAus();
        else core::reportFirstUse("songview", "SampiAus");
    }
    void SampleDrop(int32_t b, int32_t s, int32_t x, int32_t y) override {
        if (drag && sampleDrag()) drag->SampleDrop(b, s, x, y);
        else core::reportFirstUse("songview", "SampleDrop");
    }
    void SampiBewegen(int32_t b, int32_t s, int32_t x, int32_t y) override {
        if (song::ui::SampleDrag* d = sampleDrag()) d->SampiBewegen(b, s, x, y);
        else core::reportFirstUse("songview", "SampiBewegen");
    }
    // The drag window: outside drags start it; a drop without a drag-over hands it the items.
    bool IsDragging() override { return windows && windows->drag().IsDragging(); }
    void StarteSampleDrag(const std::string& name) override {
        if (windows) windows->drag().StarteSampleDrag(name, pendingDrop == nullptr);
        else core::reportFirstUse("songview", "StarteSampleDrag");
    }
    // A drop hands the drag window its items; its drop event reaches the sample drag.
    void DropEreignis(int32_t x, int32_t y) override {
        if (windows && pendingDrop) windows->drag().dropOnly(*pendingDrop);
        else core::reportFirstUse("songview", "DropEreignis");
    }
    WindowsBinding* windows = nullptr;
    const gui::DropData* pendingDrop = nullptr;

  private:
    song::ui::SampleDrag* sampleDrag() { return drag ? drag->drag() : nullptr; }
    song::ui::ArrangerView* view() {
        ArrangerBinding* a = arranger_ ? arranger_->arranger() : nullptr;
        return a ? &a->view() : nullptr;
    }

    SampleListBinding& list_;
    ArrangerWiring* arranger_;
    const core::Layout& layout_;

  public:
    // ---- not connected yet ----
    int32_t KontextKlick(int32_t, int32_t, int32_t x, int32_t y) override { core::reportFirstUse("songview", "KontextKlick"); return 0; }
    void clearPressTrims() override {
        core::reportFirstUse("songview", "clearPressTrims");}
    void commitEditedPlacement(int32_t links, int32_t rechts, int32_t volume) override {
        core::reportFirstUse("songview", "PlatzierungNeu");
    }
    void hideFrameShape() override { core::reportFirstUse("songview", "RahmenAus"); }
    void markEditedPlacement(int32_t links, int32_t rechts, int32_t volume) override {
        core::reportFirstUse("songview", "PlatzierungMarker");
    }
    bool takeListRefreshRequest() override { core::reportFirstUse("songview", "takeListRefreshRequest"); return false; }
};

// The song export and the imports and takes, once the player exists.
song::ui::SongExport* songExport(ui::StartContext& k) {
    auto* p = dynamic_cast<PlaybackBinding*>(k.playbackServices);
    return p ? p->songExport() : nullptr;
}
song::ui::SampleTakes* sampleTakes(ui::StartContext& k) {
    auto* p = dynamic_cast<PlaybackBinding*>(k.playbackServices);
    return p ? p->sampleTakes() : nullptr;
}

class ProgramSound : public ui::commands::SoundPort {
  public:
    explicit ProgramSound(ui::StartContext& k) : k_(k) {}
    void Effektstop(std::string_view mode) override {
        if (k_.playbackServices) k_.playbackServices->Effektstop(mode);
    }
    void TimeEffektSave(std::string_view mode) override {
        if (auto* t = sampleTakes(k_)) t->TimeEffektSave(mode);
        else core::reportFirstUse("sound", "TimeEffektSave");
    }
    bool KonvertFrage() override {
        auto* t = sampleTakes(k_);
        if (!t || !t->KonvertAktiv) return false;
        t->KonvertFrage();
        return t->KonvertAktiv;
    }
    bool conversionPending() override {
        auto* t = sampleTakes(k_);
        return t && t->KonvertAktiv;
    }
    std::string AufnahmeTemp() override { return k_.audio.AufnahmeTemp; }
    // The scratch tool is shown (the switch marks its feature active while it is).
    bool scratchOn() override { return k_.tools.active(playback::Tool::Scratch); }
    std::string EffektSampleName() override { return effectName ? *effectName : std::string(); }
    // Slider presses and drags reach the playback side's SetRegler.
    bool SetRegler(int32_t handle) override {
        return k_.playbackServices ? k_.playbackServices->SetRegler(handle) : (core::reportFirstUse("sound", "SetRegler"), false);
}
    // Matrix presses reach the drums: the bar takes the matrix's LEDs, and the groove plays.
    void GetTaktLeds(int32_t bar, int32_t mode) override {
        if (playback::Drums* d = drums()) d->GetTaktLeds(bar, mode);
        else core::reportFirstUse("sound", "GetTaktLeds");
    }
    void PlayMatrix() override {
        if (playback::Drums* d = drums()) d->PlayMatrix();
        else core::reportFirstUse("sound", "PlayMatrix");
    }
    void SampleVorhoeren() override {
        if (k_.playbackServices) k_.playbackServices->SampleVorhoeren(previewSample ? *previewSample : 0);
    }
    void DrumRec(int32_t mode) override {
        if (k_.playbackServices) k_.playbackServices->DrumRec(mode);
    }
    void RecZeichne(int32_t x, int32_t row) override {
        if (k_.playbackServices) k_.playbackServices->RecZeichne(x, row);
    }

    const std::string* effectName = nullptr;
    const int16_t* previewSample = nullptr;

  private:
    playback::Drums* drums() const {
        auto* p = dynamic_cast<PlaybackBinding*>(k_.playbackServices);
        return p ? p->drums() : nullptr;
    }

    ui::StartContext& k_;

  public:
    // ---- not connected yet ----
    int32_t DrumTextKlick(int32_t, int32_t, int32_t x, int32_t y) override { core::reportFirstUse("sound", "DrumTextKlick"); return 0; }
    void LadeMetro() override { core::reportFirstUse("sound", "LadeMetro"); }
    void clearEditDelay() override { core::reportFirstUse("sound", "SEVerzoegerungAus"); }
    void clearStretchBatch() override { core::reportFirstUse("sound", "StapelAus"); }
    void handHyperSampleAgain() override { core::reportFirstUse("sound", "SetVimsaSample"); }
    int32_t mixerScroll() override { core::reportFirstUse("sound", "mixerScroll"); return 0; }
    std::string recordTarget() override { core::reportFirstUse("sound", "recordTarget"); return {}; }
    void stopVisualiserRecording() override { core::reportFirstUse("sound", "AnimatorAufnahmeAus"); }
};

// The keyboard's neighbours: the debug log and the player's fed ring parts.
class ProgramKeys : public ui::input::KeyPort {
  public:
    explicit ProgramKeys(ui::StartContext& k) : k_(k) {}
    bool logOn() override { return k_.startup.LogAn; }
    void logLine(const std::string& line) override { sys::debugLog(line); }
    int32_t RingTeilZaehler() override { return k_.playbackServices ? k_.playbackServices->ringPartsFed() : 0; }
    // Every key goes to the scratch server first while the scratch tool is on.
    void keyevent(int32_t keyCode) override {
        auto* p = dynamic_cast<PlaybackBinding*>(k_.playbackServices);
        if (!p) return core::reportFirstUse("keys", "keyevent");
        playback::ToolSwitch& tools = p->tools().tools();
        const bool failed =
            playback::ToolSwitch::call(tools.module(playback::Tool::Scratch), "keyevent", {keyCode}).isFailed();
        if (failed && sys::debugLogEnabled()) sys::debugLog("the scratch server took no key " + std::to_string(keyCode));
    }
    bool hyperOn() override { return k_.tools.active(playback::Tool::Hyper); }
    // A bar step by key repeats by the keyboard's own repeat, not the buttons' auto-repeat.
    void resetAutoScroll() override {
        auto* p = dynamic_cast<PlaybackBinding*>(k_.playbackServices);
        if (ArrangerBinding* a = p ? p->arranger() : nullptr) a->view().stopRepeat();
    }
    void WaveImport(int32_t mode) override {
        if (auto* t = sampleTakes(k_)) t->WaveImport();
        else core::reportFirstUse("keys", "WaveImport");
    }
    void WaveExportStarten() override {
        if (auto* e = songExport(k_)) e->WaveExportStarten();
        else core::reportFirstUse("keys", "WaveExportStarten");
    }

    // The file and edit commands of the Ctrl shortcuts.
    MixCommandsBinding* mixes = nullptr;
    void MixSpeichernUnter() override {
        if (song::ui::MixCommands* c = mix()) c->MixSpeichernUnter();
    }
    void MixOeffnen() override {
        if (song::ui::MixCommands* c = mix()) c->MixOeffnen();
    }
    void UndoLaden() override {
        if (song::ui::MixCommands* c = mix()) c->UndoLaden();
    }
    void AuswahlAusschneiden() override {
        if (song::ArrangerEditor* e = editor()) e->AuswahlAusschneiden(song::kClipboardName);
    }
    void AuswahlKopieren() override {
        if (song::ArrangerEditor* e = editor()) e->AuswahlKopieren(song::kClipboardName);
    }
    void AuswahlEinfuegen(int32_t track, int32_t tick) override {
        if (song::ArrangerEditor* e = editor()) e->AuswahlEinfuegen(song::kClipboardName, track, tick);
    }
    int32_t ErsteKopierteSpur() override { return editor() ? editor()->ErsteKopierteSpur : 0; }
    void AllesMarkieren() override {
        if (song::ArrangerEditor* e = editor()) e->AllesMarkieren();
    }
    void AuswahlAufheben() override {
        if (song::ArrangerEditor* e = editor()) e->AuswahlAufheben();
    }

  private:
    song::ui::MixCommands* mix() { return mixes ? mixes->commands() : nullptr; }
    song::ArrangerEditor* editor() { return mixes ? mixes->editor() : nullptr; }

  public:

  private:
    ui::StartContext& k_;

  public:
    // ---- not connected yet ----
    void SelectAll() override { core::reportFirstUse("keys", "SelectAll"); }
    int32_t playBar() override { core::reportFirstUse("keys", "playBar"); return 0; }
    bool previewPlays() override { core::reportFirstUse("keys", "previewPlays"); return false; }
    void refresh() override { core::reportFirstUse("keys", "Refresh"); }
    bool rubberBandVisible() override { core::reportFirstUse("keys", "rubberBandVisible"); return false; }
    void setViewStart(int32_t tick) override { core::reportFirstUse("keys", "Ansicht"); }
    bool visualiserRecording() override { core::reportFirstUse("keys", "visualiserRecording"); return false; }
};

// The disk menu's import and export items and the tempo measurement.
class ProgramRelease : public ui::commands::ReleasePort {
  public:
    explicit ProgramRelease(ui::StartContext& k) : k_(k) {}
    // The effect page's sample.
    void LadeEffekt(int32_t sample) override {
        if (k_.playbackServices) k_.playbackServices->LadeEffekt(sample);
    }
    void setEffectSample(int32_t sample) override {
        if (k_.playbackServices) k_.playbackServices->setEffectSample(sample);
    }
    void markNewEffectSample() override {
        if (k_.playbackServices) k_.playbackServices->markNewEffectSample();
    }
    void WaveImport(int32_t mode) override {
        if (auto* t = sampleTakes(k_)) t->WaveImport();
        else core::reportFirstUse("release", "WaveImport");
    }
    void WaveExportStarten() override {
        if (auto* e = songExport(k_)) e->WaveExportStarten();
        else core::reportFirstUse("release", "WaveExportStarten");
    }
    void Wav2Bpm(int32_t sample) override {
        if (auto* t = sampleTakes(k_)) t->Wav2Bpm(static_cast<int16_t>(sample));
        else core::reportFirstUse("release", "Wav2Bpm");
    }
    int32_t MenueArt() override { return windows ? windows->MenueArt() : (core::reportFirstUse("release", "MenueArt"), 1); }
    WindowsBinding* windows = nullptr;

  private:
    [[maybe_unused]] ui::StartContext& k_;

  public:
    // ---- not connected yet ----
    void InitScratch(const std::string& work, const std::string& a, const std::string& b, int32_t from, int32_t to) override {
        core::reportFirstUse("release", "InitScratch");
    }
    std::string MixName() override { core::reportFirstUse("release", "MixName"); return {}; }
    void MixOeffnen() override { core::reportFirstUse("release", "MixOeffnen"); }
    void MixSpeichernUnter() override { core::reportFirstUse("release", "MixSpeichernUnter"); }
    std::string ProgrammPfad() override { core::reportFirstUse("release", "ProgrammPfad"); return "c:\\Yaxo\\Yaxo\\"; }
    bool SampiAktiv() override { core::reportFirstUse("release", "SampiAktiv"); return false; }
    void SampleKontextMenue(int32_t x, int32_t y) override {
        core::reportFirstUse("release", "SampleKontextMenue");
    }
    void SetSample(const std::string& name) override { core::reportFirstUse("release", "SetSample"); }
    void SetVimsaSample(const std::string& name) override { core::reportFirstUse("release", "SetVimsaSample"); }
    std::string SpielerTemp() override { core::reportFirstUse("release", "SpielerTemp"); return {}; }
    bool StartLoadDialog(const std::string& title, const std::string& filter, std::string& file) override {
        core::reportFirstUse("release", "StartLoadDialog");
        return false;
    }
    int32_t ZiehSample() override { core::reportFirstUse("release", "ZiehSample"); return 0; }
    void endDrag() override { core::reportFirstUse("release", "ZiehEnde"); }
    Rect sampiRect() override { core::reportFirstUse("release", "sampiRect"); return {}; }
    void setAussenAbwurf() override { core::reportFirstUse("release", "AussenAbwurf"); }
    void setStretchSample(int32_t sample, const std::string& name) override {
        core::reportFirstUse("release", "StretchSample");
    }
    void setToolSample(int32_t sample) override { core::reportFirstUse("release", "WerkzeugSample"); }
    void setZiehSample(int32_t sample) override { core::reportFirstUse("release", "ZiehSample"); }
};

class ProgramRack : public ui::commands::RackPort {
  public:
    explicit ProgramRack(ui::StartContext& k) : k_(k) {}
    void ClearTasten() override { ui::input::KeyMapper().ClearTasten(); }
    // The visualiser page's host and control.
    void AnimatorBefehl(int32_t onr) override {
        if (MediaForms* m = media()) m->visualiser().AnimatorBefehl(onr);
        else core::reportFirstUse("rack", "AnimatorBefehl");
    }
    bool visualiserPollRuns() override {
        MediaForms* m = media();
        return m && m->visualiser().AnimatorAbfrage;
    }
    void SetKey(int32_t key) override {
        if (MediaForms* m = media()) m->SetKey(key);
    }
    void LoadPictureFile(const std::string& file, int32_t key) override {
        if (MediaForms* m = media()) m->LoadPictureFile(file, key);
    }
    // The effect rack, the booster and the wave editor through the playback seam.
    void EffektEinstellen(int32_t onr) override {
        if (k_.playbackServices) k_.playbackServices->EffektEinstellen(onr);
    }
    void BoostEinstellen(const std::string& onr) override {
        if (k_.playbackServices) k_.playbackServices->BoostEinstellen(onr);
    }
    void EditorBefehl(int32_t onr) override {
        if (k_.playbackServices) k_.playbackServices->EditorBefehl(onr);
    }
    void EffektPlay(std::string_view mode) override {
        if (k_.playbackServices) k_.playbackServices->EffektPlay(mode);
    }
    void clearEffectWave() override {
        if (k_.playbackServices) k_.playbackServices->clearEffectWave();
    }

    // The special edition's style: chosen first, then its tempo and bar everywhere they are kept.
    int32_t StilNummer() override { return k_.config.ed.StilNummer; }
    void setStilNummer(int32_t style) override { k_.config.ed.StilNummer = static_cast<int16_t>(style); }
    void SetSpeed() override {
        if (auto* p = dynamic_cast<PlaybackBinding*>(k_.playbackServices)) p->setStyle(k_.config.ed.StilNummer);
        else core::SetSpeed(k_.config.ed);
    }

    void showStretchDialog() override {
        if (windows) windows->showTempoDialog();
        else core::reportFirstUse("rack", "showStretchDialog");
    }
    int32_t SourceBPM() override { return windows ? windows->SourceBPM() : (core::reportFirstUse("rack", "SourceBPM"), 0); }
    int32_t ZielBPM() override { return windows ? windows->ZielBPM() : (core::reportFirstUse("rack", "ZielBPM"), 0); }
    // The tool switch's own state: a tool button's value says nothing about it.
    bool vocoderOn() override {
        const playback::ToolState* s = toolState();
        return s && s->vocoderShown;
    }
    bool robotOn() override {
        const playback::ToolState* s = toolState();
        return s && s->robotShown;
    }
    WindowsBinding* windows = nullptr;

  private:
    const playback::ToolState* toolState() const {
        auto* p = dynamic_cast<PlaybackBinding*>(k_.playbackServices);
        return p ? &p->tools().tools().state() : nullptr;
    }
    MediaForms* media() const {
        auto* p = dynamic_cast<PlaybackBinding*>(k_.playbackServices);
        return p ? p->media() : nullptr;
    }
    ui::StartContext& k_;

  public:
    // ---- not connected yet ----
    void CalcDrum(int32_t pad) override { core::reportFirstUse("rack", "CalcDrum"); }
    void DrumNeuberechnung() override { core::reportFirstUse("rack", "DrumNeuberechnung"); }
    void DrumNeuberechnung2() override { core::reportFirstUse("rack", "DrumNeuberechnung2"); }
    void DrumPlay(std::string_view modus) override { core::reportFirstUse("rack", "DrumPlay"); }
    void DrumStop() override { core::reportFirstUse("rack", "DrumStop"); }
    std::string GetEinstellung(const std::string& key) override { core::reportFirstUse("rack", "GetEinstellung"); return {}; }
    void MixLaden(const std::string& file) override { core::reportFirstUse("rack", "MixLaden"); }
    void SetEinstellung(const std::string& key, const std::string& value) override {
        core::reportFirstUse("rack", "SetEinstellung");
    }
    void SetMixParameter(const std::string& key, const std::string& value) override {
        core::reportFirstUse("rack", "SetMixParameter");
    }
    void SetTaktLeds(int32_t bar) override { core::reportFirstUse("rack", "SetTaktLeds"); }
    void StretchPlay(std::string_view modus) override { core::reportFirstUse("rack", "StretchPlay"); }
    bool archiveByButton() override { core::reportFirstUse("rack", "archiveByButton"); return false; }
    bool archiveOn() override { core::reportFirstUse("rack", "archiveOn"); return false; }
    void clearMatrixBar(int32_t bar) override { core::reportFirstUse("rack", "DrumMatrixLeeren"); }
    bool drumMachineRuns() override { core::reportFirstUse("rack", "drumMachineRuns"); return false; }
    void queueSelectedForConversion() override { core::reportFirstUse("rack", "KonvertListe"); }
    void setArchiveMode(int32_t mode) override { core::reportFirstUse("rack", "ArchivModus"); }
    void setLastPad(int32_t pad) override { core::reportFirstUse("rack", "LetztesPad"); }
    void setStretchBatch(bool on) override { core::reportFirstUse("rack", "Stapel"); }
    void startBatchConversion() override { core::reportFirstUse("rack", "StapelStart"); }
    bool stretchBatch() override { core::reportFirstUse("rack", "stretchBatch"); return false; }
};

// The start-up's flags as the mouse and the keyboard read them.
ui::input::StartFlags startFlags(ui::StartContext& k) {
    return ui::input::StartFlags{&k.startup.SplashAktiv, &k.startup.ErsteAktivierung, &k.startup.StartFertig,
                                 [&k] {
                                     if (k.loop.SchlussZustand == ui::ShutDownState::Begun)
                                         k.loop.SchlussZustand = ui::ShutDownState::InputSeen;
                                 },
                                 [&k] { return k.loop.Herunterfahren; },
                                 [&k] { return k.loop.SchlussZustand == ui::ShutDownState::Begun; }};
}

class BoundInput {
  public:
    BoundInput(ui::StartContext& k, song::SongContext& song, PageBinding& pages, SampleListBinding& list,
            ArrangerWiring* arranger)
        : k_(k),
          window_(k),
          looks_(pages, k.config.layout),
          view_(list, arranger, k.config.layout),
          sound_(k),
          widgets_(pages),
          commands_(ui::commands::CommandContext{pages.pages().elements(), k.config.ed, k.config.layout, song,
                                                 k.playbackState, *k.playbackServices, *k.engine, looks_, window_,
                                                 view_, sound_}),
          routing_(ui::input::RoutingContext{
              commands_, widgets_, startFlags(k),
              [this](int32_t onr, const Press& p) { return releases_.OUpKlick(onr, p) ? 1 : 0; },
              [this](int32_t b, int32_t s, int32_t x, int32_t y) { return releases_.KontextKlick(b, s, x, y); }}),
          keys_(k),
          rack_(k),
          release_(k),
          racks_(commands_, rack_),
          releases_(ui::commands::ReleaseContext{commands_, rack_, release_}),
          keyRouting_(ui::input::KeyContext{commands_, keys_, startFlags(k)}) {
        sound_.effectName = &releases_.EffektSampleName;
        sound_.previewSample = &routing_.VorhoerSample;
        releases_.RollOverObjekt = &routing_.RollOverObjekt;
        releases_.VorhoerSample = &routing_.VorhoerSample;
        releases_.LetzteTasteZeit = &keyRouting_.LetzteTasteZeit;
        view_.routing = &routing_;
    }

    bool mouse(const core::MouseEvent& e) {
        if (e.doubleClick) {
            routing_.doubleClick();
        } else if (e.button == 0) {
            routing_.move(e.held, e.shift, e.x, e.y);
        } else if (e.down) {
            routing_.press(e.button, e.shift, e.x, e.y);
        } else {
            routing_.release(e.button, e.shift, e.x, e.y, e.held);
        }
        return true;
    }

    bool drop(const gui::DropData& d, bool dragOver) {
        const ui::input::DragData data{d.files, d.text};
        if (dragOver) return routing_.dragOver(data);
        if (!k_.startup.StartFertig) return false;
        view_.pendingDrop = &d;
        routing_.dropWithoutDragOver(data, d.screen.x, d.screen.y);
        view_.pendingDrop = nullptr;
        return true;
    }

    void setWindows(WindowsBinding* windows) {
        window_.windows = windows;
        view_.windows = windows;
        rack_.windows = windows;
        release_.windows = windows;
        presetstart_ = windows ? windows->presetstart.connect([this](int16_t n) { releases_.presetstart(n); })
                               : core::Connection();
    }

    void keyPreview(int32_t& code, int32_t shift, bool character) {
        if (character)
            keyRouting_.keyPress(code);
        else
            keyRouting_.keyDown(code, shift);
    }

    ui::commands::ObjectCommands& commands() { return commands_; }
    ui::input::MouseRouting& routing() { return routing_; }
    ui::input::KeyRouting& keys() { return keyRouting_; }
    ui::commands::RackCommands& racks() { return racks_; }
    ui::commands::ReleaseCommands& releases() { return releases_; }
    void setMixCommands(MixCommandsBinding* mixes) {
        view_.mixes = mixes;
        keys_.mixes = mixes;
    }
    void setSampleDrag(SampleDragBinding* drag) { view_.drag = drag; }

  private:
    ui::StartContext& k_;
    ProgramWindow window_;
    PageLooks looks_;
    SongView view_;
    ProgramSound sound_;
    PageWidgets widgets_;
    ui::commands::ObjectCommands commands_;
    ui::input::MouseRouting routing_;
    ProgramKeys keys_;
    ProgramRack rack_;
    ProgramRelease release_;
    ui::commands::RackCommands racks_;
    ui::commands::ReleaseCommands releases_;
    ui::input::KeyRouting keyRouting_;
    core::Connection presetstart_;  // the menus' choice reaches the release commands
};

// Makes the binding once the song model exists.
class LateBinding : public InputBinding {
  public:
    LateBinding(ui::StartContext& k, SongTables& tables, PageBinding& pages, SampleListBinding& list,
                ArrangerWiring* arranger)
        : k_(k), tables_(tables), pages_(pages), list_(list), arranger_(arranger) {}

    bool mouse(const core::MouseEvent& e) override { return ready() && b_->mouse(e); }
    bool drop(const gui::DropData& d, bool dragOver) override { return ready() && b_->drop(d, dragOver); }
    ui::commands::ObjectCommands* commands() override { return ready() ? &b_->commands() : nullptr; }
    ui::input::MouseRouting* routing() override { return ready() ? &b_->routing() : nullptr; }
    void keyPreview(int32_t& code, int32_t shift, bool character) override {
        if (ready()) b_->keyPreview(code, shift, character);
    }
    ui::input::KeyRouting* keys() override { return ready() ? &b_->keys() : nullptr; }
    ui::commands::RackCommands* racks() override { return ready() ? &b_->racks() : nullptr; }
    ui::commands::ReleaseCommands* releases() override { return ready() ? &b_->releases() : nullptr; }
    void setMixCommands(MixCommandsBinding* mixes) override { mixes_ = mixes; }
    void setSampleDrag(SampleDragBinding* drag) override { drag_ = drag; }
    void setWindows(WindowsBinding* windows) override {
        windows_ = windows;
        if (b_) b_->setWindows(windows);
    }

  private:
    bool ready() {
        if (b_) return true;
        song::SongContext* song = tables_.context();
        if (!song || !k_.playbackServices || !k_.engine) return false;
        b_ = std::make_unique<BoundInput>(k_, *song, pages_, list_, arranger_);
        b_->setWindows(windows_);
        b_->setMixCommands(mixes_);
        b_->setSampleDrag(drag_);
        return true;
    }

    ui::StartContext& k_;
    SongTables& tables_;
    PageBinding& pages_;
    SampleListBinding& list_;
    ArrangerWiring* arranger_;
    MixCommandsBinding* mixes_ = nullptr;
    SampleDragBinding* drag_ = nullptr;
    WindowsBinding* windows_ = nullptr;
    std::unique_ptr<BoundInput> b_;
};

}  // namespace

namespace {

class StartCommands : public ui::CommandServices {
  public:
    StartCommands(InputBinding& input, PageBinding& pages) : input_(input), pages_(pages) {}
    void OKlick(int onr) override {
        if (ui::commands::ObjectCommands* c = input_.commands())
            c->OKlick(onr);
        else
            core::reportFirstUse("commands", "OKlick");
    }
    void PlotaktivSchnell(int onr) override { pages_.drawing().PlotaktivSchnell(onr); }
    // The first activation's page refresh: the list of the current group shows on the
    // sound-group page (the list draws nothing while that page is hidden).
    void refreshPages() override {
        const SampleListCalls& list = pages_.sampleListCalls();
        if (list.SButt) list.SButt(list.currentGroup ? list.currentGroup() : 0);
        else core::reportFirstUse("commands", "refreshPages");
    }

  private:
    InputBinding& input_;
    PageBinding& pages_;

  public:
    // ---- not connected yet ----
    void groupSelection(int wert) override { core::reportFirstUse("commands", "Gruppenwahl"); }
};

}  // namespace

std::unique_ptr<ui::CommandServices> commandBinding(InputBinding& input, PageBinding& pages) {
    return std::make_unique<StartCommands>(input, pages);
}

std::unique_ptr<InputBinding> inputBinding(ui::StartContext& k, SongTables& songTables, PageBinding& pages,
                                           SampleListBinding& sampleList, ArrangerWiring* arranger) {
    return std::make_unique<LateBinding>(k, songTables, pages, sampleList, arranger);
}

}  // namespace yx::app
