// The automation class: its interface table, creation and destruction, the members that
// the core carries out, the events to the host and the key map.
#include "modules/automation/yaxo_main.h"

#include <array>

#include "modules/skin/procedure_trace.h"
#include "platform/com/classes.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::module {

using skin::ProcedureTrace;

namespace {

namespace D = yaxo_main;

// These overloads are chosen by the type of each by-reference argument in delegateRef; the
// conversion status is discarded.
void assignBack(const kit::Variant& v, int32_t& out) { (void)v.toLong(out); }
void assignBack(const kit::Variant& v, std::string& out) { (void)v.toText(out); }

void command(ModuleContext& ctx, std::string befehl, std::string wert) { BefehlAusfuehren(ctx, befehl, std::move(wert)); }

// The fader and mouse-speed keys shared by the key map and KeyEvent. True when k is one.
bool faderKey(ModuleContext& ctx, Long k) {
    // Each pair of codes leads to the same command. The middle fader value depends on whether a
    // live or recorded scratch is running: if one is, the fader goes to FaderBeiStart, otherwise
    // to 50.
    switch (k) {
        case 49:
        case 97: command(ctx, "SetScrollerToValue", "FADER_SCROLLER$%$0"); return true;
        case 50:
        case 98:
            command(ctx, "SetScrollerToValue",
                    (ctx.LiveScratchLaeuft || ctx.RecScratchLaeuft)
                        ? "FADER_SCROLLER$%$" + kit::cstr(ctx.FaderBeiStart)
                        : std::string("FADER_SCROLLER$%$50"));
            return true;
        case 51:
        case 99: command(ctx, "SetScrollerToValue", "FADER_SCROLLER$%$100"); return true;
        case 65: command(ctx, "increasescroller", "FADER_SCROLLER"); return true;
        case 66: command(ctx, "decreasescroller", "FADER_SCROLLER"); return true;
        default: return false;
    }
}

// Two codes raise and two codes lower the mouse-speed scroller; any other code returns false and
// sends no command.
bool mouseSpeedKey(ModuleContext& ctx, Long k) {
    if (k == 107 || k == 187) {
        command(ctx, "increasescroller", "MOUSESPEED_SCROLLER");
        return true;
    }
    if (k == 109 || k == 189) {
        command(ctx, "decreasescroller", "MOUSESPEED_SCROLLER");
        return true;
    }
    return false;
}

}  // namespace

std::span<const std::string_view> memberNames() {
    return yaxo_main::kMemberNames;
}

// Events go out only through the object stored as ModulInstanz, and with none stored nothing
// happens. The local reference holds that object for the duration of the call.
void raiseEvent(ModuleContext& ctx, std::string& befehl, std::string& value1, std::string& value2) {
    if (com::Ref<Yaxo_main> obj = ctx.ModulInstanz) obj->EventAusloesen(befehl, value1, value2);
}

// ---- the table ----

void Yaxo_main::describe(com::ClassBuilder<Yaxo_main>& c) {
    c.names("_Yaxo_main", "__Yaxo_main");
    c.property<&Yaxo_main::sendEvents>(D::sendEvents, "sendEvents");
    c.method<&Yaxo_main::MausUhr>(D::MausUhr, D::nameOf(D::MausUhr));
    c.method<&Yaxo_main::MausZeiger>(D::MausZeiger, D::nameOf(D::MausZeiger));
    c.method<&Yaxo_main::NullCursor>(D::NullCursor, D::nameOf(D::NullCursor));
    // The default lets the host call YaxoInit with no argument, which means an empty ini path.
    c.method<&Yaxo_main::YaxoInit>(D::YaxoInit, D::nameOf(D::YaxoInit), {"appiniPath"}).defaults({""});
    c.method<&Yaxo_main::SetPitchSpeed>(D::SetPitchSpeed, D::nameOf(D::SetPitchSpeed), {"pitchSpeed"});
    c.method<&Yaxo_main::YaxoStart>(D::YaxoStart, D::nameOf(D::YaxoStart));
    c.method<&Yaxo_main::YaxoLoop>(D::YaxoLoop, D::nameOf(D::YaxoLoop));
    c.method<&Yaxo_main::YaxoEnd>(D::YaxoEnd, D::nameOf(D::YaxoEnd));
    c.method<&Yaxo_main::SetYaxoWindow>(D::SetYaxoWindow, D::nameOf(D::SetYaxoWindow), {"hwnd"});
    c.method<&Yaxo_main::InstanzUebergabe>(D::InstanzUebergabe, D::nameOf(D::InstanzUebergabe), {"Instanz"});
    c.method<&Yaxo_main::GetSizeX>(D::GetSizeX, D::nameOf(D::GetSizeX), {"scenename"});
    c.method<&Yaxo_main::GetSizeY>(D::GetSizeY, D::nameOf(D::GetSizeY), {"scenename"});
    c.method<&Yaxo_main::KeyEvent>(D::KeyEvent, D::nameOf(D::KeyEvent), {"value1"});
    c.method<&Yaxo_main::EventAusloesen>(D::EventAusloesen, D::nameOf(D::EventAusloesen),
                                         {"befehl", "value1", "value2"});
    c.method<&Yaxo_main::SetSpeed>(D::SetSpeed, D::nameOf(D::SetSpeed), {"speed"});
    c.method<&Yaxo_main::SetPlayTime>(D::SetPlayTime, D::nameOf(D::SetPlayTime), {"Time"});
    c.method<&Yaxo_main::SpeedTest>(D::SpeedTest, D::nameOf(D::SpeedTest));
    c.method<&Yaxo_main::GetMatrixWert>(D::GetMatrixWert, D::nameOf(D::GetMatrixWert), {"pos"});
    c.method<&Yaxo_main::FormVisible>(D::FormVisible, D::nameOf(D::FormVisible));
    c.method<&Yaxo_main::SetVimsaSample>(D::SetVimsaSample, D::nameOf(D::SetVimsaSample), {"name"});
    c.method<&Yaxo_main::SavePresets>(D::SavePresets, D::nameOf(D::SavePresets), {"name"});
    c.method<&Yaxo_main::LoadPresets>(D::LoadPresets, D::nameOf(D::LoadPresets), {"name"});
    c.method<&Yaxo_main::SetzeVolumen>(D::SetzeVolumen, D::nameOf(D::SetzeVolumen), {"wert"});
    c.method<&Yaxo_main::StarteWave>(D::StarteWave, D::nameOf(D::StarteWave));
    c.method<&Yaxo_main::GetFaderValueR>(D::GetFaderValueR, D::nameOf(D::GetFaderValueR));
    c.method<&Yaxo_main::SetComForm>(D::SetComForm, D::nameOf(D::SetComForm), {"ComForm"});
    c.method<&Yaxo_main::GetFaderValueL>(D::GetFaderValueL, D::nameOf(D::GetFaderValueL));
    c.method<&Yaxo_main::GetVolume>(D::GetVolume, D::nameOf(D::GetVolume));
    c.method<&Yaxo_main::SetFader>(D::SetFader, D::nameOf(D::SetFader), {"Value"});
    c.method<&Yaxo_main::SetVolume>(D::SetVolume, D::nameOf(D::SetVolume), {"volume"});
    c.method<&Yaxo_main::SetScratchMouseSpeed>(D::SetScratchMouseSpeed, D::nameOf(D::SetScratchMouseSpeed),
                                               {"mousespeed"});
    c.method<&Yaxo_main::GetMouseScratchSpeed>(D::GetMouseScratchSpeed, D::nameOf(D::GetMouseScratchSpeed));
    c.method<&Yaxo_main::SetSample>(D::SetSample, D::nameOf(D::SetSample), {"samplePath"});
    c.method<&Yaxo_main::SetPegel>(D::SetPegel, D::nameOf(D::SetPegel), {"pegelPromille"});
    c.method<&Yaxo_main::SetMouseVisible>(D::SetMouseVisible, D::nameOf(D::SetMouseVisible), {"State"});
    // A PlayLeft call without a speed uses 1000.
    c.method<&Yaxo_main::PlayLeft>(D::PlayLeft, D::nameOf(D::PlayLeft), {"speed"}).defaults({1000});
    c.method<&Yaxo_main::StopLeft>(D::StopLeft, D::nameOf(D::StopLeft));
    c.method<&Yaxo_main::StartRight>(D::StartRight, D::nameOf(D::StartRight));
    c.method<&Yaxo_main::StopRight>(D::StopRight, D::nameOf(D::StopRight));
    c.method<&Yaxo_main::SetLeft>(D::SetLeft, D::nameOf(D::SetLeft), {"angle"});
    c.method<&Yaxo_main::SetRight>(D::SetRight, D::nameOf(D::SetRight), {"angle"});
    c.method<&Yaxo_main::SetFadenPos>(D::SetFadenPos, D::nameOf(D::SetFadenPos), {"fadenPosition"});
    c.method<&Yaxo_main::CloseScratchRestart>(D::CloseScratchRestart, D::nameOf(D::CloseScratchRestart));
    c.method<&Yaxo_main::InitScratch>(
        D::InitScratch, D::nameOf(D::InitScratch),
        {"samplePath", "floFilePath", "tmpFile", "fadenPosition", "pitchSpeed"});
    c.method<&Yaxo_main::SetFlowFile>(D::SetFlowFile, D::nameOf(D::SetFlowFile), {"path"});
    c.method<&Yaxo_main::SetTempFile>(D::SetTempFile, D::nameOf(D::SetTempFile), {"path"});
    c.method<&Yaxo_main::ScratchStart>(D::ScratchStart, D::nameOf(D::ScratchStart));
    c.method<&Yaxo_main::ScratchStop>(D::ScratchStop, D::nameOf(D::ScratchStop));
    c.method<&Yaxo_main::SetSaveFile>(D::SetSaveFile, D::nameOf(D::SetSaveFile), {"path"});
    c.method<&Yaxo_main::PaintScratch>(D::PaintScratch, D::nameOf(D::PaintScratch));
    c.method<&Yaxo_main::LoadShowWave>(D::LoadShowWave, D::nameOf(D::LoadShowWave),
                                       {"elementname", "wavePath"});
    c.method<&Yaxo_main::SetVocoderSampleName>(D::SetVocoderSampleName, D::nameOf(D::SetVocoderSampleName),
                                               {"elementname", "pfad"});
    c.method<&Yaxo_main::InitRobotVoice>(D::InitRobotVoice, D::nameOf(D::InitRobotVoice));
    c.method<&Yaxo_main::LoadSpeachFile>(D::LoadSpeachFile, D::nameOf(D::LoadSpeachFile), {"path"});
    c.method<&Yaxo_main::SaveSpeachFile>(D::SaveSpeachFile, D::nameOf(D::SaveSpeachFile), {"path"});
    c.method<&Yaxo_main::SetVoiceSampleName>(D::SetVoiceSampleName, D::nameOf(D::SetVoiceSampleName),
                                             {"samplename"});
    c.method<&Yaxo_main::ShowQuickTips>(D::ShowQuickTips, D::nameOf(D::ShowQuickTips), {"paintquicktips"});
    c.method<&Yaxo_main::StopVocoderPlay>(D::StopVocoderPlay, D::nameOf(D::StopVocoderPlay));
    c.method<&Yaxo_main::Version>(D::Version, D::nameOf(D::Version));
    c.method<&Yaxo_main::SetPath>(D::SetPath, D::nameOf(D::SetPath), {"path"});
    c.method<&Yaxo_main::GetHwnd>(D::GetHwnd, D::nameOf(D::GetHwnd));
    c.method<&Yaxo_main::GetSliderValue>(D::GetSliderValue, D::nameOf(D::GetSliderValue), {"buttonname"});
    c.method<&Yaxo_main::ModulBefehl>(D::ModulBefehl, D::nameOf(D::ModulBefehl), {"befehl", "befehlvalue"})
        .defaults({""});
    // CommandEvent carries the same three named strings that EventAusloesen takes.
    c.event(kCommandEvent, "CommandEvent",
            {{"befehl", com::VarType::Bstr, true}, {"value1", com::VarType::Bstr, true},
             {"value2", com::VarType::Bstr, true}});
}

// A method call to EventAusloesen while sendEvents is off succeeds without dispatching; every
// other call, including property access, goes to the base dispatcher.
com::Status Yaxo_main::invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) {
    if (id == D::EventAusloesen && (kind & com::Method) && !sendEvents) return com::Status::ok();
    return Dispatchable::invoke(id, kind, args, result);
}

// ---- creation and destruction ----

Yaxo_main::Yaxo_main(ModuleContext& ctx) : ctx_(ctx) {
    // The marker check needs AppPfad, so it follows SetzeAppPfad; when AppPfad is empty, no marker
    // is looked for. Leftover windows are closed on each creation.
    ctx_.store.SetzeAppPfad();
    if (!ctx_.store.AppPfad.empty()) sys::enableDebugLogIfMarker(ctx_.store.AppPfad);
    ctx_.hooks().closeLeftoverWindows(ctx_);
}

Yaxo_main::~Yaxo_main() {
    // Only the vocoder mode stops playback when the object is destroyed.
    if (ctx_.mode() == Mode::Vocoder) ctx_.hooks().vocoderStopPlayback(ctx_);
}

kit::Variant Yaxo_main::delegate(std::string_view name, std::span<kit::Variant> args) {
    // The member is looked up by name in the context's registry. A name with no handler gives an
    // empty variant, which the numeric members turn into 0 through longOr.
    if (const MemberHandler* h = ctx_.registry.member(name)) return (*h)(ctx_, args);
    return {};
}

// Each by-reference argument is wrapped in a variant, the first sizeof...(A) variants are passed
// to the handler, and then each one is written back into its argument so the handler's changes
// reach the COM caller. The extra last element keeps the array non-empty when there are no
// arguments: delegateRef("StopLeft") builds one empty variant and passes a span of length 0.
template <class... A>
kit::Variant Yaxo_main::delegateRef(std::string_view name, A&... a) {
    kit::Variant args[sizeof...(A) + 1] = {kit::Variant(a)..., kit::Variant()};
    kit::Variant r = delegate(name, std::span<kit::Variant>(args, sizeof...(A)));
    // The comma fold runs left to right, so args[i++] pairs each variant with the argument it was
    // built from.
    std::size_t i = 0;
    (assignBack(args[i++], a), ...);
    return r;
}

// ---- life cycle ----

void Yaxo_main::YaxoInit(std::string& appiniPath) {
    const ProcedureTrace trace("YaxoInit");
    std::string path = appiniPath;  // the caller's string stays as it was
    MainInit(ctx_, path);
}

void Yaxo_main::YaxoStart() {
    const ProcedureTrace trace("YaxoStart");
    // A mode without a scene group, such as an unknown word, gives an empty group and starts
    // nothing.
    const std::string gruppe = sceneGroupOf(ctx_.mode());
    if (!gruppe.empty()) MainStart(ctx_, gruppe);
}

com::VBool Yaxo_main::YaxoLoop() {
    const ProcedureTrace trace("YaxoLoop");
    // MainLoop's result goes back to the host as its flag, which is true on the one tick after a
    // close request.
    return MainLoop(ctx_);
}

void Yaxo_main::YaxoEnd() {
    const ProcedureTrace trace("YaxoEnd");
    // Events go off before the invisible command runs, so hiding the tool on the way out is not
    // reported to the host; MainEnd then makes the mode's end calls.
    sendEvents = false;
    std::string befehl = "invisible";
    std::string wert;
    ModulBefehl(befehl, wert);
    MainEnd(ctx_);
}

void Yaxo_main::SetPath(std::string& path) {
    std::string p = path;
    // One trailing backslash is removed, so "c:\x\" and "c:\x" store the same AppPfad; an empty
    // path stores an empty one.
    if (!p.empty() && p.back() == '\\') p.pop_back();
    ctx_.store.AppPfad = p;
}

int32_t Yaxo_main::Version() {
    // The third field of the version is 0, and the other three fields come from the compiled
    // constants.
    return com::versionNumber(sys::Version{kVersionMajor, kVersionMinor, 0, kVersionRevision});
}

// ---- windows and sizes ----

void Yaxo_main::SetYaxoWindow(int32_t& hwnd) {
    const ProcedureTrace trace("SetYaxoWindow");
    ctx_.hooks().attachSceneWindow(ctx_, hwnd);
}

int32_t Yaxo_main::GetSizeX(std::string& scenename) {
    const ProcedureTrace trace("GetSizeX");
    return ctx_.hooks().SzenenBreite(ctx_, scenename);
}

int32_t Yaxo_main::GetSizeY(std::string& scenename) {
    const ProcedureTrace trace("GetSizeY");
    return ctx_.hooks().SzenenHoehe(ctx_, scenename);
}

void Yaxo_main::FormVisible() {
    const ProcedureTrace trace("FormVisible");
    ctx_.hooks().showCurrentForm(ctx_);
    // After showing the form, robotvoice mode moves the focus to ROBOT_TEXTFELD if that element is
    // registered by name; other modes only show the form.
    if (ctx_.mode() == Mode::RobotVoice && ctx_.store.ButtonCollection.exists("ROBOT_TEXTFELD"))
        ctx_.hooks().focusElementWindow(ctx_, "ROBOT_TEXTFELD");
}

int32_t Yaxo_main::GetHwnd() { return ctx_.hooks().GetSzenenHwnd(ctx_); }

void Yaxo_main::MausUhr() {
    const ProcedureTrace trace("MausUhr");
    // MausUhr, MausZeiger and NullCursor each pass one fixed pointer code to setMousePointer.
    ctx_.hooks().setMousePointer(ctx_, 11);
}

void Yaxo_main::MausZeiger() {
    const ProcedureTrace trace("MausZeiger");
    ctx_.hooks().setMousePointer(ctx_, 0);
}

void Yaxo_main::NullCursor() {
    const ProcedureTrace trace("NullCursor");
    ctx_.hooks().setMousePointer(ctx_, 99);
}

void Yaxo_main::SetMouseVisible(com::VBool& State) {
    const ProcedureTrace trace("SetMouseVisible");
    // A true State selects the MausZeiger pointer and false the NullCursor one; the false branch
    // writes an extra SetNullCursor trace around it.
    if (State) {
        MausZeiger();
    } else {
        const ProcedureTrace inner("SetNullCursor");
        NullCursor();
    }
}

void Yaxo_main::ShowQuickTips(com::VBool& paintquicktips) { ctx_.QuicktipsAn = paintquicktips; }

// ---- events ----

void Yaxo_main::InstanzUebergabe(com::Ref<com::Object>& Instanz) {
    const ProcedureTrace trace("Instanz\xDC"
                               "bergabe");
    // Only an object of this library can carry its events; anything else leaves none stored.
    auto* own = dynamic_cast<Yaxo_main*>(Instanz.get());
    // A foreign or null object stores an empty reference, which replaces any earlier one, so
    // raiseEvent then does nothing.
    ctx_.ModulInstanz = com::Ref<Yaxo_main>(own);
}

void Yaxo_main::SetComForm(com::Ref<com::Object>& form) {
    const ProcedureTrace trace("ComForm");
    ComForm = form;
    // The name is bound once per form (case-insensitively); a form without the method
    // leaves every later call skipped, as a failing late-bound call is.
    eventFunctionId_ = com::kDispIdUnknown;
    // A null form leaves the id unknown. On a failed lookup the id is set back to unknown in case
    // idOfName wrote a value.
    if (ComForm && ComForm->idOfName("eventfunction", eventFunctionId_).isFailed()) eventFunctionId_ = com::kDispIdUnknown;
}

void Yaxo_main::callHostForm(std::string& befehl, std::string& value1, std::string& value2) {
    // Without a form or a bound id nothing is sent; a failed invoke leaves the caller's strings as
    // they were.
    if (!ComForm || eventFunctionId_ == com::kDispIdUnknown) return;
    com::Ref<com::Object> keep = ComForm;  // the handler may replace the form while it runs
    com::Value args[3] = {befehl, value1, value2};
    if (keep->invoke(eventFunctionId_, com::Method, args, nullptr).isFailed()) return;
    // The handler's changes to its by-reference strings come back to the caller.
    (void)args[0].variant().toText(befehl);
    (void)args[1].variant().toText(value1);
    (void)args[2].variant().toText(value2);
}

void Yaxo_main::EventAusloesen(std::string& befehl, std::string& value1, std::string& value2) {
    if (!sendEvents) return;
    const ProcedureTrace trace("EventAusl\xF6sen");
    com::Ref<Yaxo_main> self(this);  // a host handler may release the object while it runs
    // Connected sinks get the values before the scroller index is replaced, so only the host form
    // sees the button name.
    if (events_.sinkCount() > 0) raise(kCommandEvent, befehl, value1, value2);
    // For scrollerchanged, a numeric value2 that indexes Buttons is replaced by that element's
    // name, so "2" becomes Buttons[2].name. Index 0, negative or out-of-range numbers and
    // non-numeric text stay as they are.
    if (kit::equalText(value1, "scrollerchanged")) {
        Long index = 0;
        if (kit::Variant(value2).toLong(index).isOk() && index > 0 &&
            static_cast<std::size_t>(index) < ctx_.store.Buttons.size())
            value2 = ctx_.store.Buttons[static_cast<std::size_t>(index)].name;
    }
    callHostForm(befehl, value1, value2);

    // Only YaxoKeyCode events go on to key handling, and only in Kolbo or Scratch mode with a
    // numeric code from 27 to 189.
    if (!kit::equalText(befehl, "YaxoKeyCode")) return;
    Long k = 0;
    const Mode mode = ctx_.mode();
    if (mode != Mode::Kolbo && mode != Mode::Scratch) return;
    if (kit::Variant(value1).toLong(k).isFailed() || k < 27 || k > 189) return;
    // After a fader key the host form is told that the fader scroller changed. Fresh local strings
    // are used, so its write-back does not touch the caller's values.
    auto tellFader = [&] {
        std::string b = "Yaxobefehl", v1 = "scrollerchanged", v2 = "FADER_SCROLLER";
        callHostForm(b, v1, v2);
    };
    switch (k) {
        // Code 27 presses the button of each scratch that is running, both if both run; codes 82
        // and 83 press the live and recorded scratch buttons whether or not they run.
        case 27:
            if (ctx_.LiveScratchLaeuft) SplitBefehle(ctx_, "pushactivebutton%&%livescratchkey", "scratch_stift%&%", 0, 0);
            if (ctx_.RecScratchLaeuft) SplitBefehle(ctx_, "pushactivebutton%&%recscratchkey", "scratch_stift%&%", 0, 0);
            break;
        case 82: SplitBefehle(ctx_, "pushactivebutton%&%livescratchkey", "scratch_stift%&%", 0, 0); break;
        case 83: SplitBefehle(ctx_, "pushactivebutton%&%recscratchkey", "scratch_stift%&%", 0, 0); break;
        default:
            // Fader keys are reported to the host form, while mouse-speed keys are handled without
            // any report.
            if (faderKey(ctx_, k))
                tellFader();
            else
                mouseSpeedKey(ctx_, k);
            break;
    }
}

void Yaxo_main::KeyEvent(int32_t& value1) {
    const ProcedureTrace trace("KeyEvent");
    // This uses the same mapping as the key branch of EventAusloesen, but without the scratch
    // keys, the code range, the mode check or the report to the host form.
    if (!faderKey(ctx_, value1)) mouseSpeedKey(ctx_, value1);
}

void Yaxo_main::ModulBefehl(std::string& befehl, std::string& befehlvalue) {
    // Commands go straight to BefehlAusfuehren, with no trace and whatever the state of
    // sendEvents.
    BefehlAusfuehren(ctx_, befehl, befehlvalue);
}

// ---- scene values ----

void Yaxo_main::SetPlayTime(double& Time) {
    const ProcedureTrace trace("SetPlayTime");
    // The previous time is kept. When the time moves from 0 to any nonzero value, 1.0 is stored
    // instead: 0 then 37.5 stores 1.0, and a following 40 stores 40 with 1.0 as the previous time.
    ctx_.VorigeSpielzeit = ctx_.Spielzeit;
    ctx_.Spielzeit = Time;
    if (ctx_.VorigeSpielzeit == 0 && ctx_.Spielzeit != 0) ctx_.Spielzeit = 1.0;
}

void Yaxo_main::SetzeVolumen(double& wert) {
    const ProcedureTrace trace("SetzeVolumen");
    ctx_.Pegelwert = wert;
}

int32_t Yaxo_main::GetSliderValue(std::string& buttonname) {
    // v starts at 0 and the conversion status is ignored, so a missing element or a non-numeric
    // startwert is expected to read as 0.
    Long v = 0;
    (void)ctx_.store.GetWert(buttonname, "startwert").toLong(v);
    return v;
}

// ---- members carried out by later parts ----

#define YX_DELEGATE_TRACED(Name, ...)                \
    {                                                \
        const ProcedureTrace trace(#Name);           \
        delegateRef(#Name __VA_OPT__(, ) __VA_ARGS__); \
    }

void Yaxo_main::SetPitchSpeed(int32_t& pitchSpeed) {
    const ProcedureTrace trace("SetPitchSpeed");
    // SetPitchSpeed writes its own trace and then SetSpeed's; because the same reference is passed
    // on, the handler's change to the speed reaches pitchSpeed.
    SetSpeed(pitchSpeed);
}
// The macro body traces under the member's name and passes the arguments by reference to the
// handler with the same name.
void Yaxo_main::SetSpeed(int32_t& speed) YX_DELEGATE_TRACED(SetSpeed, speed)
int32_t Yaxo_main::GetMatrixWert(int32_t& pos) {
    const ProcedureTrace trace("GetMatrixWert");
    // An unhandled call or a non-numeric result reads as 0.
    return delegateRef("GetMatrixWert", pos).longOr(0);
}
void Yaxo_main::SetVimsaSample(std::string& name) YX_DELEGATE_TRACED(SetVimsaSample, name)
void Yaxo_main::SavePresets(std::string& name) YX_DELEGATE_TRACED(SavePresets, name)
void Yaxo_main::LoadPresets(std::string& name) YX_DELEGATE_TRACED(LoadPresets, name)
void Yaxo_main::StarteWave() YX_DELEGATE_TRACED(StarteWave)
int32_t Yaxo_main::GetFaderValueR() {
    const ProcedureTrace trace("GetFaderValueR");
    return delegateRef("GetFaderValueR").longOr(0);
}
int32_t Yaxo_main::GetFaderValueL() {
    const ProcedureTrace trace("GetFaderValueL");
    return delegateRef("GetFaderValueL").longOr(0);
}
int32_t Yaxo_main::GetVolume() {
    const ProcedureTrace trace("GetVolume");
    return delegateRef("GetVolume").longOr(0);
}
void Yaxo_main::SetFader(int32_t& Value) YX_DELEGATE_TRACED(SetFader, Value)
void Yaxo_main::SetVolume(int32_t& volume) YX_DELEGATE_TRACED(SetVolume, volume)
void Yaxo_main::SetScratchMouseSpeed(int32_t& mousespeed) YX_DELEGATE_TRACED(SetScratchMouseSpeed, mousespeed)
int32_t Yaxo_main::GetMouseScratchSpeed() {
    const ProcedureTrace trace("GetMouseScratchSpeed");
    return delegateRef("GetMouseScratchSpeed").longOr(0);
}
void Yaxo_main::SetSample(std::string& samplePath) {
    // The trace names here are samplePath and pegelPromille, while the handlers are looked up as
    // SetSample and SetPegel.
    const ProcedureTrace trace("samplePath");
    delegateRef("SetSample", samplePath);
}
void Yaxo_main::SetPegel(int32_t& pegelPromille) {
    const ProcedureTrace trace("pegelPromille");
    delegateRef("SetPegel", pegelPromille);
}
void Yaxo_main::PlayLeft(int32_t& speed) YX_DELEGATE_TRACED(PlayLeft, speed)
void Yaxo_main::StopLeft() YX_DELEGATE_TRACED(StopLeft)
void Yaxo_main::StartRight() YX_DELEGATE_TRACED(StartRight)
void Yaxo_main::StopRight() YX_DELEGATE_TRACED(StopRight)
void Yaxo_main::SetLeft(int32_t& angle) YX_DELEGATE_TRACED(SetLeft, angle)
void Yaxo_main::SetRight(int32_t& angle) YX_DELEGATE_TRACED(SetRight, angle)
void Yaxo_main::SetFadenPos(int32_t& fadenPosition) YX_DELEGATE_TRACED(SetFadenPos, fadenPosition)
void Yaxo_main::CloseScratchRestart() YX_DELEGATE_TRACED(CloseScratchRestart)
void Yaxo_main::InitScratch(std::string& samplePath, std::string& floFilePath, std::string& tmpFile,
                            int32_t& fadenPosition, int32_t& pitchSpeed)
    YX_DELEGATE_TRACED(InitScratch, samplePath, floFilePath, tmpFile, fadenPosition, pitchSpeed)
void Yaxo_main::SetFlowFile(std::string& path) YX_DELEGATE_TRACED(SetFlowFile, path)
void Yaxo_main::SetTempFile(std::string& path) YX_DELEGATE_TRACED(SetTempFile, path)
void Yaxo_main::ScratchStart() YX_DELEGATE_TRACED(ScratchStart)
void Yaxo_main::ScratchStop() YX_DELEGATE_TRACED(ScratchStop)
void Yaxo_main::SetSaveFile(std::string& path) YX_DELEGATE_TRACED(SetSaveFile, path)
void Yaxo_main::PaintScratch() YX_DELEGATE_TRACED(PaintScratch)
// The wave views, the vocoder and the robot voice write no trace.
void Yaxo_main::LoadShowWave(std::string& elementname, std::string& wavePath) {
    // These members pass straight to their handlers; with no handler registered, the call does
    // nothing and the arguments stay unchanged apart from the write-back.
    delegateRef("LoadShowWave", elementname, wavePath);
}
void Yaxo_main::SetVocoderSampleName(std::string& elementname, std::string& pfad) {
    delegateRef("SetVocoderSampleName", elementname, pfad);
}
void Yaxo_main::InitRobotVoice() { delegateRef("InitRobotVoice"); }
void Yaxo_main::LoadSpeachFile(std::string& path) { delegateRef("LoadSpeachFile", path); }
void Yaxo_main::SaveSpeachFile(std::string& path) { delegateRef("SaveSpeachFile", path); }
void Yaxo_main::SetVoiceSampleName(std::string& samplename) { delegateRef("SetVoiceSampleName", samplename); }
void Yaxo_main::StopVocoderPlay() { delegateRef("StopVocoderPlay"); }

#undef YX_DELEGATE_TRACED

}  // namespace yx::module
