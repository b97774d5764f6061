/*
 * Builds the program's effect rack binding. ProgramRackNeighbours answers what the rack, the
 * output stage and the wave editor ask of their surroundings: edition, pages and elements, texts,
 * the equaliser control, the engine, the song's library and archives, and the work files. It
 * reaches these through the start context and the rack parts. BoundRack owns the neighbours, the
 * effect sample state and the rack, output stage and wave editor built over them. rackBinding
 * makes one from the parts, and chooseEffectSample switches the effect sample while keeping its
 * loaded and edited marks consistent.
 */
#include "app/main/rack_binding.h"

#include "app/core/feature.h"

#include "app/main/page_binding.h"

#include "app/playback/drum_ports.h"
#include "app/playback/previews.h"
#include "app/playback/song_player.h"
#include "app/playback/tools/tool_switch.h"
#include "app/song/song_model.h"
#include "outside/Yx_equalizer/equalizer_ids.h"
#include "platform/com/object.h"

#include "app/playback/ports_real.h"

namespace yx::app {
namespace {

class ProgramRackNeighbours : public playback::RackNeighbours {
  public:
    // p_ keeps its own copy of the parts, while k_ refers to the start context, which must outlive
    // this object.
    explicit ProgramRackNeighbours(const RackParts& p) : p_(p), k_(p.k) {}

    core::EditionKind edition() override { return p_.song.ed().Kind; }
    int32_t baseTempo() override { return p_.song.ed().BasisTempo; }
    bool pageShown(int32_t bit) override { return k_.pages->SeiteAktiv(bit); }
    int16_t elementState(int32_t onr) override {
        return static_cast<int16_t>(k_.pages->elementValue(onr));
    }
    void setElement(int32_t onr, int16_t state) override {
        k_.pages->setElementNow(onr, state);
    }
    // A slider set from a store: its element's value, and its widget where its page is
    // shown, the knob where a drag to that value leaves it (a lying slider counts from its
    // right end). A page not shown takes the value when it shows (its sliders are made from
    // their elements' values); moving a widget of a hidden page would draw its knob over
    // the page shown.
    void setSlider(int32_t onr, int32_t value) override {
        const ui::pages::ElementEintrag* e = p_.pages.pages().element(onr);
        // An element the page table does not know (null) also goes to setValue. For example,
        // Seiten 0b0100 with mask 0b0110 counts as shown and moves the widget.
        if (e != nullptr && (e->Seiten & p_.pages.scene().state().SeitenMaske) != 0)
            p_.pages.setSliderValue(onr, value);
        else
            p_.pages.setValue(onr, value);
    }
    void Textanzeige(std::string_view field, std::string_view text) override {
        k_.pages->Textanzeige(std::string(field), std::string(text), 0);
    }
    std::string languageText(std::string_view key) override {
        return k_.texts->text(std::string(key));
    }
    // The equaliser control on its form, once "eq on" created it; flat without it.
    double eqBand(int32_t band) override {
        const com::Ref<com::Object>& eq = p_.tools.tools().hostedControl(playback::ToolForm::Eq);
        com::Value r;
        // A missing control and a failed call both give 0.5, the same answer as a flat band.
        if (!eq || com::call(*eq, equalizer::Band, &r, band).isFailed()) return 0.5;
        return r.variant().doubleOr(0.5);
    }
    void setEqBand(int32_t band, double gain) override {
        const com::Ref<com::Object>& eq = p_.tools.tools().hostedControl(playback::ToolForm::Eq);
        // Without the control the gain is dropped; the call's result is ignored and the gain is
        // narrowed to float.
        if (eq) (void)com::call(*eq, equalizer::SetBand, nullptr, band, static_cast<float>(gain));
    }
    void DrumNeuberechnung2() override { p_.drums.DrumNeuberechnung2(); }
    void sleepMs(int32_t ms) override {
        k_.clockSvc->pauses(ms);
    }
    void pointerBusy(bool busy) override {
        k_.mainWindow->ptr(busy ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    void AllStop(std::string_view mode) override {
        k_.playbackServices->AllStop(mode);
    }
    void WerkzeugBefehl(std::string_view word) override { p_.tools.WerkzeugBefehl(word); }
    // Broadcasts the command to every feature in the features list.
    void effectSampleReady() override { k_.features.broadcast(core::kEffectSampleReadyCommand); }
    int32_t RWaveLaden(const std::string& file, int32_t mode, int32_t handle, int32_t offset,
                       int32_t length) override {
        return p_.engine.RWaveLaden(file, mode, handle, offset, length);
    }
    void RWaveStop() override {
        k_.engine->RWaveStop();
    }
    void REffekt(std::string_view word, intptr_t value) override { p_.engine.REffekt(word, value); }

    playback::LibrarySample librarySample(int32_t n) override {
        const song::Bibliothek& b = p_.song.library;
        // Only after valid(n) accepts n is it used as an index into Pfad, Offset and Groesse; any
        // other n gives an empty sample.
        if (!b.valid(n)) return {};
        const auto i = static_cast<size_t>(n);
        return {b.zustand(n), b.Pfad[i], b.Offset[i], b.Groesse[i]};
    }
    int32_t archiveHandle(int32_t state) override {
        const song::ArchiveTable& a = p_.song.Archive;
        // Only state codes 1 to 6 and 9 name an archive; state 3 gives KitArchiv1, while 7, 8, 0
        // or negatives give handle 0.
        switch (state) {
            case 1: return a.AltArchiv;
            case 2: return a.HauptArchiv;
            case 3: return a.KitArchiv1;
            case 4: return a.KitArchiv2;
            case 5: return a.KitArchiv3;
            case 6: return a.ZweitArchiv;
            case 9: return a.ExtraArchiv;
            default: return 0;
        }
    }

    void clearOpenedFile() override { p_.tools.tools().state().GeoeffneteDatei.clear(); }
    void setEffectPreview(bool on) override { p_.player.setEffectPreview(on); }
    bool stretchPreviewPlays() override { return p_.previews.stretchPlaying; }
    void clearStretchPreview() override { p_.previews.stretchPlaying = false; }

    std::string workFile() override { return k_.audio.SpielerTemp; }
    std::string workFileNew() override { return k_.audio.WerkdateiNeu; }
    std::string workFileBackup() override { return k_.audio.WerkdateiAlt; }

  private:
    RackParts p_;
    ui::StartContext& k_;
};


class BoundRack : public RackBinding {
  public:
    explicit BoundRack(const RackParts& p)
        : n_(p),
          rack_(n_, p.studio, p.k.parameterStores, sample_),
          booster_(n_, p.stage, p.k.parameterStores),
          editor_(p.makeWaveEditor(playback::WaveEditorNeeds{n_, sample_, [tools = &p.tools]() -> com::Object* {
              return tools->tools().hostedControl(playback::ToolForm::Editor).get();
          }})) {}
    playback::EffectRack& rack() override { return rack_; }
    playback::OutputStageSettings& booster() override { return booster_; }
    playback::WaveEditor& waveEditor() override { return *editor_; }
    playback::EffectSampleState& sample() override { return sample_; }

  private:
    // Members are built in declaration order, so n_ and sample_ exist before rack_, booster_ and
    // editor_, which are handed them; they are destroyed in the reverse order.
    ProgramRackNeighbours n_;
    playback::EffectSampleState sample_;
    playback::EffectRack rack_;
    playback::OutputStageSettings booster_;
    std::unique_ptr<playback::WaveEditor> editor_;
};

}  // namespace

void RackBinding::chooseEffectSample(int32_t sample) {
    playback::EffectSampleState& s = this->sample();
    // Choosing a different number clears the edited and loaded marks. Choosing 7 while 5 is
    // current resets them, while choosing 5 again keeps both.
    if (sample != s.EffektSampleNr) {
        s.WorkFileBearbeitet = false;
        s.GeladenesSample = 0;
    }
    s.EffektSampleNr = sample;
}

// The parts are taken by value and copied again into the neighbours.
std::unique_ptr<RackBinding> rackBinding(RackParts parts) { return std::make_unique<BoundRack>(parts); }

}  // namespace yx::app
