#include "app/main/windows_binding.h"

#include "app/main/arranger_binding.h"
#include "app/main/arranger_wiring.h"
#include "app/core/connection.h"
#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/song/ui/arranger_view.h"

#include "app/ui/windows/debug_window.h"
#include "app/ui/windows/menu_window.h"
#include "app/ui/windows/tempo_dialog.h"
#include "platform/gui/gui.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/process.h"
#include "app/song/ui/sample_list.h"

namespace yx::app {

namespace {

// The sample list's drawing through library row 7198 and the list's tile context; the
// picture box Sampi is the arranger's drag picture.
class ListPicture : public ui::windows::DragPicturePort {
  public:
    ListPicture(SongTables& tables, SampleListBinding& list, PageBinding& pages)
        : tables_(tables), list_(list), pages_(pages) {}

    // (The scratch row lies inside every edition's library table.)
    void setScratchEntry(int16_t group, int32_t width, const std::string& name, const std::string& name2) override {
        song::SongContext& ctx = tables_.context();
        if (!ctx.library.valid(ui::windows::kScratchEntry)) return;
        const auto n = static_cast<size_t>(ui::windows::kScratchEntry);
        ++ctx.library.rowWrites;
        ctx.library.Gruppe[n] = group;
        ctx.library.Breite[n] = width;
        ctx.library.Name[n] = name;
        ctx.library.Name2[n] = name2;
    }
    void SampleToHdc(int32_t sample, int32_t sel) override {
        list_.list().SampleToHdc(sample, sel);
    }
    // The list's tile height; before the list has taken its geometry, the page tables' row.
    int32_t rowHeight() override {
        if (const int32_t tile = list_.list().geometry().tileHeight; tile > 0) return tile;
        return pages_.rowHeight();
    }
    gdi::HDC samplePicture() override { return list_.tileContext(); }
    // The drag picture keeps its place; it takes the size and the tile context's top-left
    // pixels (it is shown by a drag from the list, not by this).
    void setSampi(int32_t width, int32_t height) override {
        song::ui::PictureBox* sampi = arrangerSampi();
        if (!sampi) return;
        const gdi::Rect r = sampi->rect();
        sampi->place(gdi::rectAt(r.left, r.top, width, height));
        const gdi::HDC tiles = list_.tileContext();
        if (tiles && sampi->dc()) gdi::bitBlt(sampi->dc(), 0, 0, width, height, tiles, 0, 0, gdi::SRCCOPY);
    }

  private:
    // The arranger's drag picture (none before the start page set up the arranger).
    song::ui::PictureBox* arrangerSampi() { return list_.arranger().arranger().view().trackView().Sampi; }

    SongTables& tables_;
    SampleListBinding& list_;
    PageBinding& pages_;
};

// The progress window of the forms that run a job modally: VBVerlauf, whose Cancel closes
// it as the user's end of the job.
class ProgressBarWindow : public playback::ProgressWindow {
  public:
    explicit ProgressBarWindow(ui::windows::VBVerlauf& window) : window_(window) {}
    void Starten(const std::string& title) override { window_.Starten(title); }
    void showModal(int32_t intervalMs, const std::function<void()>& tick) override {
        window_.showModal(intervalMs, tick);
    }
    void SetProzent(double fraction) override { window_.SetProzent(fraction); }
    void Beenden() override { window_.Beenden(); }
    bool visible() override { return window_.open(); }
    bool cancelled() override { return window_.CancelClick; }

  private:
    ui::windows::VBVerlauf& window_;
};

}  // namespace

struct WindowsBinding::Inside {
    // The sample drag seats its handler when it is made, before the start runs, and empties
    // the seat when it goes; only its drag window drops, so a drop always finds it (an empty
    // seat reached stops the program, naming it).
    Inside(ui::StartContext& k, SongTables& tables, SampleListBinding& list, PageBinding& pages,
           core::Slot<void(int16_t Nummer)>& presetstart)
        : k(k), tables(tables), pages(pages),
          texts([&k](int32_t n) { return k.texts->textSlot(n); },
                [&k](std::string_view key) { return k.texts->text(std::string(key)); }),
          picture(tables, list, pages), drag(picture, [this] { handler->DropEreignis(drag); }), progress(texts), progressWindow(progress),
          menu(menuEnvironment(k, texts, presetstart)) {}

    // The disk and web menus of the edition the program was started as, opened on the screen
    // over the main window.
    static ui::windows::MenuEnvironment menuEnvironment(ui::StartContext& k, ui::windows::WindowTexts& texts,
                                                        core::Slot<void(int16_t Nummer)>& presetstart) {
        ui::windows::MenuEnvironment env;
        env.special = k.config.ed.Special();
        env.rilo4 = k.config.ed.Rilo4();
        env.popup = [&k](const std::vector<gui::MenuItem>& items, gui::Point at, int* child) {
            const gui::HWND owner = k.mainWindow->handle();
            // The point is in the main window's client area; the menu opens on the screen.
            if (owner) at = gui::clientToScreen(owner, at);
            // Both levels of a menu are drawn in the message box skin's look.
            return k.texts->MakeMenue(owner, items, at, child);
        };
        env.text = texts.key;
        env.presetstart = [&presetstart](int16_t n) { presetstart(n); };
        env.normalPointer = [&k] { k.mainWindow->ptr(ui::Pointer::Normal); };
        return env;
    }

    ui::StartContext& k;
    SongTables& tables;
    PageBinding& pages;
    ui::windows::WindowTexts texts;
    ListPicture picture;
    ui::windows::Yx_Drag drag;
    core::Seat<DropHandler> handler{"the sample drag's drop handler"};
    ui::windows::VBVerlauf progress;
    ProgressBarWindow progressWindow;
    ui::windows::MenuWindow menu;
    std::unique_ptr<ui::windows::R3Form> debug;
    bool debugShown = false;
};

WindowsBinding::WindowsBinding(ui::StartContext& k, SongTables& tables, SampleListBinding& list, PageBinding& pages)
    : in_(std::make_unique<Inside>(k, tables, list, pages, presetstart)) {
    k.requiredPlugs.require(presetstart);
}

WindowsBinding::~WindowsBinding() = default;

ui::windows::Yx_Drag& WindowsBinding::drag() { return in_->drag; }

void WindowsBinding::setDropHandler(DropHandler* handler) {
    if (handler)
        in_->handler.put(*handler);
    else
        in_->handler.clear();
}

DropHandler& WindowsBinding::dropHandler() { return in_->handler.get(); }

void WindowsBinding::showHelp() {
    ui::StartContext& k = in_->k;
    ui::windows::HelpEnvironment env;
    env.InstallWurzel = k.config.InstallWurzel;
    env.HilfeDatei = k.config.ed.HilfeDatei;
    env.ProgrammPfad = k.config.ProgrammPfad;
    env.exists = [](const std::string& p) { return sys::fileExists(p); };
    env.open = [](const std::string& p) { return sys::openWithDesktop(p); };
    env.log = [](const std::string& line) { sys::debugLog(line); };
    env.tell = [&k](const std::string& text) {
        k.texts->MeldungsBox(text, static_cast<int>(core::kExclamationOk),
                             k.texts->slotText(core::TextSlot::HelpPromptCaption));
    };
    song::SongContext& song = in_->tables.context();
    env.SchnellHilfe = &song.LibHeader.SchnellHilfe;
    env.BibliothekGeaendert = &song.BibliothekGeaendert;
    ui::windows::yxhelp help(in_->texts, std::move(env));
    help.show();
}

void WindowsBinding::DiskMenueZeigen(int32_t art, int32_t x, int32_t y) { in_->menu.DiskMenueZeigen(art, x, y); }

int16_t WindowsBinding::MenueArt() const { return in_->menu.MenueArt; }

void WindowsBinding::showTempoDialog() {
    core::StretchTempos& s = in_->k.playbackState.stretch;
    ui::windows::TimeStretch dialog(in_->texts, s.SourceBPM, s.ZielBPM);
    dialog.show();
}

std::optional<std::pair<std::string, std::string>> WindowsBinding::rename(const std::string& text1,
                                                                          const std::string& text2,
                                                                          const std::string& label4) {
    std::optional<std::pair<std::string, std::string>> named;
    ui::windows::Msg window(in_->texts, [&named](const std::string& a, const std::string& b) { named.emplace(a, b); });
    window.show(text1, text2, label4);
    return named;
}

int32_t WindowsBinding::SourceBPM() { return in_->k.playbackState.stretch.SourceBPM; }
int32_t WindowsBinding::ZielBPM() { return in_->k.playbackState.stretch.ZielBPM; }

ui::windows::VBVerlauf& WindowsBinding::progress() { return in_->progress; }

playback::ProgressWindow& WindowsBinding::progressWindow() { return in_->progressWindow; }

void WindowsBinding::openDebugWindow() {
    ui::StartContext& k = in_->k;
    if (!in_->debug)
        in_->debug = std::make_unique<ui::windows::R3Form>(ui::windows::R3Form::Environment{
            [&k] { ui::Schluss(k); }, [&k](int32_t b) { ui::EndeMeldung(k, b); }, &in_->debugShown});
    in_->debug->load();
}

}  // namespace yx::app
