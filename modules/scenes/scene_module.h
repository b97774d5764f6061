// The skinned scenes of the module library: scene management (loading the skin, sizes,
// start and end), the scene form and its borderless scene window with the quick tip, the
// window registry and the pointer-following move, element painting, the scene tick, the
// mouse on scenes and the buttons with their cross-fades.
//
// One SceneModule serves one ModuleContext and is the ModuleHooks it is built with, so the
// life cycle, the dispatcher and the class reach the scenes through the hooks they already
// call. The parts built on the scenes (value elements, scratch tool, sound tools, special
// windows) are reached through the SceneParts the scenes are built with.
// Everything runs on the host's user-interface thread; nothing is locked and nothing runs on
// its own: all timed behaviour happens in SzenenTick. Member names that mirror the module's
// own procedures and variables keep those names so each rule can be traced.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
    virtual void close() = 0;
    virtual HWND hwnd() const = 0;
};

// A skin colour: the hexadecimal digits after "&H", blue, green, red ("0000FF" is red);
// false when they are empty or no number.
bool hexColour(std::string_view digits, gdi::ColorRef& out);

// The picture cross-fade's eight calls, made on the linked fader library.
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
// The linked fader library, one per loaded module library.
FadeLibrary& linkedFade();

// The steps of the value elements (sliders, knobs, scrollers and the step matrix) that the
// scenes call at the places their rules name.
class ValueSteps {
  public:
    virtual ~ValueSteps() = default;
    // ---- tick steps ----
    virtual void AktualisiereTaktleiste() = 0;
    virtual void MatrixZiehen(Long index) = 0;
    virtual void ZieheRegler(Long index) = 0;
    virtual void ZieheScroller(Long index) = 0;
    // ---- mouse and painting ----
    virtual void SetzeReglerZeiger(Long index) = 0;
    virtual void SetzeReglerPhase(Long index, SkinBitmap& picture) = 0;
    virtual void ZeichneScroller(SceneWindow& window, Long index) = 0;
    virtual void MatrixKlick(Long index) = 0;
    // ---- the step matrix at a mode start ----
    virtual void clearMatrixRows() = 0;
    virtual void LeseMatrixView() = 0;
    virtual void LeseMatrixAktiv() = 0;
};

// The scratch tool's steps in the scene tick, the mouse and the module's end.
class ScratchSteps {
  public:
    virtual ~ScratchSteps() = default;
    virtual void LiveScratchTick() = 0;
    virtual void AnimiereTurntableL(Long item) = 0;
    virtual void RufeScratchControl(Long index) = 0;
    virtual void StopLiveScratch() = 0;
    virtual void StopRecScratch() = 0;
    virtual void SetzeMauszeigerNormal() = 0;
    virtual void scratchWindowEnd() = 0;
    // The scratch window's SetMouseSpeedScratch(ScratchMausSpeed), then PaintTempFadenFlow.
    virtual void scratchMouseSpeedFollows() = 0;
};

// The sound tools' routines (vocoder and robot voice) that the core and the scene tick reach.
class ToolSteps {
  public:
    virtual ~ToolSteps() = default;
    virtual void vocoderStart() = 0;
    virtual void vocoderEnd() = 0;
    virtual void vocoderStopPlayback() = 0;
    virtual void vocoderReinitialise() = 0;
    virtual void speechOutputEnd() = 0;
    virtual void robotVoiceEnd() = 0;
    // The robot voice's reset after the scene tick noticed the end of an output.
    virtual void robotVoiceReset() = 0;
    // The tools' timed steps, at the start of each scene tick.
    virtual void toolTick() = 0;
};

// What a scene module needs from the parts built on it, answered by the composition that
// owns them all. The scenes are given it when they are built and ask it only once the
// composition is whole (never while it is being made), so every part exists by then.
class SceneParts {
  public:
    virtual ValueSteps& values() = 0;
    virtual ScratchSteps& scratch() = 0;
    virtual ToolSteps& tools() = 0;
    // Makes the window of a special element's sub-type; null for a sub-type no part knows
    // (the scene paint then leaves its slot empty).
    virtual std::shared_ptr<SpecialWindow> specialWindow(const std::string& subtyp) = 0;

  protected:
    ~SceneParts() = default;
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
    // The hooks of `ctx`, which is built after the scenes and goes before them: nothing here
    // touches it while it is made or after it is gone. The cross-fades go to fade (the linked
    // fader library, linkedFade(), in the program); the steps of the parts built on the scenes
    // to `parts`, which is only kept here.
    SceneModule(ModuleContext& ctx, FadeLibrary& fade, SceneParts& parts);
    ~SceneModule() override;
    SceneModule(const SceneModule&) = delete;
    SceneModule& operator=(const SceneModule&) = delete;

    ModuleContext& context() { return ctx_; }
    skin::SkinStore& store() { return ctx_.store; }
    // The parts built on these scenes.
    std::shared_ptr<SpecialWindow> specialWindow(const std::string& subtyp) { return parts_.specialWindow(subtyp); }
    ValueSteps& values() { return parts_.values(); }
    ScratchSteps& scratch() { return parts_.scratch(); }
    ToolSteps& tools() { return parts_.tools(); }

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
    void messageBox(ModuleContext& ctx, const std::string& text) override;
    int16_t keyState(int virtualKey) override;
    void scratchWindowEnd(ModuleContext&) override { scratch().scratchWindowEnd(); }
    void scratchMouseSpeedFollows(ModuleContext&) override { scratch().scratchMouseSpeedFollows(); }
    void vocoderStart(ModuleContext&) override { tools().vocoderStart(); }
    void vocoderEnd(ModuleContext&) override { tools().vocoderEnd(); }
    void vocoderStopPlayback(ModuleContext&) override { tools().vocoderStopPlayback(); }
    void vocoderReinitialise(ModuleContext&) override { tools().vocoderReinitialise(); }
    void speechOutputEnd(ModuleContext&) override { tools().speechOutputEnd(); }
    void robotVoiceEnd(ModuleContext&) override { tools().robotVoiceEnd(); }
    void clearMatrixRows(ModuleContext&) override { values().clearMatrixRows(); }
    void LeseMatrixView(ModuleContext&) override { values().LeseMatrixView(); }
    void LeseMatrixAktiv(ModuleContext&) override { values().LeseMatrixAktiv(); }

    // ---- scene management ----
    void LadeApplikation(const std::string& skinPath);
    void Zeigen(SceneForm& form, const std::string& szene);
    void ZeichneSzene(SceneWindow& window, Long szene);

    // ---- window registry and move ----
    void FensterAnmelden(HWND hwnd);
    void FensterAbmelden(HWND hwnd);
    void BewegeFenster(HWND hwnd, float x, float y);
    void FensterZiehen(HWND hwnd, float x, float y);
    // Without effect: every scene window stays rectangular, whatever mask file the scene names.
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
    // One message box naming the skin's files not used because each is a link (none: no box).
    void tellLinkedFiles(ModuleContext& ctx);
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
    FadeLibrary& fade_;
    SceneParts& parts_;
    std::map<std::string, std::shared_ptr<SpecialWindow>> sharedSpecial_;
};

}  // namespace yx::scenes
