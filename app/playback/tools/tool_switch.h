// WerkzeugBefehl: the one entry point through which the program switches its tool windows
// and hosted views on and off, with the switch state (WerkzeugZustand), the ten host forms,
// the creation of the tool modules (ModulErzeugen), their ticks and ends, and the host side
// of their protocol (the forms' EventFunction tables).
//
// User-interface thread only. A module may call EventFunction from inside any call the
// switch makes into it, and the handler may call back into the module: the switch holds no
// lock, and a module object lives until release() at shut-down.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/playback/tools/host_form.h"
#include "app/playback/tools/tool_neighbours.h"
#include "controls/dspkern/dspkern_dispatch.h"
#include "modules/automation/yaxo_main_dispatch.h"
#include "outside/Scratch_DLL/scratch_dispatch.h"

namespace yx::playback {

// The members of the tool modules (the module library's class, every module build) and of
// the scratch server, by their published dispatch ids.
namespace module_member = ::yx::module::yaxo_main;
namespace scratch_member = ::yx::scratchserver::hyper;
// The effect studio control's members.
namespace studio_member = ::yx::ctl::dspkern;

// WerkzeugZustand and the main-program variables the words read and write.
struct ToolState {
    bool vocoderShown = false, robotShown = false, hyperShown = false, scratchShown = false;
    bool archiveShown = false, explorerShown = false, visualiserShown = false, editorShown = false,
         equaliserShown = false;
    bool vocoderNamesSet = false, robotVoiceReady = false, explorerReady = false, visualiserLoaded = false,
         effectStudioReady = false;
    bool ECardModus = false;          // the archive window shows the local e-card page
    bool EffektPlayerLaeuft = false;  // the effect studio plays
    bool HyperAufnahme = false, HyperPlayerLaeuft = false;
    int32_t HyperZustand = 0;
    PixelRect ModulFenster;       // the open tool window, pixels
    std::string GeoeffneteDatei;  // the file the effect studio has open
    int32_t EditorSample = 0, ScratchSample = 0;
};

// The version a module must report when its library file has no version record.
inline constexpr int32_t kModuleVersionFloor = 1002280;
// How long one run of the registration tool may take.
inline constexpr int32_t kRegistrationTimeoutMs = 4000;

class ToolSwitch {
  public:
    explicit ToolSwitch(ToolNeighbours& n);
    ~ToolSwitch();
    ToolSwitch(const ToolSwitch&) = delete;
    ToolSwitch& operator=(const ToolSwitch&) = delete;

    void WerkzeugBefehl(std::string_view text);

    ToolState& state() { return st_; }
    // The bound on one run of the registration tool (kRegistrationTimeoutMs unless set).
    void setRegistrationTimeoutMs(int32_t ms) { registrationTimeoutMs_ = ms; }
    HostForm& form(ToolForm f) { return *forms_[static_cast<size_t>(f)]; }
    // Yx_Archiv's procedures on its form; the browser's NavigateComplete2 goes to it.
    ArchiveForm& archive() { return archive_; }
    // Yx_Boost, the output stage's form.
    BoostForm& boost() { return boost_; }
    // The module object of a tool (empty until created, or when creation failed).
    const com::Ref<com::Object>& module(Tool t) const { return modules_[static_cast<size_t>(t)]; }
    bool created(Tool t) const { return created_[static_cast<size_t>(t)]; }
    // The control a view form hosts (empty until first shown, or without one).
    const com::Ref<com::Object>& hostedControl(ToolForm f) const { return controls_[static_cast<size_t>(f)]; }

    // ModulErzeugen: creates module n ("Yaxo_m" + nn + ".Yaxo_main") for its form, checks it
    // against its library's version, registers the library anew when needed, and starts it
    // inside the form. An object that could not be created is an empty handle.
    com::Ref<com::Object> ModulErzeugen(int32_t n, HostForm& form, const std::string& iniName,
                                        const std::string& sceneName);

    // The activation procedures: create the module on first use and show it.
    void AktiviereHyper();
    void AktiviereRobot();
    void AktiviereBild();

    // The tick of a shown tool: YaxoLoop, or the scratch server's HyperSchleife and SetFocus.
    void mainLoop(Tool t);
    // Shut-down: HyperEnd / YaxoEnd to a created object; then its release.
    void quit(Tool t);
    void release(Tool t);
    // The module library's own unregistration (DllUnregisterServer of Yaxo_m01).
    void DeAktiviereHyper();
    // ModulBefehl to a tool's module; the value may be left out.
    kit::Status ModulBefehl(Tool t, std::string_view befehl);
    kit::Status ModulBefehl(Tool t, std::string_view befehl, std::string_view value);
    // A call by the dispatch id the object's class publishes (module_member, scratch_member,
    // a control's ids); an empty handle fails without a call.
    static kit::Status call(const com::Ref<com::Object>& obj, com::DispId id,
                            std::initializer_list<com::Value> args = {}, com::Value* result = nullptr);
    // Sets property `id` of the object's class; an empty handle fails without a call.
    static kit::Status put(const com::Ref<com::Object>& obj, com::DispId id, com::Value value);

    // The forms' EventFunction tables.
    void hyperEvent(const std::string& befehl, const std::string& value1, const std::string& value2);
    void scratchEvent(const std::string& befehl, const std::string& value1, const std::string& value2);
    void robotEvent(const std::string& befehl, const std::string& value1, const std::string& value2);
    void vocoderEvent(const std::string& befehl, const std::string& value1, const std::string& value2);

    // The scratch host sets its server object here once created.
    void setScratchObject(com::Ref<com::Object> o);

  private:
    com::Ref<com::Object>& moduleRef(Tool t) { return modules_[static_cast<size_t>(t)]; }
    void markCreated(Tool t);
    void setShown(Tool t, bool& flag, bool on);
    com::Ref<com::Object>& control(ToolForm f);
    void attach(ToolForm f);
    void detach(ToolForm f);
    void mainToTop();
    // Where the main window's top bar ends, in layout pixels.
    int32_t topBarBottom();
    // A tool window's title, place and drag bounds (and ModulFenster), before it is shown.
    void placeToolWindow(ToolForm which);
    void elementsOff(std::initializer_list<int32_t> elements);
    bool edition(core::EditionKind a) { return n_.edition() == a; }

    void hideRobot();
    void hideVocoder();
    void rilo4Off();
    void vocoderOn();
    void vocoderOff();
    void robotOn();
    void robotOff();
    void hyperOn();
    void hyperOff();
    void scratchOn();
    void scratchOff();
    void fxPlay();
    void fxOff();
    void showArchive();
    void hideArchive();
    void exOn();
    void exOff();
    void exNoteOff();
    void animatorLoad();
    void animatorOn();
    void animatorOff();
    void editorOn();
    void editorOff();
    void eqOn();
    void eqOff();
    void setBrowserSize();
    void eqColours();

    ToolNeighbours& n_;
    ToolState st_;
    std::array<com::Ref<HostForm>, kToolFormCount> forms_;
    ArchiveForm archive_;
    BoostForm boost_;
    std::array<com::Ref<com::Object>, kToolFormCount> controls_;
    std::array<com::Ref<com::Object>, 4> modules_;
    std::array<bool, 4> created_{};
    int32_t registrationTimeoutMs_ = kRegistrationTimeoutMs;
};

}  // namespace yx::playback
