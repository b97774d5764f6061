// The sound tools installed on a scene module: the wave-view factory, the tool routines and
// the command rows and class members of the vocoder and the robot voice.
#include "modules/voices/voice_tools.h"

#include "modules/automation/yaxo_main.h"
#include "modules/scenes/value_parts.h"
#include "platform/kit/required.h"
#include "platform/kit/text.h"

namespace yx::voices {

namespace {

std::string text(std::span<kit::Variant> args, std::size_t i) {
    std::string s;
    if (i < args.size()) (void)args[i].toText(s);
    return s;
}

// The parts checked before any tool is made from them.
const VoiceToolParts& required(const VoiceToolParts& parts) {
    kit::requireAll("VoiceToolParts", {{"drawing", parts.drawing}, {"vocoder", parts.vocoder}});
    return parts;
}

}  // namespace

VoiceTools::VoiceTools(scenes::SceneModule& scenes, VoiceToolParts parts)
    : scenes_(scenes),
      drawing_(*required(parts).drawing),
      vocoder_(scenes, *parts.vocoder, parts.scrollerPercent),
      robot_(scenes, std::move(parts.robot), std::move(parts.scrollerPercent)) {
    registerRows();
}

VoiceTools::~VoiceTools() = default;

std::shared_ptr<scenes::SpecialWindow> VoiceTools::specialWindow(const std::string& subtyp) {
    if (kit::equalText(subtyp, "Yx_WaveShow")) return std::make_shared<WaveView>(scenes_, drawing_);
    return nullptr;
}

void VoiceTools::registerRows() {
    module::ModuleContext& ctx = scenes_.context();
    module::CommandRegistry& r = ctx.registry;
    using module::Mode;
    auto rows = [&r](std::initializer_list<const char*> words, module::CommandHandler h) {
        for (const char* w : words) r.registerCommand(w, h);
    };
    // ---- vocoder ----
    rows({"playvocoder"}, [this](auto&, auto&, auto, auto) { vocoder_.playvocoder(false); });
    rows({"loopvocoder"}, [this](auto&, auto&, auto, auto) { vocoder_.playvocoder(true); });
    rows({"savevocoder"}, [this](auto&, auto&, auto, auto) { vocoder_.savevocoder(); });
    rows({"stopvocoder"}, [this](auto&, auto&, auto, auto) { vocoder_.stopvocoder(); });
    rows({"setvocodervolume", "setvocodertone", "setvocodercontour"},
         [this](auto&, auto&, auto, auto) { vocoder_.SetzeVocoderWerte(); });
    // The core runs this row only in the mode VOCODER, before it stores the name.
    rows({"dropname"}, [this](auto&, auto&, auto, auto) { vocoder_.dropname(); });
    rows({"drop"}, [this](module::ModuleContext& c, const std::string& wert, auto, auto) {
        c.DropPfad = wert;
        if (c.mode() == Mode::Vocoder) vocoder_.drop(wert);
    });
    // ---- robot voice ----
    rows({"speak"}, [this](auto&, auto&, auto, auto) { robot_.speak(); });
    rows({"savespeak"}, [this](auto&, auto&, auto, auto) { robot_.savespeak(); });
    rows({"openfxscene"}, [this](auto&, auto&, auto, auto) { robot_.openfxscene(); });
    rows({"loadvoicefile"}, [this](auto&, auto&, auto, auto) { (void)robot_.SprachDateiLadenDialog(); });
    rows({"savevoicefile"}, [this](auto&, auto&, auto, auto) { (void)robot_.SprachDateiSpeichernDialog(); });
    // The core runs this row only in the mode ROBOTVOICE, with the name without ".mix".
    rows({"mixname"}, [this](auto&, const std::string& wert, auto, auto) { robot_.ZeigeRobotSampleName(wert); });
    // A list click chooses a voice in the robot voice; in every other mode the click is only
    // reported to the host, which the dispatcher does before any row runs.
    rows({"Listclick", "Listdblclick"}, [this](module::ModuleContext& c, auto&, auto, auto) {
        if (c.mode() == Mode::RobotVoice) (void)robot_.WaehleStimme();
    });
    // ---- class members ----
    r.registerMember("LoadShowWave", [this](auto&, std::span<kit::Variant> a) {
        vocoder_.LadeVocoderWelle(text(a, 0), text(a, 1));
        return kit::Variant();
    });
    r.registerMember("SetVocoderSampleName", [this](auto&, std::span<kit::Variant> a) {
        vocoder_.ZeigeVocoderSampleName(text(a, 0), text(a, 1));
        return kit::Variant();
    });
    r.registerMember("StopVocoderPlay", [this](auto&, std::span<kit::Variant>) {
        vocoder_.VocoderStop();
        return kit::Variant();
    });
    r.registerMember("InitRobotVoice", [this](auto&, std::span<kit::Variant>) {
        (void)robot_.InitStimme("start.yxv");
        return kit::Variant();
    });
    r.registerMember("LoadSpeachFile", [this](auto&, std::span<kit::Variant> a) {
        (void)robot_.LadeSprachDatei(text(a, 0), true);
        return kit::Variant();
    });
    r.registerMember("SaveSpeachFile", [this](auto&, std::span<kit::Variant> a) {
        (void)robot_.SpeichereSprachDatei(text(a, 0));
        return kit::Variant();
    });
    r.registerMember("SetVoiceSampleName", [this](auto&, std::span<kit::Variant> a) {
        robot_.ZeigeRobotSampleName(text(a, 0));
        return kit::Variant();
    });
}

}  // namespace yx::voices
