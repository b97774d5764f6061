#include "app/main/input_binding.h"

#include "app/core/text_slots.h"
#include "platform/sys/files.h"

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
        if (!k_.texts) return WindowPort::MeldungsBox(slot, buttons, titleSlot);
        return k_.texts->MeldungsBox(k_.texts->textSlot(slot), buttons, k_.texts->textSlot(titleSlot));
    }
    std::string text(std::string_view key) override { return k_.texts ? k_.texts->text(std::string(key)) : ""; }
    void pauseMs(int32_t ms) override { k_.clockSvc->pauses(ms); }
    int64_t nowMs() override { return k_.clockSvc->now(); }
    bool fileExists(const std::string& path) override { return sys::fileExists(path); }
    void deleteFile(const std::string& path) override { (void)sys::deleteFile(path); }

  private:
    ui::StartContext& k_;
};

class ProgramSound : public ui::commands::SoundPort {
  public:
    explicit ProgramSound(ui::StartContext& k) : k_(k) {}
    std::string AufnahmeTemp() override { return k_.audio.AufnahmeTemp; }

  private:
    ui::StartContext& k_;
};

class Binding : public InputBinding {
  public:
    Binding(ui::StartContext& k, song::SongContext& song, ui::pages::ElementTabelle& elements,
            ui::commands::LooksPort& looks, const bool* startFertig)
        : k_(k),
          window_(k),
          sound_(k),
          commands_(ui::commands::CommandContext{elements, k.config.ed, k.config.layout, song, k.playbackState,
                                                 *k.playbackServices, *k.engine, looks, window_, view_, sound_}),
          startFertig_(startFertig),
          routing_(ui::input::RoutingContext{
              commands_, widgets_,
              ui::input::StartFlags{&k.startup.SplashAktiv, &k.startup.ErsteAktivierung, &startFertigCopy_,
                                    [&k] {
                                        if (k.loop.SchlussZustand == ui::ShutDownState::Begun)
                                            k.loop.SchlussZustand = ui::ShutDownState::InputSeen;
                                    },
                                    [&k] { return k.loop.Herunterfahren; }},
              {}}) {}

    bool mouse(const core::MouseEvent& e) override {
        startFertigCopy_ = startFertig_ && *startFertig_;
        if (e.doubleClick) {
            routing_.doubleClick();
        } else if (e.button == 0) {
            routing_.move(e.held, e.shift, e.x, e.y);
        } else if (e.down) {
            routing_.press(e.button, e.shift, e.x, e.y);
        } else {
            routing_.release(e.button, e.shift, e.x, e.y);
        }
        return true;
    }

    bool drop(const gui::DropData& d, bool dragOver) override {
        startFertigCopy_ = startFertig_ && *startFertig_;
        const ui::input::DragData data{d.files, d.text};
        if (dragOver) return routing_.dragOver(data);
        if (!startFertigCopy_) return false;
        routing_.dropWithoutDragOver(data, d.screen.x, d.screen.y);
        return true;
    }

    ui::commands::ObjectCommands& commands() override { return commands_; }
    ui::input::MouseRouting& routing() override { return routing_; }

  private:
    ui::StartContext& k_;
    ProgramWindow window_;
    ui::commands::SongViewPort view_;
    ProgramSound sound_;
    ui::commands::WidgetInput widgets_;
    ui::commands::ObjectCommands commands_;
    const bool* startFertig_;
    bool startFertigCopy_ = false;
    ui::input::MouseRouting routing_;
};

}  // namespace

std::unique_ptr<InputBinding> inputBinding(ui::StartContext& k, song::SongContext& song,
                                           ui::pages::ElementTabelle& elements, ui::commands::LooksPort& looks,
                                           const bool* startFertig) {
    return std::make_unique<Binding>(k, song, elements, looks, startFertig);
}

}  // namespace yx::app
