// The page seam of the composition root: the page tables (ui_pages) that the start-up reads
// from the program folder's page description files, the arranger's constants they give the
// song, and the element names the language texts' help keys go to; and the page engine
// (ui_scene, ui_draw) that switches pages and draws the elements into the main window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/connection.h"
#include "app/main/song_tables.h"
#include "app/ui/draw/element_drawing.h"
#include "app/ui/input/key_mapper.h"
#include "app/ui/pages/graphics_pictures.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/start/start_context.h"
#include "app/ui/text/language_texts.h"
#include "app/ui/widgets/widget_object.h"
#include "platform/gui/draw/gdi.h"

namespace yx::song::ui {
class MixCommands;
class SampleList;
}  // namespace yx::song::ui

namespace yx::app {

class ArrangerWiring;
class InputBinding;
class PlaybackBinding;

// The parts made after the page engine, as its page switching, drawing and widgets reach
// them. Each is plugged in once it is made and unplugged when it goes (its connection);
// the start refuses to run while one is empty (StartContext::requiredPlugs).
struct PagePlugs {
    // The arranger.
    core::Slot<ArrangerWiring&()> arranger{"page engine: arranger"};
    core::Slot<song::ui::SampleList&()> sampleList{"page engine: sample list"};
    // The player and its parts (drums, previews).
    core::Slot<PlaybackBinding&()> player{"page engine: player"};
    // The mix commands: the mix name.
    core::Slot<song::ui::MixCommands&()> mixCommands{"page engine: mix commands"};
    // The main window's input: the object commands' state and the release commands.
    core::Slot<InputBinding&()> input{"page engine: input"};
    // SampiAus of the sample drag.
    core::Slot<void()> SampiAus{"page engine: SampiAus"};
};

class PageBinding : public ui::PageServices, public ui::text::ElementNames {
  public:
    PageBinding(ui::StartContext& k, SongTables& songTables);

    void elementStarts(bool rilo3) override { context_.elementStarts(rilo3); }
    void readPageFiles() override {
        context_.readPageFiles(k_.config.ProgrammPfad, k_.config.layout);
        context_.mixerForEdition(k_.config.ed.Rilo4());
        context_.picturesForEdition(k_.config.ed.Name, k_.config.layout);
        context_.elementsForEdition(k_.config.ProgrammPfad, k_.config.ed.Name);
    }
    void loadSpecialPictures() override { context_.loadSpecialPictures(k_.config.layout); }
    void readCoordinates() override { context_.readCoordinates(k_.config.ProgrammPfad, k_.config.layout); }
    void layoutConstants() override;
    void appendHelpText(int onr, const std::string& suffix) override { context_.appendHelpText(onr, suffix); }
    void GFX_SetActiveWindow(int32_t mainWindow) override;
    // The pad keys' pressed-since memory is emptied (entry into the main loop).
    void ClearTasten() override { ui::input::KeyMapper().ClearTasten(); }
    // The developer's debug window (the program's small windows, made after the pages, plug
    // in here; they are made before the start runs).
    core::Slot<void()> openDebugWindow{"page engine: debug window"};
    void debugWindow() override {
        openDebugWindow();
    }
    // The erase and invisible pointers from the picture folder's "erase.cur" and "null.cur".
    void CursorLaden() override;
    // The web download form Yx_http is made with the player's media forms at the first
    // AInit (it needs the HTTP object and the progress window made there); its timer runs
    // from then. Loading it here would make a second form.
    void loadDownloadWindow() override {}

    // The language texts' "H_" keys: the element whose Name equals the key takes the text.
    std::optional<int> elementNamed(std::string_view name) const override;
    void setHelpText(int element, std::string_view text) override;

    // ---- the page engine ----
    void Blender() override;
    int64_t blendStepDueInMs() override;
    int64_t frameDueInMs() override;
    void Plotpassiv(int onr) override;
    void setValue(int onr, int value) override;
    void SzeneAktivieren(const std::string& befehl, int newState) override;
    void BlendFertig() override;
    int elementValue(int onr) override;
    void setElementNow(int onr, int value) override;
    bool SeiteAktiv(int bit) override { return scene_.SeiteAktiv(bit); }
    void Textanzeige(const std::string& ziel, const std::string& text, int num) override;
    ui::widgets::Grafik_FX& widgetObject() override { return *widgets_; }
    void splashPictures(const std::string& mask, const std::string& picture) override;
    // ---- the start page ----
    void setSlider(int onr, int value) override;
    void setSliderValue(int onr, int value) override;
    void tooltipColours() override;
    ElementBox elementBox(int onr) override;
    Font font(int nr) override;
    int32_t rowHeight() override { return context_.arranger().ZeilenHoehe; }
    bool loadSliderPicture(const std::string& path) override;
    void update() override;

    ui::pages::PageContext& pages() { return context_; }
    // The graphics folder's files as the pages open them (beneath the folder, links told).
    ui::pages::GraphicsFolderPictures& graphicsPictures() { return graphicsPictures_; }
    // An element's rectangle in page pixels (empty for an unknown element).
    gdi::Rect elementRect(int32_t onr) {
        const ui::pages::ElementEintrag* e = context_.element(onr);
        if (!e) return {};
        return {e->ZielX(), e->ZielY(), e->ZielX() + e->Breite(), e->ZielY() + e->Hoehe()};
    }
    ui::scene::PageScene& scene() { return scene_; }
    ui::draw::ElementDrawing& drawing() { return drawing_; }
    // Where the parts made later plug in.
    PagePlugs& plugs() { return plugs_; }
    // The sample list.
    song::ui::SampleList& sampleList() { return plugs_.sampleList(); }
    // The quick help (when it is switched on): the help text of the help element of the shown
    // pages under a resting mouse (window coordinates) in the tooltip box; false when none shows.
    bool showQuickHelp(int32_t windowX, int32_t windowY);
    void hideQuickHelp();

  private:
    // Binds the drawing to the main window once it exists (and the blend buffer with it).
    bool attach();
    // The page tables' messages go through the program's message box.
    class Box : public ui::pages::MessageBoxPort {
      public:
        explicit Box(ui::StartContext& k) : k_(k) {}
        int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) override {
            return k_.texts->MeldungsBox(prompt, buttons, titel);
        }
        std::string programTitle() const override {
            return k_.texts->slotText(core::TextSlot::ProgramTitle);  // set before the start runs
        }

      private:
        ui::StartContext& k_;
    };

    ui::StartContext& k_;
    SongTables& songTables_;
    PagePlugs plugs_;
    Box box_;
    std::unique_ptr<ui::pages::PictureLoaderPort> pictures_;
    // Every picture the pages load goes through here: the graphics folder's are read beneath it.
    ui::pages::GraphicsFolderPictures graphicsPictures_;
    // The tooltip font the font table gives, kept for the tooltip box.
    class TooltipFont : public ui::pages::TooltipFontSeam {
      public:
        void setTooltipFont(const std::string& face, std::optional<int16_t> size) override {
            this->face = face;
            if (size) this->size = *size;
        }
        std::string face;
        int16_t size = 0;
    };
    TooltipFont tooltip_;
    ui::pages::PageContext context_;
    // The page engine and what it is bound to; the widget object reads the page tables.
    std::unique_ptr<ui::widgets::WidgetServices> widgetServices_;
    std::unique_ptr<ui::widgets::WidgetObject> widgets_;
    std::unique_ptr<ui::draw::BlendPort> blend_;
    std::unique_ptr<ui::draw::DrawServices> drawServices_;
    std::unique_ptr<ui::scene::SceneServices> sceneServices_;
    ui::draw::ElementDrawing drawing_;
    ui::scene::PageScene scene_;
    bool attached_ = false;
};


std::unique_ptr<PageBinding> pageBinding(ui::StartContext& k, SongTables& songTables);

}  // namespace yx::app
