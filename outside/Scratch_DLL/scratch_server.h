// The scratch server "Scratch_DLL.Hyper": the automation class the scratch host creates. It
// wraps one object of the module library's own scratch build ("Yaxo_m_scratch.Yaxo_main",
// whose module state is apart from the Hyper's) in SCRATCH mode: each member hands over to
// module members, and the module's reports, which come to the server as the module's com
// form, go on to the host's form under the host's words (hostEventOf).
//
// User-interface thread only; the module may report from inside any call made into it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "outside/Scratch_DLL/scratch_dispatch.h"
#include "platform/com/dispatch.h"

namespace yx::scratchserver {

inline constexpr const char* kProgId = "Scratch_DLL.Hyper";
inline constexpr const char* kModuleProgId = "Yaxo_m_scratch.Yaxo_main";
inline constexpr const char* kIniName = "Yaxo_scratch.ini";

// One event as the host's EventFunction receives it.
struct HostEvent {
    std::string befehl, value1, value2;
    bool operator==(const HostEvent&) const = default;
};

// The module's report under the host's words; nullopt for a report the host has no word for.
//   ("YaxoBefehl", "PlayWave"/"SaveWave", path)         -> ("HyperBefehl", same, path)
//   ("YaxoBefehl", "close", v)                           -> ("HyperBefehl", "CLOSE", v)
//   ("YaxoBefehl", "scrollerchanged", "FADER_SCROLLER")  -> ("HyperBefehl", "ScrollerChanged", "FADER_SCROLLER")
//   ("YaxoBefehl", "playscratch", v)                     -> ("HyperBefehl", "PlayScratch", v)
//   ("YaxoBefehl", "setturntable_r", v)                  -> ("HyperBefehl", "TurnTableR", v)
//   ("YaxoKeyCode", "27", v)                             -> ("HyperKeyCode", "27", v)
// Words are compared without regard to case.
std::optional<HostEvent> hostEventOf(std::string_view befehl, std::string_view value1, std::string_view value2);

class EventRelay;

class ScratchServer : public com::Dispatchable<ScratchServer> {
  public:
    // Makes the module object; the default creates kModuleProgId through the component model.
    using ModuleFactory = std::function<com::Status(com::Ref<com::Object>&)>;

    ScratchServer();
    explicit ScratchServer(ModuleFactory factory);
    ~ScratchServer() override;
    static void describe(com::ClassBuilder<ScratchServer>& c);

    // ---- the host's members ----
    // Accepted and not kept: the host passes the server itself.
    void InstanzUebergabe(com::Ref<com::Object>& Instanz);
    void SetComForm(com::Ref<com::Object>& form);
    void HyperInit();
    void HyperStart();
    void SetHyperFenster(int32_t& hWnd);
    int32_t GetSizeX(std::string& scenename);
    int32_t GetSizeY(std::string& scenename);
    void InitScratch(std::string& samplePath, std::string& floFilePath, std::string& tmpFile, int32_t& fadenPosition,
                     int32_t& pitchSpeed);
    void SetSample(std::string& samplePath);
    void HyperSchleife();
    void SetFocus();
    void keyevent(int32_t& code);
    void PlayLeft(int32_t& speed);
    void StopLeft();
    void SetPitchSpeed(int32_t& pitchSpeed);
    int32_t GetFaderValueL();
    void HyperEnd();

    // A module report, relayed to the host's form (see hostEventOf).
    void relay(const std::string& befehl, const std::string& value1, const std::string& value2);

    // The wrapped module; empty when it could not be created.
    const com::Ref<com::Object>& module();

  private:
    com::Status moduleCall(std::string_view member, std::span<com::Value> args, com::Value* result = nullptr);
    template <class... A>
    com::Status moduleCallWith(std::string_view member, A&&... a);

    ModuleFactory factory_;
    com::Ref<com::Object> module_;
    bool creationTried_ = false;
    bool ended_ = false;
    com::Ref<com::Object> hostForm_;
    com::DispId hostEventId_ = com::kDispIdUnknown;  // the form's EventFunction
    com::Ref<EventRelay> relay_;
};

}  // namespace yx::scratchserver
