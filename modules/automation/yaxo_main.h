// Yaxo_main: the module library's automation class. The host creates it by ProgID, drives
// it by the dispatch ids of yaxo_main_dispatch.h (a caller that knows only a member's name
// late-bound) and receives its answers through its form's eventfunction and the class's
// CommandEvent. The class keeps sendEvents and the host form; everything
// else lives in the library's ModuleContext, and every member hands over to a module
// procedure or to the handler a later part registered for it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "modules/automation/module_context.h"
#include "modules/automation/yaxo_main_dispatch.h"
#include "platform/com/dispatch.h"

namespace yx::module {

// The library's version, reported by Version and embedded as its version record.
inline constexpr int kVersionMajor = 1, kVersionMinor = 2, kVersionRevision = 391;

class Yaxo_main : public com::Dispatchable<Yaxo_main> {
  public:
    Yaxo_main();
    explicit Yaxo_main(ModuleContext& ctx);
    ~Yaxo_main() override;
    static void describe(com::ClassBuilder<Yaxo_main>& c);
    // EventAuslösen while events are off returns before its arguments are even converted.
    com::Status invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) override;

    ModuleContext& context() { return ctx_; }
    // Raises CommandEvent only (the dispatch id of the source interface).
    static constexpr com::DispId kCommandEvent = yaxo_main::CommandEvent;

    com::VBool sendEvents;
    com::Ref<com::Object> ComForm;

    // ---- the interface, in its order ----
    void MausUhr();
    void MausZeiger();
    void NullCursor();
    void YaxoInit(std::string& appiniPath);
    void SetPitchSpeed(int32_t& pitchSpeed);
    void YaxoStart();
    com::VBool YaxoLoop();
    void YaxoEnd();
    void SetYaxoWindow(int32_t& hwnd);
    void InstanzUebergabe(com::Ref<com::Object>& Instanz);
    int32_t GetSizeX(std::string& scenename);
    int32_t GetSizeY(std::string& scenename);
    void KeyEvent(int32_t& value1);
    void EventAusloesen(std::string& befehl, std::string& value1, std::string& value2);
    void SetSpeed(int32_t& speed);
    void SetPlayTime(double& Time);
    void SpeedTest() {}  // a published member without effect: the dispatch table keeps its place
    int32_t GetMatrixWert(int32_t& pos);
    void FormVisible();
    void SetVimsaSample(std::string& name);
    void SavePresets(std::string& name);
    void LoadPresets(std::string& name);
    void SetzeVolumen(double& wert);
    void StarteWave();
    int32_t GetFaderValueR();
    void SetComForm(com::Ref<com::Object>& form);
    int32_t GetFaderValueL();
    int32_t GetVolume();
    void SetFader(int32_t& Value);
    void SetVolume(int32_t& volume);
    void SetScratchMouseSpeed(int32_t& mousespeed);
    int32_t GetMouseScratchSpeed();
    void SetSample(std::string& samplePath);
    void SetPegel(int32_t& pegelPromille);
    void SetMouseVisible(com::VBool& State);
    void PlayLeft(int32_t& speed);
    void StopLeft();
    void StartRight();
    void StopRight();
    void SetLeft(int32_t& angle);
    void SetRight(int32_t& angle);
    void SetFadenPos(int32_t& fadenPosition);
    void CloseScratchRestart();
    void InitScratch(std::string& samplePath, std::string& floFilePath, std::string& tmpFile, int32_t& fadenPosition,
                     int32_t& pitchSpeed);
    void SetFlowFile(std::string& path);
    void SetTempFile(std::string& path);
    void ScratchStart();
    void ScratchStop();
    void SetSaveFile(std::string& path);
    void PaintScratch();
    void LoadShowWave(std::string& elementname, std::string& wavePath);
    void SetVocoderSampleName(std::string& elementname, std::string& pfad);
    void InitRobotVoice();
    void LoadSpeachFile(std::string& path);
    void SaveSpeachFile(std::string& path);
    void SetVoiceSampleName(std::string& samplename);
    void ShowQuickTips(com::VBool& paintquicktips);
    void StopVocoderPlay();
    int32_t Version();
    void SetPath(std::string& path);
    int32_t GetHwnd();
    int32_t GetSliderValue(std::string& buttonname);
    void ModulBefehl(std::string& befehl, std::string& befehlvalue);

  private:
    // Runs the handler registered for a delegated member; the arguments' changes come back.
    kit::Variant delegate(std::string_view name, std::span<kit::Variant> args);
    template <class... A>
    kit::Variant delegateRef(std::string_view name, A&... a);

    // The host form's event function, resolved by name once per form.
    void callHostForm(std::string& befehl, std::string& value1, std::string& value2);

    ModuleContext& ctx_;
    com::DispId eventFunctionId_ = com::kDispIdUnknown;
};

// The names of the 63 members in interface order.
std::span<const std::string_view> memberNames();

}  // namespace yx::module
