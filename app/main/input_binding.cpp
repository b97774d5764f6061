#include "app/main/input_binding.h"

#include "app/main/input_ports.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/windows_binding.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "platform/gui/gui.h"

namespace yx::app {
namespace {

using ui::commands::Press;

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

}  // namespace

struct InputBinding::Inside {
    explicit Inside(const InputParts& p)
        : k(p.k),
          player(p.player),
          window(p, memory),
          looks(p, memory),
          view(p, memory),
          sound(p, memory),
          widgets(p, memory),
          commands(ui::commands::CommandContext{p.pages.pages().elements(), p.k.config.ed, p.k.config.layout,
                                                p.song, p.k.playbackState, p.player, p.engine,
                                                looks, window, view, sound, p.k.features}),
          routing(ui::input::RoutingContext{
              commands, widgets, memory.words, startFlags(p.k),
              [this](int32_t onr, const Press& press) { return releases.OUpKlick(onr, press) ? 1 : 0; },
              [this](int32_t b, int32_t s, int32_t x, int32_t y) { return releases.KontextKlick(b, s, x, y); }}),
          keys(p, memory),
          rack(p, memory),
          release(p, memory),
          racks(commands, rack),
          releases(ui::commands::ReleaseContext{commands, rack, release, memory.words}),
          // One Esc guard: the page engine's, which every page switch clears.
          keyRouting(ui::input::KeyContext{commands, keys, startFlags(p.k), p.k.features, memory.words,
                                           p.pages.scene().state().escGuard}),
          // The menus' choice reaches the release commands.
          presetstart(p.windows.presetstart.connect([this](int16_t n) { releases.presetstart(n); })) {}

    // Until the engine has started, the start-up's splash is all the window shows and nothing
    // a page would reach exists yet: a press or a key only ends the splash. True when the
    // input was taken so.
    bool beforeEngine(bool endsSplash) {
        if (player.engineStarted()) return false;
        if (endsSplash) k.startup.SplashAktiv = false;
        return true;
    }

    ui::StartContext& k;
    PlaybackBinding& player;
    // Made before every part below: the adapters, the routings and the release commands
    // share its words from their construction on.
    InputMemory memory;
    WindowAdapter window;
    LooksAdapter looks;
    SongViewAdapter view;
    SoundAdapter sound;
    WidgetAdapter widgets;
    ui::commands::ObjectCommands commands;
    ui::input::MouseRouting routing;
    KeyAdapter keys;
    RackAdapter rack;
    ReleaseAdapter release;
    ui::commands::RackCommands racks;
    ui::commands::ReleaseCommands releases;
    ui::input::KeyRouting keyRouting;
    core::Connection presetstart;
};

InputBinding::InputBinding(const InputParts& parts) : in_(std::make_unique<Inside>(parts)) {}
InputBinding::~InputBinding() = default;

bool InputBinding::mouse(const core::MouseEvent& e) {
    if (in_->beforeEngine(e.down && e.button != 0 && !e.doubleClick)) return true;
    ui::input::MouseRouting& r = in_->routing;
    if (e.doubleClick) r.doubleClick();
    else if (e.button == 0) r.move(e.held, e.shift, e.x, e.y);
    else if (e.down) r.press(e.button, e.shift, e.x, e.y);
    else r.release(e.button, e.shift, e.x, e.y, e.held);
    return true;
}

bool InputBinding::drop(const gui::DropData& d, bool dragOver) {
    if (in_->beforeEngine(false)) return false;
    const ui::input::DragData data{d.files, d.text};
    if (dragOver) return in_->routing.dragOver(data);
    if (!in_->k.startup.StartFertig) return false;
    in_->memory.pendingDrop = &d;
    in_->routing.dropWithoutDragOver(data, d.screen.x, d.screen.y);
    in_->memory.pendingDrop = nullptr;
    return true;
}

void InputBinding::keyPreview(int32_t& code, int32_t shift, bool character) {
    if (gui::textFieldHasKeys() && !ui::input::KeyRouting::passesTextField(code, character)) return;
    if (in_->beforeEngine(!character)) return;
    if (character) in_->keyRouting.keyPress(code);
    else in_->keyRouting.keyDown(code, shift);
}

ui::commands::ObjectCommands& InputBinding::commands() { return in_->commands; }
ui::input::MouseRouting& InputBinding::routing() { return in_->routing; }
ui::input::KeyRouting& InputBinding::keys() { return in_->keyRouting; }
ui::commands::RackCommands& InputBinding::racks() { return in_->racks; }
ui::commands::ReleaseCommands& InputBinding::releases() { return in_->releases; }

namespace {

class StartCommands : public ui::CommandServices {
  public:
    StartCommands(InputBinding& input, PageBinding& pages) : input_(input), pages_(pages) {}
    void OKlick(int onr) override { input_.commands().OKlick(onr); }
    void PlotaktivSchnell(int onr) override { pages_.drawing().PlotaktivSchnell(onr); }
    // The first activation's group choice: the dispatcher's groupChoice value.
    void groupSelection(int group) override { input_.commands().state.groupChoice = static_cast<int16_t>(group); }
    // The first activation's page refresh: the list of the current group shows on the
    // sound-group page (the list draws nothing while that page is hidden).
    void refreshPages() override {
        song::ui::SampleList& list = pages_.sampleList();
        list.SButt(list.currentPage);
    }

  private:
    InputBinding& input_;
    PageBinding& pages_;
};

}  // namespace

std::unique_ptr<ui::CommandServices> commandBinding(InputBinding& input, PageBinding& pages) {
    return std::make_unique<StartCommands>(input, pages);
}

}  // namespace yx::app
