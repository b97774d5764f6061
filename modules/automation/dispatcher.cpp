// The command dispatcher: command lists cut into pairs, each command reported to the host
// and then carried out by the first row of the table that names it. The rows of windows,
// buttons, visibility, mix name and drop position are carried out here; every other row
// runs the handler its part registered, and a word without a row is only reported.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "modules/automation/module_context.h"
#include "modules/automation/yaxo_main.h"
#include "platform/kit/number_text.h"
#include "platform/kit/status.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::module {

namespace {

constexpr std::string_view kListSeparator = "%&%";
constexpr std::string_view kFieldSeparator = "$%$";

// Matrixänderung in Windows-1252.
constexpr std::array<std::string_view, 63> kWords = {
    "livescratchkey",     "livescratch",      "livescratchtable",     "recscratch",           "recscratchkey",
    "playscratch",        "savescratch",      "setturntable_r",       "setturntable_l",       "close",
    "changecursor",       "minimize",         "resetbutton",          "pushbutton",           "activatebutton",
    "deactivatebutton",   "pushactivebutton", "starttimer",           "SetEQPreset",          "eqsliderchange",
    "meldung",            "movewindow",       "wave",                 "loadpreset",           "savepreset",
    "doMatrixcontrol",    "resetMatrix",      "StartTaktleiste",      "StopTaktleiste",       "SetViewMatrix",
    "increaseScroller",   "decreaseScroller", "SetScrollerToValue",   "increaseScrollerhead", "decreaseScrollerhead",
    "SetActiveMatrix",    "GetEQPersistenz",  "FillList",             "Listdblclick",         "Listclick",
    "Matrix\xE4nderung",  "Scrollerchanged",  "SliderChanged",        "Buttonpressed",        "speak",
    "savespeak",          "openfxscene",      "loadvoicefile",        "savevoicefile",        "playvocoder",
    "loopvocoder",        "savevocoder",      "stopvocoder",          "setvocodervolume",     "setvocodertone",
    "setvocodercontour",  "invisible",        "visible",              "mixname",              "drop",
    "xpos",               "ypos",             "dropname"};

enum Row : int {
    kClose = 9,
    kMinimize = 11,
    kResetButton = 12,
    kPushButton = 13,
    kActivateButton = 14,
    kDeactivateButton = 15,
    kPushActiveButton = 16,
    kMessage = 20,
    kMoveWindow = 21,
    kIncreaseScroller = 30,
    kDecreaseScroller = 31,
    kScrollerChanged = 41,
    kInvisible = 56,
    kVisible = 57,
    kMixName = 58,
    kXPos = 60,
    kYPos = 61,
    kDropName = 62,
};

// Rows by folded word; looked up with a folded view, without building a string.
struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using RowIndex = std::unordered_map<std::string, int, WordHash, std::equal_to<>>;

const RowIndex& rowIndex() {
    static const RowIndex index = [] {
        RowIndex m;
        for (std::size_t i = 0; i < kWords.size(); ++i) m.emplace(kit::lcase(kWords[i]), static_cast<int>(i));
        return m;
    }();
    return index;
}

// The parts of a list cut at each separator (case-insensitive); the rest after the last one
// is the last part, so a trailing separator gives an empty last part.
std::vector<std::string> cut(std::string_view list, std::string_view sep) {
    std::vector<std::string> parts;
    long start = 1;
    for (;;) {
        long p = kit::inStr(start, list, sep, kit::Compare::Text);
        if (p == 0) break;
        parts.push_back(kit::mid(list, start, p - start));
        start = p + static_cast<long>(sep.size());
    }
    parts.push_back(kit::mid(list, start));
    return parts;
}

std::string stateOf(ModuleContext& ctx, const std::string& name) {
    return ctx.store.GetWert(name, "state").textOr("");
}

// The element index of a name; 0 when none.
Long indexOf(ModuleContext& ctx, const std::string& name) {
    const Long* i = ctx.store.ButtonCollection.item(name);
    return i ? *i : 0;
}

// The element record of a name; null when none. Valid only until the table changes.
const skin::SkinElement* elementOf(ModuleContext& ctx, const std::string& name) {
    Long i = indexOf(ctx, name);
    if (i < 1 || static_cast<std::size_t>(i) >= ctx.store.Buttons.size()) return nullptr;
    return &ctx.store.Buttons[static_cast<std::size_t>(i)];
}

void carryOut(ModuleContext& ctx, int row, const std::string& value, Long x, Long y) {
    ModuleHooks& h = ctx.hooks();
    auto mode = [&ctx] { return ctx.mode(); };  // read only by the rows that depend on it
    switch (row) {
        case kClose:
            if (mode() == Mode::RobotVoice) h.speechOutputEnd(ctx);
            h.SetButtonState(ctx, "close", "passive");
            ctx.SchliessenAngefordert = true;
            return;
        case kMinimize: h.minimizeCurrentForm(ctx); return;
        case kResetButton: h.SetButtonState(ctx, value, "passive"); return;
        case kPushButton:
            if (ctx.PresetWirdGeladen || value.empty()) return;
            for (const std::string& name : splitFields(value, kFieldSeparator)) {
                if (name.empty()) continue;
                h.SetButtonState(ctx, name, kit::equalText(stateOf(ctx, name), "active") ? "passive" : "active");
            }
            return;
        case kActivateButton:
            if (ctx.PresetWirdGeladen || value.empty()) return;
            for (const std::string& name : splitFields(value, kFieldSeparator)) {
                if (name.empty()) continue;
                h.SetButtonState(ctx, name, "active");
                const skin::SkinElement* e = elementOf(ctx, name);
                if (e && !e->persistent.empty())
                    ctx.store.SetPersistenz(name, stateOf(ctx, name));
            }
            return;
        case kDeactivateButton:
            if (value.empty()) return;
            for (const std::string& name : splitFields(value, kFieldSeparator))
                if (!name.empty()) h.SetButtonState(ctx, name, "passive");
            return;
        case kPushActiveButton:
            if (value.empty()) return;
            for (const std::string& name : splitFields(value, kFieldSeparator)) {
                if (name.empty() || !kit::equalText(stateOf(ctx, name), "active")) continue;
                h.SetButtonState(ctx, name, "passive");
                // Copies: the element table may change while the element's commands run.
                const skin::SkinElement* e = elementOf(ctx, name);
                if (!e || e->functionname.empty()) continue;
                const std::string fn = e->functionname, fv = e->functionvalue;
                SplitBefehle(ctx, fn, fv, 0, 0);
            }
            return;
        case kMessage: h.messageBox(ctx, value); return;
        case kMoveWindow: h.BewegeFenster(ctx, x, y); return;
        case kInvisible:
            if (mode() == Mode::Vocoder) {
                h.vocoderStopPlayback(ctx);
                h.vocoderEnd(ctx);
                if (!kit::equalText(value, "fake")) {
                    h.SetButtonState(ctx, "VOCODER_LOOP", "passive");
                    h.SetButtonState(ctx, "VOCODER_PLAY", "passive");
                }
            } else if (mode() == Mode::RobotVoice) {
                h.speechOutputEnd(ctx);
            }
            // Events go to the host only while a host object holds this library.
            if (ctx.ModulInstanz) ctx.ModulInstanz->sendEvents = false;
            return;
        case kVisible:
            if (mode() == Mode::Hyper) {
                h.SetButtonState(ctx, "rec", "passive");
                h.SetButtonState(ctx, "wave", "passive");
            } else if (mode() == Mode::Vocoder) {
                h.vocoderReinitialise(ctx);
            }
            // See above: no host object, no events.
            if (ctx.ModulInstanz) ctx.ModulInstanz->sendEvents = true;
            return;
        case kMixName:
            ctx.AktuellerMixname = value;
            if (value.size() > 3 && kit::equalText(kit::right(value, 4), ".mix"))
                ctx.AktuellerMixname = kit::left(value, static_cast<long>(value.size()) - 4);
            // The robot voice's name display comes with its registered handler.
            if (mode() == Mode::RobotVoice)
                if (const CommandHandler* f = ctx.registry.command(row)) (*f)(ctx, ctx.AktuellerMixname, x, y);
            return;
        case kXPos:
            // A value that is no whole number in range leaves the position as it was.
            (void)kit::Variant(value).toLong(ctx.DropX);
            return;
        case kYPos: (void)kit::Variant(value).toLong(ctx.DropY); return;
        case kDropName:
            if (mode() == Mode::Vocoder)
                if (const CommandHandler* f = ctx.registry.command(row)) (*f)(ctx, value, x, y);
            ctx.DropName = value;
            return;
        default:
            if (const CommandHandler* f = ctx.registry.command(row)) (*f)(ctx, value, x, y);
            return;
    }
}

}  // namespace

std::span<const std::string_view> commandWords() { return kWords; }

int commandRow(std::string_view word) {
    char folded[32];  // longer than every word of the table
    if (word.size() > sizeof folded) return -1;
    for (std::size_t i = 0; i < word.size(); ++i) folded[i] = kit::lowerChar(word[i]);
    const RowIndex& index = rowIndex();
    auto it = index.find(std::string_view(folded, word.size()));
    return it == index.end() ? -1 : it->second;
}

std::vector<std::string> splitFields(std::string_view value, std::string_view separator) {
    return cut(value, separator);
}

void SplitBefehle(ModuleContext& ctx, const std::string& commandList, const std::string& valueList, Long x, Long y) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!commandList.empty())
        for (std::string& c : cut(commandList, kListSeparator)) pairs.emplace_back(std::move(c), std::string());
    if (!valueList.empty()) {
        std::vector<std::string> values = cut(valueList, kListSeparator);
        pairs.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) pairs[i].second = std::move(values[i]);
    }
    for (auto& [command, value] : pairs) BefehlAusfuehren(ctx, command, value, x, y);
}

void BefehlAusfuehren(ModuleContext& ctx, std::string& command, std::string value, Long x, Long y) {
    // An element whose command list presses itself again would nest without end: commands
    // nested deeper, or more of them inside one outer command, than any skin needs are
    // refused with a log line.
    if (ctx.commandDepth == 0) ctx.nestedCommands = 0;
    if (ctx.commandDepth >= kMaxCommandDepth || ++ctx.nestedCommands > kMaxNestedCommands) {
        sys::debugLog("BefehlAusf\xFChren: nested too deep, refused " + command);
        return;
    }
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(ctx.commandDepth);
    int row = commandRow(command);
    if (row != kActivateButton && !ctx.PresetWirdGeladen) {
        // The report takes the command and this procedure's copy of the value by reference:
        // a scroller's index comes back as its name, and the host may change either.
        const std::string received = row == kScrollerChanged ? value : std::string();
        std::string report = "YaxoBefehl";
        raiseEvent(ctx, report, command, value);
        row = commandRow(command);
        // The scratch speed follows the mouse-speed scroller: read before the command moves it.
        bool mouseSpeed = false;
        if (row == kScrollerChanged) {
            Long i = indexOf(ctx, "MOUSESPEED_SCROLLER");
            mouseSpeed = i > 0 && !received.empty() && kit::val(received) == static_cast<double>(i);
        } else if (row == kIncreaseScroller || row == kDecreaseScroller) {
            mouseSpeed = kit::equalText(value, "MOUSESPEED_SCROLLER");
        }
        if (mouseSpeed) ctx.hooks().scratchMouseSpeedFollows(ctx);
    }
    if (row >= 0) carryOut(ctx, row, value, x, y);
}

void DeaktiviereRadioGruppe(ModuleContext& ctx, const std::string& gruppe) {
    // By index with the bound read again at each step: a repaint may reach code that changes
    // the table.
    for (std::size_t i = 1; i < ctx.store.Buttons.size(); ++i) {
        const skin::SkinElement& e = ctx.store.Buttons[i];
        if (!kit::equalText(e.radiogroup, gruppe) || !kit::equalText(e.state, "active")) continue;
        ctx.store.Buttons[i].state = "passive";
        std::string name = ctx.store.Buttons[i].name;
        ctx.hooks().PaintElement(ctx, name);
    }
}

}  // namespace yx::module
