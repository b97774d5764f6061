// The scratch tool of the module library: the scratch window yx_Scratch (wave, thread and
// flow drawn by the scratch library into one memory picture, the thread drag, pen strokes,
// live and recorded scratching, play and save), the Turntables module (platters, tone arms,
// the crossfader, volume and mouse-speed scrollers, the sample name, the level meter, the
// pointer and the live-scratch step) and ScratchTool, which joins them to a module context:
// it registers the scratch members and command rows, holds the scenes' "Yx_Scratch" window
// and is the scratch steps of the scene tick and mouse.
//
// Everything runs on the host's user-interface thread; the live voice and the recorder run
// their own threads inside the outside libraries. Procedure and variable names that mirror
// the module's own keep those names, so each rule can be traced.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "modules/automation/module_context.h"
#include "modules/scenes/scene_module.h"
#include "modules/scratch/scratch_libraries.h"
#include "outside/scratch/flow.h"

namespace yx::scratchtool {

using kit::Long;
using module::ModuleContext;
using scenes::SceneModule;
using scenes::SceneWindow;

// The value elements' steps the turntables use (the scrollers and the level meter).
class ValueElements {
  public:
    virtual ~ValueElements() = default;
    virtual void SetzeScrollerWert(const std::string& element, Long wert) = 0;
    virtual void SetScrollerProzent(const std::string& element, Long wert) = 0;
    virtual void ZeigePegel(Long index, Long promille) = 0;
};

// The module's one name display, which the scratch window binds to the element its
// `related` value names, as the other special windows do.
class NameDisplayBinder {
  public:
    virtual ~NameDisplayBinder() = default;
    virtual void bindNameDisplay(const std::string& related) = 0;
};

class Turntables;

// The language's conversion to a whole number: nearest, halves to even; none when the value
// is not finite or out of the 32-bit range (the statement fails).
std::optional<Long> converted(double v);

// What the window and the turntables share.
struct ScratchServices {
    ModuleContext& ctx;
    SceneModule& scenes;
    ScratchLibraries& lib;
    ValueElements& values;
    NameDisplayBinder& names;
};

// Flow smoothing: the records scaled in time by `factor`, resampled onto a 10 ms grid and
// smoothed (start ramp, 14-value middle, end ramp). None when there are fewer than two
// records, the time stamps fall, or the grid would be empty or too long.
// The pen pointer's picture, drawn in code: 32 x 32 pixels (0xAARRGGBB, rows top-down), a pen
// lying from the lower left up to the right, its tip at the hot spot kPenHotX, kPenHotY.
inline constexpr int32_t kPenSide = 32, kPenHotX = 1, kPenHotY = 30;
std::vector<uint32_t> penPicture();

std::optional<std::vector<scratch::FlowRecord>> smoothFlow(std::vector<scratch::FlowRecord> a, double factor);
using FlowWriter = std::function<bool(const std::string& path, const std::vector<scratch::FlowRecord>& records)>;
// GlätteFlow's file step: reads, smooths and replaces the file through `write`, so a failure
// leaves the old take. False when nothing was written.
bool smoothFlowFile(const std::string& path, double factor, const FlowWriter& write);
// The same through the flow file's atomic replace.
bool smoothFlowFile(const std::string& path, double factor);

// The scratch window.
class yx_Scratch : public scenes::SpecialWindow, public std::enable_shared_from_this<yx_Scratch> {
  public:
    yx_Scratch(ScratchServices& s, Turntables& t) : s_(s), turntables_(t) {}
    ~yx_Scratch() override;

    // ---- special window ----
    void init(SceneWindow& window, gui::HWND hwnd, const std::string& elementName) override;
    void Start() override;
    void close() override;  // Form_Unload
    // The tool is going: the window is taken down and later calls of the scenes do nothing.
    void detach();
    gui::HWND hwnd() const override { return hwnd_; }

    // ---- public methods ----
    void CloseScratchRestart();
    void Ende();
    void LadeSample();
    void SetWavFile(const std::string& path);
    void SetFloFile(const std::string& path) { FloFile = path; }
    void SetSaveFile(const std::string& path) { SaveFile = path; }
    void SetTmpFile(const std::string& path) { TmpFile = path; }
    void SetScratchFadenPos(Long x) { FadenPos = x; }
    void SetMouseSpeedScratch(Long speed) { MausSpeed = speed; }
    void BildNeu(const std::string& flowPath) { PaintFadenFlow(flowPath); }
    void PaintFaden();
    void PaintFadenFlow(const std::string& flowPath);
    void PaintTempFadenFlow() { PaintFadenFlow(TmpFile); }
    void PaintActualFaden(Long x);
    void ScratchControl() { PaintFadenFlow(TmpFile); }
    void StartLiveScratch();
    void StopLiveScratch();
    void StartRecScratch();
    void StopRecScratch();
    void GlaetteFlow(const std::string& path, double factor);
    void Play() { render("PlayWave"); }
    void save() { render("SaveWave"); }

    // ---- mouse and keys (window coordinates in pixels) ----
    void Form_MouseDown(int button, int shift, float x, float y);
    void Form_MouseMove(int button, int shift, float x, float y);
    void Form_MouseUp(int button, int shift, float x, float y);
    void Form_KeyDown(Long keyCode, Long shift);

    // The window's own pointer: 0 normal, 99 the pen ("changecursor").
    int MousePointer = 0;
    // Shows the window's own pointer (the arrow, or the pen picture at 99) while the mouse is
    // over the window, unless the screen's pointer stands in for every window's (hourglass,
    // hidden while live). `onlyWhenOver`: only when the mouse is over the window now.
    void showOwnPointer(bool onlyWhenOver = false);

    // ---- fields ----
    Long FaderBeiStart = 0;
    std::string FloFile, SaveTempFile, WavFile, SaveFile, TmpFile;
    Long Breite = 0, Hoehe = 0;
    Long BildDC = 0;
    Long WaveDauer = 0;
    gui::HWND SzenenHwnd = 0;
    std::weak_ptr<SceneWindow> SzenenForm;
    std::string ElementName;
    double StartAnteil = 0;
    Long FadenPos = 0;
    Long MausSpeed = 0;
    bool FadenPositionierung = false;

    // The wave's duration in ms (AWaveDauer / 176.4, cached per WavFile); none when unread.
    std::optional<Long> waveMs();
    // The StartLiveScratch/StartRecScratch start, the Play/save start and the volume rule.
    std::optional<Long> liveStart(Long d) const;
    std::optional<Long> renderStart(Long d) const;
    static std::optional<Long> volumeOf(Long L, Long R, Long V);

  private:
    gui::HWND ensureWindow();
    intptr_t handle(uint32_t msg, intptr_t wp, intptr_t lp);
    void select();
    gui::HCURSOR penPointer();
    void build();
    void copyAndRefresh();
    void copyAndInvalidate();
    // `scratchDrawLine(FadenPos, 0)`, remembering the column for the next tick's copy.
    void drawLine();
    // After a whole copy the window matches the picture; while it still does, a moved thread
    // line alone copies only the line's old and new columns.
    void noteWholeCopy();
    bool copyLineColumns();
    void SetzeZeichenfarbe();
    void startScratch(bool record);
    void render(const char* befehl);
    std::optional<Long> waveBytes();
    Long volume();

    ScratchServices& s_;
    Turntables& turntables_;
    bool attached_ = true;
    gui::HCURSOR pen_ = 0;
    gui::HWND hwnd_ = 0;
    // The column of the last thread line drawn, and what the window showed at its last copy.
    Long lineDrawn_ = -1;
    struct Shown {
        bool valid = false;
        gui::HWND hwnd = 0;
        Long dc = 0, width = 0, height = 0, line = -1;
    };
    Shown shown_;
    // The AWaveDauer cache.
    std::string durationOf_;
    std::optional<Long> durationMs_;
};

class Turntables {
  public:
    // The tool's one scratch window, made before the turntables and kept by the tool as long.
    Turntables(ScratchServices& s, yx_Scratch& window) : s_(s), window_(window) {}

    void DreheTurntableR(Long& winkel) { turn(winkel, "setturntable_r"); }
    void DreheTurntableL(Long& winkel) { turn(winkel, "setturntable_l"); }
    void TonarmLinksAn() { button("table_arm_L", "active"); }
    void TonarmLinksAus() { button("table_arm_L", "passive"); }
    void TonarmRechtsAn() { button("table_arm_R", "active"); }
    void TonarmRechtsAus() { button("table_arm_R", "passive"); }
    void StarteTurntableL(Long tempo);
    void StoppeTurntableL();
    void SetzeTurntableTempoL(Long neu);
    void AnimiereTurntableL(Long eintrag);
    std::optional<Long> FaderWertL();
    std::optional<Long> FaderWertR();
    std::optional<Long> SampleVolumen();
    std::optional<Long> MausSpeedWert();
    std::optional<Long> ScratchMausSpeed();
    void SetzeFaderScroller(Long wert);
    void SetzeSampleVolumenScroller(Long wert);
    void SetzeMausSpeedScroller(Long wert);
    // SetScratchMouseSpeed's inverse: the window gets m, m is clamped (written back), the
    // scroller follows.
    void SetScratchMouseSpeed(Long& m);
    void ZeigeScratchSampleName(const std::string& name);
    void ZeigeScratchPegel(Long promille);
    void MauszeigerUnsichtbar();
    void SetzeMauszeigerSichtbar(bool sichtbar);
    void SetzeMauszeigerNormal();
    void LiveCursorEin();
    void LiveScratchTick();
    void RufeScratchControl(Long index);
    void LiveKnopfAus() { button("scratch_live", "passive"); }
    void RecKnopfAus() { button("scratch_rec", "passive"); }
    // "setturntable_r"/"setturntable_l": the platter's startwert, its pointer and its repaint.
    void setPlatter(const std::string& element, const std::string& wert);

    int32_t TurntableStartzeit = 0;
    int32_t TurntableTempoL = 0;
    int32_t LetzterWinkelL = 0;
    bool TurntableLaeuft = false;

  private:
    void turn(Long& winkel, const char* befehl);
    void button(const std::string& element, const std::string& state);
    skin::SkinElement* element(const std::string& name);
    Long indexOf(const std::string& name);
    int32_t now() const;

    ScratchServices& s_;
    yx_Scratch& window_;
};

// The scratch tool of one module context: its window and turntables, its members and
// command rows registered, the scratch steps of its scenes.
class ScratchTool : public scenes::ScratchSteps {
  public:
    // `lib` (never null) is the outside libraries: loadedLibraries() in the program.
    ScratchTool(ModuleContext& ctx, SceneModule& scenes, ValueElements& values, NameDisplayBinder& names,
                std::unique_ptr<ScratchLibraries> lib);
    ~ScratchTool() override;
    ScratchTool(const ScratchTool&) = delete;
    ScratchTool& operator=(const ScratchTool&) = delete;

    // Registers the members and command rows.
    void install();

    yx_Scratch& window() { return *window_; }
    // The window for a "Yx_Scratch" element; null for every other sub-type.
    std::shared_ptr<scenes::SpecialWindow> specialWindow(const std::string& subtyp);
    Turntables& turntables() { return turntables_; }
    ScratchLibraries& libraries() { return *lib_; }

    // ---- scene steps ----
    void LiveScratchTick() override { turntables_.LiveScratchTick(); }
    void AnimiereTurntableL(Long item) override { turntables_.AnimiereTurntableL(item); }
    void RufeScratchControl(Long index) override { turntables_.RufeScratchControl(index); }
    void StopLiveScratch() override;
    void StopRecScratch() override;
    void SetzeMauszeigerNormal() override { turntables_.SetzeMauszeigerNormal(); }
    void scratchWindowEnd() override;
    void scratchMouseSpeedFollows() override;

  private:
    void registerMembers();
    void registerCommands();

    ModuleContext& ctx_;
    SceneModule& scenes_;
    std::unique_ptr<ScratchLibraries> lib_;
    ScratchServices services_;
    // The window comes first, bound to the turntables made right after it (its constructor
    // only keeps the reference); the scenes may keep it after the tool is gone.
    std::shared_ptr<yx_Scratch> window_;
    Turntables turntables_;
};

}  // namespace yx::scratchtool
