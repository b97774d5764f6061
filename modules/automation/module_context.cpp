// The module library's context, the handler registry and the life cycle:
// the application ini, the mode table, the start, the end and the tick.
#include "modules/automation/module_context.h"

#include <algorithm>

#include "modules/automation/yaxo_main.h"
#include "modules/skin/procedure_trace.h"
#include "platform/gui/gui.h"
#include "platform/kit/text.h"
#include "platform/kit/required.h"
#include "platform/kit/text_input.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::module {

using skin::ProcedureTrace;

// ---- hooks ----

void storeButtonState(ModuleContext& ctx, const std::string& element, const std::string& state) {
    // Only an index from 1 up to the last button is written; an unknown element, index 0 or an
    // index past the end leaves the store unchanged.
    if (const Long* i = ctx.store.ButtonCollection.item(element);
        i && *i > 0 && static_cast<std::size_t>(*i) < ctx.store.Buttons.size())
        ctx.store.Buttons[static_cast<std::size_t>(*i)].state = state;
}

// ---- the registry ----

namespace {
// The rows the core carries out itself; every other row of the table may be registered.
bool coreOwnsRow(std::string_view word) {
    // These rows are refused by registerCommand, so a later part can never replace what the
    // dispatcher does for them; each word is matched with kit::equalText.
    static constexpr std::string_view owned[] = {
        "close",   "minimize", "resetbutton", "pushbutton", "activatebutton", "deactivatebutton", "pushactivebutton",
        "meldung", "movewindow", "invisible", "visible",     "mixname",        "xpos",             "ypos"};
    return std::any_of(std::begin(owned), std::end(owned), [&](std::string_view w) { return kit::equalText(w, word); });
}

// The members that hand over to a later part of the library.
constexpr std::string_view kDelegatedMembers[] = {
    "SetSpeed",          "GetMatrixWert",        "SetVimsaSample",  "SavePresets",         "LoadPresets",
    "StarteWave",        "GetFaderValueR",       "GetFaderValueL",  "GetVolume",           "SetFader",
    "SetVolume",         "SetScratchMouseSpeed", "GetMouseScratchSpeed", "SetSample",      "SetPegel",
    "PlayLeft",          "StopLeft",             "StartRight",      "StopRight",           "SetLeft",
    "SetRight",          "SetFadenPos",          "CloseScratchRestart", "InitScratch",     "SetFlowFile",
    "SetTempFile",       "ScratchStart",         "ScratchStop",     "SetSaveFile",         "PaintScratch",
    "LoadShowWave",      "SetVocoderSampleName", "InitRobotVoice",  "LoadSpeachFile",      "SaveSpeachFile",
    "SetVoiceSampleName", "StopVocoderPlay"};
}  // namespace

// A word the table does not know (commandRow gives -1), a core-owned row and an empty handler all
// give false and change nothing.
bool CommandRegistry::registerCommand(std::string_view word, CommandHandler handler) {
    int row = commandRow(word);
    if (row < 0 || coreOwnsRow(word) || !handler) return false;
    // The first registration sizes the vector to the whole table, so every later row index fits.
    // For example, registering row 5 of a 40-word table leaves 40 slots, and only slot 5 holds a
    // handler. Registering the same row again replaces its handler.
    if (commands_.size() <= static_cast<std::size_t>(row)) commands_.resize(commandWords().size());
    commands_[static_cast<std::size_t>(row)] = std::move(handler);
    return true;
}

// Only names in kDelegatedMembers are accepted. A name already present has its handler replaced
// rather than added again, so member() finds exactly one handler per name.
bool CommandRegistry::registerMember(std::string_view name, MemberHandler handler) {
    bool delegated = std::any_of(std::begin(kDelegatedMembers), std::end(kDelegatedMembers),
                                 [&](std::string_view m) { return kit::equalText(m, name); });
    if (!delegated || !handler) return false;
    for (auto& [n, h] : members_)
        if (kit::equalText(n, name)) {
            h = std::move(handler);
            return true;
        }
    members_.emplace_back(std::string(name), std::move(handler));
    return true;
}

// Null for a negative row, a row past the end (every row while nothing is registered, since
// commands_ is still empty) and a row whose slot holds no handler.
const CommandHandler* CommandRegistry::command(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= commands_.size() || !commands_[static_cast<std::size_t>(row)])
        return nullptr;
    return &commands_[static_cast<std::size_t>(row)];
}

// Walks kDelegatedMembers in its own order and asks member() for each. ModuleLibrary's constructor
// stops the library when this list is not empty.
std::vector<std::string> CommandRegistry::membersWithoutHandler() const {
    std::vector<std::string> missing;
    for (std::string_view m : kDelegatedMembers)
        if (!member(m)) missing.emplace_back(m);
    return missing;
}

// Linear search by kit::equalText; the first match wins.
const MemberHandler* CommandRegistry::member(std::string_view name) const {
    for (const auto& [n, h] : members_)
        if (kit::equalText(n, name)) return &h;
    return nullptr;
}

// ---- modes ----

Mode modeOf(std::string_view modusWort) {
    // Any other word, including an empty one or "other", falls through to Mode::None.
    static constexpr std::pair<std::string_view, Mode> words[] = {
        {"VIMSA", Mode::Vimsa},     {"HYPER", Mode::Hyper},     {"KOLBO", Mode::Kolbo},
        {"SCRATCH", Mode::Scratch}, {"VOCODER", Mode::Vocoder}, {"ROBOTVOICE", Mode::RobotVoice}};
    for (const auto& [w, m] : words)
        if (kit::equalText(modusWort, w)) return m;
    return Mode::None;
}

// Vimsa and Hyper share "hyper", and Kolbo and Scratch share "scratch". None gives "", which
// MainLoop uses to skip its F1/F2 scene keys.
const char* sceneGroupOf(Mode m) {
    switch (m) {
        case Mode::Vimsa:
        case Mode::Hyper: return "hyper";
        case Mode::Kolbo:
        case Mode::Scratch: return "scratch";
        case Mode::Vocoder: return "vocoder";
        case Mode::RobotVoice: return "robotvoice";
        case Mode::None: break;
    }
    return "";
}

// ---- the context ----

// The store's reports to the host go out as the stored object's events.
class ModuleContext::StoreEvents : public skin::HostEvents {
  public:
    explicit StoreEvents(ModuleContext& ctx) : ctx_(ctx) {}
    // raiseEvent takes non-const references and may change them, so the const arguments are copied
    // into locals first.
    void raise(const std::string& befehl, const std::string& wert1, const std::string& wert2) override {
        std::string b = befehl, v1 = wert1, v2 = wert2;
        raiseEvent(ctx_, b, v1, v2);
    }

  private:
    ModuleContext& ctx_;
};

// storeEvents_ and pictures_ are declared before store and so are built before it; the store is
// handed references to both, which depends on that declaration order.
ModuleContext::ModuleContext(ModuleHooks& hooks, skin::SceneHooks& sceneHooks)
    : storeEvents_(std::make_unique<StoreEvents>(*this)), store(*storeEvents_, sceneHooks, pictures_), hooks_(hooks) {}

ModuleContext::~ModuleContext() {
    // The stored object goes first, while the rest of the context it may touch still exists.
    com::Ref<Yaxo_main> last = std::move(ModulInstanz);
    last.reset();
}

// ---- life cycle ----

namespace {
// A folder field of the ini joined onto the module folder. One leading "\" is dropped; the
// rest must stay inside the module folder (subfolders allowed, never "..", absolute paths or
// drive letters). A refused field gives the module folder, as a missing ini does.
std::string resolveFolder(const std::string& modulOrdner, std::string field, const char* what) {
    // For example, "\gfx" loses its backslash and is joined as "gfx", while "..\gfx" is refused
    // and logged and gives the module folder. An empty field also gives the module folder. Every
    // result ends with a backslash.
    if (!field.empty() && field.front() == '\\') field.erase(0, 1);
    std::string folder;
    if (field.empty()) {
        folder = modulOrdner;
    } else if (auto joined = sys::confinedJoin(modulOrdner, field, true)) {
        folder = *joined;
    } else {
        sys::debugLog(std::string("ReadApllicationIni: refused ") + what + " \"" + field + "\"");
        folder = modulOrdner;
    }
    return sys::withTrailingBackslash(folder);
}
}  // namespace

// Both folders pass through resolveFolder on either branch, so GrafikPfad and DatenPfad are built
// from AppPfad even for a missing or garbled ini.
void ReadApllicationIni(ModuleContext& ctx, const std::string& iniPath) {
    const ProcedureTrace trace("ReadApllicationIni");
    skin::SkinStore& s = ctx.store;
    std::string fields[4];
    if (auto bytes = sys::readWholeFile(iniPath)) {
        kit::TextInput in(std::string(bytes->begin(), bytes->end()));
        // Fields are filled in order. Reading stops at the end of input or at the first failed
        // field, so the remaining fields stay empty.
        for (std::string& f : fields) {
            if (in.atEnd()) break;
            kit::TextInput::Field field;
            if (in.readField(field).isFailed()) break;
            f = field.text;
        }
        // A short ini overwrites ModusWort with an empty field, which gives Mode::None. A missing
        // ini keeps ModusWort and SkinPraefix as they were.
        ctx.ModusWort = fields[0];
        s.GrafikPfad = fields[1];
        ctx.SkinordnerRoh = fields[2];
        s.SkinPraefix = fields[3];
    } else {
        sys::debugLog("ReadApllicationIni: cannot read " + iniPath);
        s.GrafikPfad.clear();
        ctx.SkinordnerRoh.clear();
    }
    s.GrafikPfad = resolveFolder(s.AppPfad, s.GrafikPfad, "graphics folder");
    s.DatenPfad = resolveFolder(s.AppPfad, ctx.SkinordnerRoh, "skin folder");
}

// iniPath is a reference, so the caller sees the default path when it passed an empty one.
void MainInit(ModuleContext& ctx, std::string& iniPath) {
    const ProcedureTrace trace("MainInit");
    if (iniPath.empty()) iniPath = ctx.store.AppPfad + "\\Yaxo.ini";
    // The ini comes first because the graphics resolution and the skin load read the folders it
    // sets.
    ReadApllicationIni(ctx, iniPath);
    ctx.store.WaehleGrafikAufloesung(ctx.store.GrafikPfad);
    ctx.hooks().LadeSkin(ctx, ctx.store.DatenPfad);
    Mode m = ctx.mode();
    // This covers Mode::None too: every mode except Vimsa turns the quick tips on.
    if (m != Mode::Vimsa) ctx.QuicktipsAn = true;
    if (m == Mode::Vimsa || m == Mode::Hyper)
        ctx.hooks().clearMatrixRows(ctx);
    else if (m == Mode::Vocoder)
        ctx.hooks().vocoderStart(ctx);
}

// Scenes of the given group start in every mode. Only Vimsa and Hyper also read the matrix, set
// the five transport buttons passive and reset the bar flags and the level.
void MainStart(ModuleContext& ctx, const std::string& gruppe) {
    const ProcedureTrace trace("MainStart");
    ModuleHooks& h = ctx.hooks();
    h.StarteSzenen(ctx, gruppe);
    Mode m = ctx.mode();
    if (m == Mode::Vimsa || m == Mode::Hyper) {
        h.LeseMatrixView(ctx);
        h.LeseMatrixAktiv(ctx);
        for (const char* e : {"loop", "rec", "stop", "play", "wave"}) h.SetButtonState(ctx, e, "passive");
        ctx.TaktleisteLaeuft = false;
        ctx.TaktleisteGestartet = false;
        ctx.MusterEnde = false;
        ctx.Pegelwert = 0;
    }
}

void MainEnd(ModuleContext& ctx) {
    const ProcedureTrace trace("MainEnd");
    ModuleHooks& h = ctx.hooks();
    // Each tool is ended before its scene group. The group names are the same ones sceneGroupOf
    // gives.
    switch (ctx.mode()) {
        case Mode::Kolbo:
        case Mode::Scratch:
            h.scratchWindowEnd(ctx);
            h.BeendeSzenen(ctx, "scratch");
            break;
        case Mode::Vimsa:
        case Mode::Hyper: h.BeendeSzenen(ctx, "hyper"); break;
        case Mode::Vocoder:
            h.vocoderEnd(ctx);
            h.BeendeSzenen(ctx, "vocoder");
            break;
        case Mode::RobotVoice:
            h.robotVoiceEnd(ctx);
            h.BeendeSzenen(ctx, "robotvoice");
            break;
        case Mode::None: break;
    }
}

// The scene tick runs on every call. On the first call only, the robot text field gets the focus
// if the skin has one.
bool MainLoop(ModuleContext& ctx) {
    ModuleHooks& h = ctx.hooks();
    h.SzenenTick(ctx);
    if (!ctx.ErsterDurchlauf) {
        ctx.ErsterDurchlauf = true;
        if (ctx.store.ButtonCollection.exists("ROBOT_TEXTFELD")) h.focusElementWindow(ctx, "ROBOT_TEXTFELD");
    }
    // The key state is fed by this program's windows only, so another program's F1 or F2
    // never reaches a tool.
    auto firstSceneStarted = [&]() -> Long { return ctx.store.Szenen.size() > 1 ? ctx.store.Szenen[1].started : -1; };
    // F1 starts the group only while scene 1 reports started == 0, and F2 (VK_F1 + 1) ends it only
    // while it reports 1. With fewer than two scenes the value is -1, which matches neither.
    const std::string gruppe = sceneGroupOf(ctx.mode());
    if (h.keyState(gui::VK_F1) != 0 && firstSceneStarted() == 0 && !gruppe.empty()) h.StarteSzenen(ctx, gruppe);
    if (h.keyState(gui::VK_F1 + 1) != 0 && firstSceneStarted() == 1 && !gruppe.empty()) h.BeendeSzenen(ctx, gruppe);
    // The request is read and cleared together, so one close request makes exactly one call return
    // true.
    bool close = ctx.SchliessenAngefordert;
    ctx.SchliessenAngefordert = false;
    return close;
}

}  // namespace yx::module
