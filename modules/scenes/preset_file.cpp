// Preset files: four CR LF lines, the "Preset" and "Hyper" persistence strings and the two
// user EQ strings. Saving replaces the file atomically and refuses a string the reader
// would cut; loading reads the four fields, applies the matrix, the values and states, runs
// the command lists of the active persistent elements once and reports the sample name.
#include "modules/scenes/value_parts.h"
#include "platform/kit/text.h"
#include "platform/kit/text_input.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::scenes {

namespace {

// The reader splits fields at commas and runs quoted fields to the next quote; a string
// holding one of these, or a line end, would not come back whole.
bool readsBackWhole(const std::string& s) { return s.find_first_of(",\"\r\n") == std::string::npos; }

}  // namespace

bool ValueParts::SpeicherePresetDatei(const std::string& path) {
    const skin::SkinStore& st = ctx_.store;
    const std::string* lines[4] = {&st.PersistenzPreset, &st.PersistenzHyper, &st.PersistenzEQ1, &st.PersistenzEQ2};
    std::string bytes;
    for (const std::string* line : lines) {
        if (!readsBackWhole(*line)) {
            sys::debugLog("SpeicherePresetDatei: not written, a string holds a comma, quote or line end: " + path);
            return false;
        }
        bytes += *line;
        bytes += "\r\n";
    }
    if (!sys::writeFileAtomic(path, bytes.data(), bytes.size())) {
        sys::debugLog("SpeicherePresetDatei: could not write " + path);
        return false;
    }
    return true;
}

void ValueParts::LadePresetDatei(const std::string& path) {
    ctx_.PresetWirdGeladen = true;
    struct Done {
        bool &loading, &equaliser;
        ~Done() { loading = equaliser = false; }
    } done{ctx_.PresetWirdGeladen, ctx_.EQWirdGeladen};
    // A file that cannot be read changes nothing.
    const std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(path);
    if (!bytes) {
        sys::debugLog("LadePresetDatei: could not read " + path);
        return;
    }
    skin::SkinStore& st = ctx_.store;
    kit::TextInput in(std::string(bytes->begin(), bytes->end()));
    // A field the file lacks leaves its string as it was.
    for (std::string* target : {&st.PersistenzPreset, &st.PersistenzHyper, &st.PersistenzEQ1, &st.PersistenzEQ2}) {
        if (in.atEnd()) break;
        std::string field;
        if (in.input(field).isOk()) *target = std::move(field);
    }
    mirrorValid_ = false;
    MatrixAusString(HyperZellen, st.PersistenzHyper);
    LeseMatrixGeometrie(HyperMatrix, HyperZellen, "Hyperfeld");
    ZeigeMatrixView(AktuelleAnsicht);
    // Values and states. By index with the bound read again: a host handler may change the table.
    for (std::size_t i = 1; i < st.Buttons.size(); ++i) {
        if (st.Buttons[i].persistent.empty()) continue;
        ctx_.EQWirdGeladen = kit::equalText(st.Buttons[i].name, "YX_EQUILIZER");
        const std::string preset = st.PersistenzPreset;
        AktualisiereRegler("preset", preset, static_cast<Long>(i));
        if (i < st.Buttons.size()) {
            std::string name = st.Buttons[i].name, state = st.Buttons[i].state;
            if (kit::equalText(state, "active")) {
                std::string word = "ButtonAktiv";
                module::raiseEvent(ctx_, word, name, state);
            } else if (kit::equalText(state, "passive")) {
                std::string passive = "passive", none;
                module::raiseEvent(ctx_, name, passive, none);
            }
        }
        ctx_.EQWirdGeladen = false;
    }
    // The command lists of the active persistent elements, once each.
    for (std::size_t i = 1; i < st.Buttons.size(); ++i) {
        const skin::SkinElement& e = st.Buttons[i];
        if (!kit::equalText(e.state, "active") || e.functionname.empty() || e.persistent.empty()) continue;
        const std::string fn = e.functionname, fv = e.functionvalue;
        module::SplitBefehle(ctx_, fn, fv, 0, 0);
    }
    LeseMatrixView();
    LeseMatrixAktiv();
    if (st.ButtonCollection.exists("YX_SAMPLELIST"))
        if (std::optional<std::string> text = special().chosenEntry()) {
            std::string word = "YaxoBefehl", setNameWord = "SetzeName";
            module::raiseEvent(ctx_, word, setNameWord, *text);
        }
}

}  // namespace yx::scenes
