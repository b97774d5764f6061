// The skinned scenes of the module library: scene management (loading the skin, sizes,
// start and end), the scene form and its borderless scene window with the quick tip, the
// window registry and the pointer-following move, element painting, the scene tick, the
// mouse on scenes and the buttons with their cross-fades.
//
// One SceneModule serves one ModuleContext and is installed as its ModuleHooks, so the life
// cycle, the dispatcher and the class reach the scenes through the hooks they already call.
// Everything runs on the host's user-interface thread; nothing is locked and nothing runs on
// its own: all timed behaviour happens in SzenenTick. Member names that mirror the module's
// own procedures and variables keep those names so each rule can be traced.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "modules/automation/module_context.h"
#include "platform/gui/gui.h"
#include "platform/kit/collection.h"

namespace yx::scenes {

using gui::HWND;
using kit::Long;
using module::ModuleContext;
using skin::SkinBitmap;
using skin::SkinElement;

class SceneModule;
class SceneWindow;

// The window of a special element ("Yx_Equilizer", "Yx_Scratch", "Yx_Samplelist",
// "Yx_TextFeld", "Yx_WaveShow"). init places it for its element, Start shows it as a child
// of the scene window; close takes it down when the scene ends.
class SpecialWindow {
  public:
    virtual ~SpecialWindow() = default;
    virtual void init(SceneWindow& window, HWND hwnd, const std::string& elementName) = 0;
    virtual void Start() = 0;
    virtual void close() {}
    virtual HWND hwnd() const { return 0; }
};
// Makes a special window of a sub-type; null for a sub-type it does not know.
using SpecialWindowFactory = std::function<std::shared_ptr<SpecialWindow>(const std::string& subtyp)>;

// A skin colour: the hexadecimal digits after "&H", blue, green, red ("0000FF" is red);
// false when they are empty or no number.
bool hexColour(std::string_view digits, gdi::ColorRef& out);

// The picture cross-fade's eight calls. The default is the linked fader library.
class FadeLibrary {
  public:
    virtual ~FadeLibrary() = default;
    virtual void SetDimensions(int32_t width, int32_t height);
    virtual void SetSource0(const uint8_t* bits, int32_t stride, int32_t x, int32_t y);
    virtual void SetSource1(const uint8_t* bits, int32_t stride, int32_t x, int32_t y);
    virtual void SetDestination(uint8_t* bits, int32_t stride, int32_t x, int32_t y);
    virtual void Begin();
    virtual void SetParam(const char* name, int32_t value);
    virtual void Blend(float t);
    virtual void End();
};

// The element steps that belong to the sliders, scrollers, step matrix, equaliser and tools.
// The scenes call them at the places their rules name; each default does nothing.
class ElementParts {
  public:
    virtual ~ElementParts() = default;
    // ---- tick steps ----
    virtual void AktualisiereTaktleiste() {}
    virtual void MatrixZiehen(Long index) {}
    virtual void LiveScratchTick() {}
    virtual void AnimiereTurntableL(Long item) {}
    virtual void RufeScratchControl(Long index) {}
    virtual void ZieheRegler(Long index) {}
    virtual void ZieheScroller(Long index) {}
    virtual void RobotVoiceZuruecksetzen() {}
    // ---- mouse and painting ----
    virtual void SetzeReglerZeiger(Long index) {}
    virtual void SetzeReglerPhase(Long index, SkinBitmap& picture) {}
    virtual void ZeichneScroller(SceneWindow& window, Long index) {}
    virtual void MatrixKlick(Long index) {}
    virtual void StopLiveScratch() {}
    virtual void StopRecScratch() {}
    virtual void SetzeMauszeigerNormal() {}
    // The equaliser view is started: its stored band values go to it.
    virtual void equaliserStarted(Long index) {}
    // ---- tool steps the module library's hooks reach ----
    virtual void scratchWindowEnd() {}
    virtual void scratchMouseSpeedFollows() {}
    // ---- the step matrix at a mode start ----
    virtual void clearMatrixRows() {}
    virtual void LeseMatrixView() {}
    virtual void LeseMatrixAktiv() {}
};

// The scene form YaxoForm1: never shown, it holds the visible scene window.
struct SceneForm {
    std::shared_ptr<SceneWindow> AForm;
    bool loaded = false;  // the scene table's skin data was read by this form
};

// The borderless scene window (YxFrame) with its quick tip (HelpPic) and the measuring of
// the tip text (HelpText). Pixel coordinates throughout.
class SceneWindow : public std::enable_shared_from_this<SceneWindow> {
  public:
    explicit SceneWindow(SceneModule& module) : module_(module) {}
    ~SceneWindow();
    SceneWindow(const SceneWindow&) = delete;
    SceneWindow& operator=(const SceneWindow&) = delete;

    // Creates the window (hidden, no border or caption) and registers it for moving.
    HWND load();
    // Unregisters and destroys the window; the object stays and can load again.
    void unload();
    HWND hwnd() const { return hwnd_; }
    bool loaded() const { return hwnd_ != 0; }

    void ShowQuicktip(Long elementIndex);
    void HideQuickTip();
    void SetQuicktipBackColor(const std::string& colour);
    void SetQuicktipForeColor(const std::string& colour);
    void SetQuicktipFont(const std::string& fontName) { tipFont = fontName; }
    void SetQuicktipFontSize(Long size) { tipFontSize = size; }

    std::string tag;
    int mousePointer = 0;  // the window's own pointer: 11 while the scratch tool plays or saves
    gdi::ColorRef textColor = 0;  // the element text colour, kept between texts
    // The quick-tip look.
    gdi::ColorRef tipBackColor = 0xE1FFFF, tipForeColor = 0;
    std::string tipFont = "MS Sans Serif";
    Long tipFontSize = 8;
    bool tipBold = false;
    HWND helpPic() const { return helpPic_; }

  private:
    intptr_t handle(uint32_t msg, intptr_t wp, intptr_t lp);

    SceneModule& module_;
    HWND hwnd_ = 0;
    HWND helpPic_ = 0;
};

class SceneModule : public module::ModuleHooks {
  public:
    explicit SceneModule(ModuleContext& ctx);
    ~SceneModule() override;
    SceneModule(const SceneModule&) = delete;
    SceneModule& operator=(const SceneModule&) = delete;

    ModuleContext& context() { return ctx_; }
    skin::SkinStore& store() { return ctx_.store; }
    void setSpecialWindowFactory(SpecialWindowFactory f) { specialFactory_ = std::move(f); }
    const SpecialWindowFactory& specialWindowFactory() const { return specialFactory_; }
    // Null restores the linked library.
    void setFadeLibrary(FadeLibrary* f) { fade_ = f ? f : &defaultFade_; }
    // Null restores the parts that do nothing.
    void setElementParts(ElementParts* p) { parts_ = p ? p : &defaultParts_; }
    ElementParts& parts() { return *parts_; }
    // The vocoder's and the robot voice's routines go to `tools`; null: they do nothing.
    void setToolHooks(module::ModuleHooks* tools) { tools_ = tools; }

    // ---- hooks of the module library ----
    void LadeSkin(ModuleContext& ctx, const std::string& skinordner) override;
    void StarteSzenen(ModuleContext& ctx, const std::string& szene) override;
    void BeendeSzenen(ModuleContext& ctx, const std::string& szene) override;
    void SzenenTick(ModuleContext& ctx) override;
    Long SzenenBreite(ModuleContext& ctx, const std::string& szene) override;
    Long SzenenHoehe(ModuleContext& ctx, const std::string& szene) override;
    Long GetSzenenHwnd(ModuleContext& ctx) override { return SzenenFensterHwnd; }
    void SetButtonState(ModuleContext& ctx, const std::string& element, const std::string& state) override;
    void PaintElement(ModuleContext& ctx, const std::string& element) override;
    void closeLeftoverWindows(ModuleContext& ctx) override;
    void attachSceneWindow(ModuleContext& ctx, Long hwnd) override;
    void showCurrentForm(ModuleContext& ctx) override;
    void focusElementWindow(ModuleContext& ctx, const std::string& element) override;
    void minimizeCurrentForm(ModuleContext& ctx) override;
    void BewegeFenster(ModuleContext& ctx, Long x, Long y) override;
    void setMousePointer(ModuleContext& ctx, int pointer) override;
    void scratchWindowEnd(ModuleContext&) override { parts().scratchWindowEnd(); }
    void scratchMouseSpeedFollows(ModuleContext&) override { parts().scratchMouseSpeedFollows(); }
    void vocoderStart(ModuleContext& c) override { if (tools_) tools_->vocoderStart(c); }
    void vocoderEnd(ModuleContext& c) override { if (tools_) tools_->vocoderEnd(c); }
    void vocoderStopPlayback(ModuleContext& c) override { if (tools_) tools_->vocoderStopPlayback(c); }
    void vocoderReinitialise(ModuleContext& c) override { if (tools_) tools_->vocoderReinitialise(c); }
    void speechOutputEnd(ModuleContext& c) override { if (tools_) tools_->speechOutputEnd(c); }
    void robotVoiceEnd(ModuleContext& c) override { if (tools_) tools_->robotVoiceEnd(c); }
    void clearMatrixRows(ModuleContext&) override { parts().clearMatrixRows(); }
    void LeseMatrixView(ModuleContext&) override { parts().LeseMatrixView(); }
    void LeseMatrixAktiv(ModuleContext&) override { parts().LeseMatrixAktiv(); }

    // ---- scene management ----
    void LadeApplikation(const std::string& skinPath);
    void Zeigen(SceneForm& form, const std::string& szene);
    void ZeichneSzene(SceneWindow& window, Long szene);

    // ---- window registry and move ----
    void FensterAnmelden(HWND hwnd);
    void FensterAbmelden(HWND hwnd);
    void BewegeFenster(HWND hwnd, float x, float y);
    void FensterZiehen(HWND hwnd, float x, float y);
    void SetzeFensterMaske(HWND, const std::string&, Long, Long) {}
    bool windowMoving(HWND hwnd) const;
    // A key on the scene window: reported to the host; Alt+F4 asks to close.
    void reportKey(Long keyCode, Long shift);

    // ---- painting ----
    void BlitElement(SceneWindow& window, const SkinBitmap& picture, const SkinElement& element, Long offsetX, Long offsetY);
    void BlitElementDirekt(SceneWindow& window, const SkinBitmap& picture, const SkinElement& element, Long offsetX,
                           Long offsetY);
    void BlitElementOhneUpdate(SceneWindow& window, const SkinBitmap& picture, const SkinElement& element, Long offsetX,
                               Long offsetY);
    void ZeichneElementText(SceneWindow& window, const SkinBitmap& picture, const SkinElement& element);
    void ZeigeElement(Long index);
    void BlitElementAusschnitt(SceneWindow& window, const std::string& elementName, const std::string& state,
                               Long sourceOffsetX, Long sourceOffsetY, Long width, Long height, Long targetOffsetX,
                               Long targetOffsetY);
    void PaintElement(SceneWindow& window, const std::string& elementName, Long offsetX, Long offsetY);
    void PaintElementDirekt(SceneWindow& window, const std::string& elementName, Long offsetX, Long offsetY);
    void KachelnHorizontal(Long pictureIndex, Long elementIndex, Long start, Long length);
    void KachelnVertikal(Long pictureIndex, Long elementIndex, Long start, Long length);
    void ZeichneSzenenElemente(SceneWindow& window, Long szene);
    // The text as it reaches DrawText: looked up, "&" doubled, shortened with "..." to fit.
    std::string fittedText(gdi::HDC dc, const SkinBitmap& picture, const SkinElement& element);
    // The point size the element text is drawn in: the realised size of `points` scaled by
    // the screen's twips per pixel over 15, truncated.
    double elementTextPoints(const std::string& face, Long points, bool bold) const;

    // ---- mouse ----
    Long FindeElement(float x, float y) const;
    void ElementMouseDown(SceneWindow& window, int button, int shift, float x, float y);
    void ElementMouseMove(SceneWindow& window, int button, int shift, float x, float y);
    void ElementMouseUp(SceneWindow& window, int button, int shift, float x, float y);

    // ---- buttons ----
    void SetButtonState(SceneWindow& window, const std::string& elementName, const std::string& state);
    void FadeButton(Long index);

    // ---- tick ----
    void SzenenTick();
    void SetzeVolumeSlider(Long index);

    // ---- module state ----
    kit::KeyedCollection<std::shared_ptr<SceneForm>> FensterListe;
    std::shared_ptr<SceneWindow> AktuelleForm;
    Long SzenenFensterHwnd = 0;
    std::vector<std::shared_ptr<SpecialWindow>> SpezialFenster{1};
    // The scene on show: its converted size bounds the quick tip.
    Long shownScene = 0;

    float LetzteMausX = 0, LetzteMausY = 0;
    std::string LetztesMausEreignis;
    Long LetzteEingabeZeit = 0;
    Long QuicktipElement = 0;
    bool QuicktipSichtbar = false;
    bool MausGedrueckt = false;
    bool ElementGedrueckt = false;
    Long LetztesRolloverElement = 0;
    bool LiveCursorAn = false;
    // The robot voice's flags and the tick's own memory of them.
    bool SprachausgabeLaeuft = false, FxSzeneAngefordert = false, SprachdateiAngefordert = false;
    bool SpracheLief = false;
    // The screen's pointer: 0 default, 11 hourglass, 99 the empty custom pointer.
    int screenPointer = 0;
    // A pointer of its own that a special window showed while the mouse was over it (the scratch
    // window's pen); the scene's own mouse moves put the arrow back in its place.
    gui::HCURSOR windowPointer = 0;
    // Twips per pixel of the screen (15 at 96 pixels per inch, 12 at 120).
    int twipsPerPixel = gui::kTwipsPerPixel;

    using IndexList = kit::KeyedCollection<Long>;
    IndexList SliderListe, ScrollerListe, MatrixListe, FadeListe, DrehListe, ScratchControlListe;

    // A push button waiting to spring back: its element and the press time.
    struct SpringBack {
        Long index;
        Long pressedAt;
        std::weak_ptr<SceneWindow> window;
    };
    std::vector<SpringBack> springBacks;
    // The scratch tool's right record is held by a press on its platter: it scratches under
    // the mouse until the release.
    bool recordHeld = false;
    static constexpr Long kPushSpringBackMs = 100;

  private:
    friend class SceneWindow;
    enum class Copy { WithUpdate, Direct, WithoutUpdate };
    void blit(Copy how, SceneWindow& window, const SkinBitmap& picture, const SkinElement& element, Long offsetX,
              Long offsetY);
    void paintByName(SceneWindow& window, const std::string& elementName, Long offsetX, Long offsetY, Copy how);
    SkinElement* element(Long index);
    const SkinBitmap* sourcePicture(const std::string& name) const;
    SkinBitmap* sourcePictureMutable(const std::string& name);
    SkinBitmap* targetPicture(const std::string& name);
    Long now() const;
    void pressToggle(SceneWindow& window, Long i);
    void pressSlider(Long i, float x, float y);
    void pressScroller(Long i, float x, float y);
    void runSpringBacks();
    void closeSpecialWindows();
    void endFade(Long index, const std::string& name);
    Long convertedSize(Long v) const;

    // Fonts of element texts, made once per face, size and weight and kept for the module's
    // life; the realised size of each requested one.
    gdi::HFONT textFont(const std::string& face, double points, bool bold);
    struct FontKey {
        std::string face;
        double points;
        bool bold;
        bool operator<(const FontKey& o) const {
            return std::tie(face, points, bold) < std::tie(o.face, o.points, o.bold);
        }
    };
    std::map<FontKey, gdi::HFONT> fonts_;
    mutable std::map<FontKey, double> realisedPoints_;
    // Texts already fitted, by text key, font and width (the texts are read once per skin).
    struct FitKey {
        std::string text;
        gdi::HFONT font;
        Long width;
        bool operator<(const FitKey& o) const { return std::tie(font, width, text) < std::tie(o.font, o.width, o.text); }
    };
    std::map<FitKey, std::string> fitted_;
    static constexpr std::size_t kMaxFittedTexts = 4096;

    struct MoveState {
        bool hasGrab = false;
        float grabX = 0, grabY = 0;
        bool moving = false;
    };
    std::map<HWND, MoveState> moves_;

    ModuleContext& ctx_;
    SpecialWindowFactory specialFactory_;
    std::map<std::string, std::shared_ptr<SpecialWindow>> sharedSpecial_;
    FadeLibrary defaultFade_;
    FadeLibrary* fade_ = &defaultFade_;
    ElementParts defaultParts_;
    ElementParts* parts_ = &defaultParts_;
    module::ModuleHooks* tools_ = nullptr;
};

// The scenes of this loaded library, installed as the hooks of its context.
SceneModule& libraryScenes();

}  // namespace yx::scenes
