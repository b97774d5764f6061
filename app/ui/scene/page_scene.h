// Page switching: the page mask, SzeneAktivieren with its steps in order, the loaded look
// pictures of the main page and the overlay, the element states of radio groups and sound
// groups, and the page sliders. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/connection.h"
#include "app/core/edition.h"
#include "app/core/layout.h"
#include "app/ui/draw/element_drawing.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/scene/scene_services.h"
#include "app/ui/widgets_api/grafik_fx.h"

namespace yx::ui::scene {

// The time-stretch tempo sliders' rule: the Wert for tempo t at base tempo b (half the base
// tempo at 0, twice it at 32767, evenly in between); the slider's internal value is
// 32767 - Wert, as for every horizontal slider.
int32_t tempoSliderValue(int32_t basisTempo, int32_t tempo);

// The page state of the main window.
struct SceneState {
    int32_t SeitenMaske = 0;
    int16_t HauptSeite = 0;
    int16_t ZusatzSeite = 0;
    draw::PictureSet ZusatzBild{};
    std::string extraPictureFile;
    bool EffektLoop = false, StretchLoop = false;
    bool ReglerAktiv = false;
    std::array<int16_t, 97> ReglerObjekt{};
    int16_t GruppenKnopf = 71, DrumGruppenKnopf = 417;
    int16_t BlinkGruppe = 0;
    int64_t BlinkStart = 0;
    // Set while a page's view takes Esc for itself (the key routing's Esc guard); every
    // switch clears it.
    bool escGuard = false;
    // The quick-slider picture (loaded by the start page).
    draw::PictureSet QReglerBild{};
};

struct SceneSetup {
    pages::PageContext& pages;
    draw::ElementDrawing& drawing;
    widgets::Grafik_FX& widgets;
    pages::PictureLoaderPort& pictures;
    SceneServices& services;
    const core::Layout& layout;
    const core::Edition& edition;
    // The screen's size in pixels (BildschirmBreite, BildschirmHoehe).
    int32_t BildschirmBreite = 0, BildschirmHoehe = 0;
};

class PageScene;

// A page a feature adds to the switch: its word, its bit in the page mask, its page button
// (lit while it is the main page) and its line in the page file as a main page, with its own
// steps. The pages are switched in the order they were added, after the pages of the scene.
class PageSteps {
  public:
    virtual ~PageSteps() = default;
    virtual std::string_view word() const = 0;
    virtual int32_t bit() const = 0;
    virtual int32_t button() const = 0;
    virtual int32_t pageLine() const = 0;
    // The page chosen: the mask and the buttons.
    virtual void choose(PageScene& scene, int32_t NeuerZustand) = 0;
    // The switch's step with this number, while the page is the main page switched in.
    virtual void switchedIn(PageScene& scene, int32_t number) = 0;
    // Every switch that leaves the page out: its tool windows go.
    virtual void leftOut(PageScene& scene) = 0;
};

// A view a feature shows on one of the scene's pages (not a page of its own): on every switch
// that leaves the page of the bit shown, `shown` runs at the step numbered shownAt, after the
// scene's own work of that step; on every switch that leaves it out, `leftOut` runs with the
// tool windows (step 13), before the scene's own.
struct ViewOnPage {
    int32_t bit = 0;
    int32_t shownAt = 0;
    std::function<void()> shown;
    std::function<void()> leftOut;
};

class PageScene {
  public:
    explicit PageScene(const SceneSetup& setup);

    // ---- page mask ----
    void SPlus(int32_t bild) { state_.SeitenMaske |= bild; }
    void SMinus(int32_t bild) {
        if (SeiteAktiv(bild)) state_.SeitenMaske -= bild;
    }
    bool SeiteAktiv(int32_t bild) const { return (state_.SeitenMaske & bild) > 0; }

    void SzeneAktivieren(std::string_view befehl, int32_t NeuerZustand);
    // A feature's page joins the switch; it stays until removed (before it goes).
    void addPage(PageSteps& page);
    void removePage(PageSteps& page);
    // Whether one of the pages features added is shown.
    bool featurePageShown() const;
    // A view a feature shows on a page of the scene joins the switch; it stays while the
    // returned connection lives (the scene outlives it).
    [[nodiscard]] core::Connection addView(ViewOnPage view);
    // A main page chosen by its button: lit, it switches the other main pages out (the
    // sounds stop first unless stopWord is empty); off, the main page comes back.
    void chooseMainPage(int32_t button, int32_t bit, std::optional<std::string_view> stopWord);
    void G_AInit(const std::string& pfad);
    void AktiviereElemente(int32_t szene);
    void RadioGruppeSetzen(int32_t onr, int32_t von, int32_t bis);
    void AktiviereGruppe(int32_t onr, int16_t umschalt, std::string_view modus);
    // The timer's answer to a group page with no group button chosen: the current group's
    // button (on the pad page a drum group's, else the last drum group button) is chosen
    // through AktiviereGruppe with an empty text.
    void reactivateGroup();
    bool InGruppe(int32_t num, int32_t gruppe) const;
    void ReglerAktivieren();
    void ReglerCloseAll();

    // The screen's size, once the start-up knows it.
    void setScreen(int32_t breite, int32_t hoehe) {
        screenWidth_ = breite;
        screenHeight_ = hoehe;
    }
    // Frees the loaded look pictures (the end of the run).
    void releasePictures();

    SceneState& state() { return state_; }
    const SceneState& state() const { return state_; }
    // The element's Wert (0 outside the table) and setting it.
    int32_t wert(int32_t onr) const;
    void setWert(int32_t onr, int32_t w);

    // What a page's own steps draw with and call.
    draw::ElementDrawing& drawing() { return drawing_; }
    SceneServices& services() { return services_; }
    const core::Edition& edition() const { return edition_; }
    // The status line's text for the page shown.
    void setStatusText();

  private:
    // Each page's own steps of the switch, one entry per page in one table (page_scene.cpp):
    // SzeneAktivieren looks the page up by its word, and runs the steps of the main page
    // switched in by their numbers in the switch, among the steps all pages share.
    struct PageSwitch;
    static std::span<const PageSwitch> pageSwitches();
    // The steps numbered first..last of the main pages switched in, in number order.
    void runPageSteps(int32_t first, int32_t last);

    // The pages chosen (the mask and the buttons).
    void chooseMainPage(int32_t NeuerZustand);
    void chooseMatrix(int32_t NeuerZustand);
    void choosePads(int32_t NeuerZustand);
    void chooseEffect(int32_t NeuerZustand);
    void chooseMixer(int32_t NeuerZustand);
    void chooseOutputStage(int32_t NeuerZustand);
    void chooseStretch(int32_t NeuerZustand);
    // The main pages switched in.
    void mainPageRows();
    void mainPageDrawn();
    void mainPageLast();
    void matrixRows();
    void matrixShown();
    void padsEntering();
    void padsShown();
    void effectEntering();
    void effectShown();

    void mainPageStep(int32_t button, int32_t otherButton, int32_t bit, std::optional<std::string_view> effektstop);
    // The bits and buttons of every main page, the scene's and the added ones.
    std::vector<int32_t> mainPageBits() const;
    std::vector<int32_t> mainPageButtons() const;
    void overlayStep(int32_t button, int32_t bit, int32_t NeuerZustand, int32_t closeA, int32_t bitA, int32_t closeB,
                     int32_t bitB);
    bool showMainPicture(int32_t pageIndex);
    void overlayChange(bool mainChanged, bool& listToRedraw);
    void tempoSliders(bool stretchCall);
    SpurenAnsicht arrangerView() const;

    pages::PageContext& pages_;
    draw::ElementDrawing& drawing_;
    widgets::Grafik_FX& widgets_;
    pages::PictureLoaderPort& pictures_;
    SceneServices& services_;
    const core::Layout& layout_;
    const core::Edition& edition_;
    int32_t screenWidth_, screenHeight_;
    SceneState state_;
    std::vector<PageSteps*> addedPages_;
    // The views features added to the scene's pages (addView), each with its id.
    std::vector<std::pair<uint64_t, ViewOnPage>> addedViews_;
    uint64_t nextViewId_ = 0;
    // The shown steps numbered `number` of the views whose pages are shown.
    void viewsShown(int32_t number);
    // The views whose pages the switch leaves out.
    void viewsLeftOut();
    bool zeroTempoLogged_ = false;
};

}  // namespace yx::ui::scene
