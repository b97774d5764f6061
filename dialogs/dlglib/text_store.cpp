// The library's state, the dialog texts by key, the dialog font and the two placeholder
// formatters.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "dialogs/dlglib/dlglib.h"
#include "platform/gui/draw/gdi.h"
#include "platform/kit/number_text.h"
#include "platform/sys/log.h"

namespace yx::dlglib {

namespace {

// A function-local static, built on first use; state() and resetState() both reach the same object
// through it.
LibraryState& stateOnce() {
    static LibraryState s;
    return s;
}

// One action per kKeyRows entry. setKey's switch has a case for each; the Large* font actions are
// sent to fontKey under the plain font actions.
enum class KeyAction {
    StatsHeader, StatsFooter, NormalLine, Machine, ImportedLine, KitLine, FileSpace, DiskSpace,
    Import1023, Import1024, Import1025, Save1026, Both1027, Both1028, Both1029, Both1030, Load1038, Load1034,
    Export1037, Export1038, LoadCaption, LoadFilter, SaveCaption, SaveFilter, ImportCaption, ImportFilter,
    ExportCaption, ExportFilter, FontHeight, FontWeight, FontName, LargeFontHeight, LargeFontWeight, LargeFontName,
};

struct KeyRow {
    std::string_view name;
    KeyAction action;
};

// Tried in this order; a key matches a row when it begins with the row's name.
constexpr KeyRow kKeyRows[] = {
    {"DLG_LM_LISTHEADER", KeyAction::StatsHeader},     {"DLG_LM_LISTFOOTER", KeyAction::StatsFooter},
    {"DLG_LM_LISTNORMINS", KeyAction::NormalLine},     {"DLG_RILOMACHINE", KeyAction::Machine},
    {"DLG_LM_LISTIMPINS", KeyAction::ImportedLine},    {"DLG_LM_LISTSKINS", KeyAction::KitLine},
    {"DLG_SE_FILEDISPLAY", KeyAction::FileSpace},      {"DLG_SE_DISKDISPLAY", KeyAction::DiskSpace},
    {"DLG_LI_ALL", KeyAction::Import1023},             {"DLG_LI_PLAY", KeyAction::Import1024},
    {"DLG_LI_CHECK_AUTO", KeyAction::Import1025},      {"DLG_SM_MIXSAVEPLUS", KeyAction::Save1026},
    {"DLG_XM_EDITTITEL", KeyAction::Both1027},         {"DLG_XM_EDITCOMPOSER", KeyAction::Both1028},
    {"DLG_XM_STATICTITLE", KeyAction::Both1029},       {"DLG_XM_STATICCOMPOSER", KeyAction::Both1030},
    {"DLG_LM_LISTSONGSTATS", KeyAction::Load1038},     {"DLG_LM_STATICLIST", KeyAction::Load1034},
    {"DLG_SE_STATICDISK", KeyAction::Export1037},      {"DLG_SE_STATICFILE", KeyAction::Export1038},
    {"DLG_LM_CAPTION", KeyAction::LoadCaption},        {"DLG_LM_FILEFILTER", KeyAction::LoadFilter},
    {"DLG_SM_CAPTION", KeyAction::SaveCaption},        {"DLG_SM_FILEFILTER", KeyAction::SaveFilter},
    {"DLG_LI_CAPTION", KeyAction::ImportCaption},      {"DLG_LI_FILEFILTER", KeyAction::ImportFilter},
    {"DLG_SE_CAPTION", KeyAction::ExportCaption},      {"DLG_SE_FILEFILTER", KeyAction::ExportFilter},
    {"DLG_FONT_HEIGHT", KeyAction::FontHeight},        {"DLG_FONT_WEIGHT", KeyAction::FontWeight},
    {"DLG_FONT_NAME", KeyAction::FontName},            {"DLG_LARGEFONT_HEIGHT", KeyAction::LargeFontHeight},
    {"DLG_LARGEFONT_WEIGHT", KeyAction::LargeFontWeight}, {"DLG_LARGEFONT_NAME", KeyAction::LargeFontName},
};

// Each table holds at most kTableLimit entries (32 in the tests). Past that the text is logged and
// dropped. Repeated ids are appended, not merged, and every text is cut by cutText.
void append(int slot, int id, std::string_view text) {
    ControlTextTable& t = state().tables[slot];
    if (t.size() >= kTableLimit) {
        sys::debugLog("zul98db: control text table " + std::to_string(slot) + " is full, text for " + std::to_string(id) +
                      " dropped");
        return;
    }
    t.push_back({id, cutText(text)});
}

// fill(0) clears the previous filter so that a shorter one leaves no tail. Each '|' becomes a NUL,
// so "A|*.a" is stored as "A\0*.a" followed by zeros.
void storeFilter(int slot, std::string_view value) {
    std::array<char, kTextSize>& f = state().filters[slot];
    f.fill(0);
    // At most 254 bytes, so that the list always ends in two NULs.
    const size_t n = std::min(value.size(), kTextSize - 2);
    for (size_t i = 0; i < n; ++i) f[i] = value[i] == '|' ? '\0' : value[i];
}

// Parses with kit::val. A NaN fails the first test and gives 0, as does anything below INT32_MIN;
// values above INT32_MAX clamp to it. The font test expects "400x" to give 400.
int32_t integerOf(std::string_view value) {
    const double v = kit::val(value);
    if (!(v >= INT32_MIN)) return 0;
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// Applies only when the key's large/plain kind matches the current largeFonts flag. A height key
// keeps the face but resets weight to 700. A weight key keeps face and height. A name resets to
// 14/700, so key order matters: height 20, weight 400, then a name gives 14/700.
void fontKey(bool large, KeyAction which, std::string_view value) {
    LibraryState& s = state();
    if ((s.largeFonts != 0) != large) return;
    switch (which) {
        case KeyAction::FontHeight: setFont(s.fontFace, integerOf(value), 700); break;
        case KeyAction::FontWeight: setFont(s.fontFace, s.fontHeight, integerOf(value)); break;
        default: setFont(value, 14, 700); break;
    }
}

}  // namespace

LibraryState& state() { return stateOnce(); }

// The GDI font is deleted before the state is overwritten; assigning a fresh LibraryState alone
// would drop the handle without freeing it.
void resetState() {
    LibraryState& s = stateOnce();
    if (s.DialogFont) gdi::deleteObject(s.DialogFont);
    s = LibraryState{};
}

// Keeps at most kTextSize - 1 characters; the tests expect 255.
std::string cutText(std::string_view text) { return std::string(text.substr(0, std::min(text.size(), kTextSize - 1))); }

// Frees the previous font first. Face, height and weight are stored even if createFont fails. The
// result tells only whether a nonzero handle came back.
bool setFont(std::string_view face, int32_t height, int32_t weight) {
    LibraryState& s = state();
    if (s.DialogFont) gdi::deleteObject(s.DialogFont);
    s.fontFace = cutText(face);
    s.fontHeight = height;
    s.fontWeight = weight;
    s.DialogFont = gdi::createFont(height, weight, false, false, s.fontFace);
    return s.DialogFont != 0;
}

// Takes the first row whose name is a prefix of the key, so a key with trailing characters, such
// as "DLG_LM_CAPTIONxyz", still matches. Unknown keys change nothing. Every path returns 0.
int32_t setKey(std::string_view key, std::string_view value) {
    const KeyRow* row = nullptr;
    for (const KeyRow& r : kKeyRows)
        if (key.substr(0, r.name.size()) == r.name) {
            row = &r;
            break;
        }
    if (!row) return 0;
    LibraryState& s = state();
    switch (row->action) {
        case KeyAction::StatsHeader: s.statsHeader = cutText(value); break;
        case KeyAction::StatsFooter: s.statsFooter = cutText(value); break;
        case KeyAction::NormalLine: s.normalLine = cutText(value); break;
        case KeyAction::Machine: s.machineText = cutText(value); break;
        case KeyAction::ImportedLine: s.importedLine = cutText(value); break;
        case KeyAction::KitLine: s.kitLine = cutText(value); break;
        // Both space keys keep the template in state and also append a one-space text to the
        // export table under the control's id.
        case KeyAction::FileSpace:
            s.fileSpaceTemplate = cutText(value);
            append(kExportSlot, kFileSpace, " ");
            break;
        case KeyAction::DiskSpace:
            s.diskSpaceTemplate = cutText(value);
            append(kExportSlot, kDiskSpace, " ");
            break;
        case KeyAction::Import1023: append(kImportSlot, kImportAll, value); break;
        case KeyAction::Import1024: append(kImportSlot, kPlay, value); break;
        case KeyAction::Import1025: append(kImportSlot, kAutoPlay, value); break;
        case KeyAction::Save1026: append(kSaveSlot, kSavePlus, value); break;
        case KeyAction::Both1027:
        case KeyAction::Both1028:
        case KeyAction::Both1029:
        // These four keys each append to both the load and the save table, so each use counts
        // against both tables' limits.
        case KeyAction::Both1030: {
            const int id = row->action == KeyAction::Both1027   ? kTitle
                           : row->action == KeyAction::Both1028 ? kComposer
                           : row->action == KeyAction::Both1029 ? kTitleCaption
                                                                : kComposerCaption;
            append(kLoadSlot, id, value);
            append(kSaveSlot, id, value);
            break;
        }
        case KeyAction::Load1038: append(kLoadSlot, kStats, value); break;
        case KeyAction::Load1034: append(kLoadSlot, kListCaption, value); break;
        case KeyAction::Export1037: append(kExportSlot, kDiskCaption, value); break;
        case KeyAction::Export1038: append(kExportSlot, kFileCaption, value); break;
        case KeyAction::LoadCaption: s.captions[kLoadSlot] = cutText(value); break;
        case KeyAction::SaveCaption: s.captions[kSaveSlot] = cutText(value); break;
        case KeyAction::ImportCaption: s.captions[kImportSlot] = cutText(value); break;
        case KeyAction::ExportCaption: s.captions[kExportSlot] = cutText(value); break;
        case KeyAction::LoadFilter: storeFilter(kLoadSlot, value); break;
        case KeyAction::SaveFilter: storeFilter(kSaveSlot, value); break;
        case KeyAction::ImportFilter: storeFilter(kImportSlot, value); break;
        case KeyAction::ExportFilter: storeFilter(kExportSlot, value); break;
        case KeyAction::FontHeight:
        case KeyAction::FontWeight:
        case KeyAction::FontName: fontKey(false, row->action, value); break;
        case KeyAction::LargeFontHeight: fontKey(true, KeyAction::FontHeight, value); break;
        case KeyAction::LargeFontWeight: fontKey(true, KeyAction::FontWeight, value); break;
        case KeyAction::LargeFontName: fontKey(true, KeyAction::FontName, value); break;
    }
    return 0;
}

// Splits the NUL-separated list until an empty item (the double NUL) or the array's end, then
// pairs items as name and pattern. "A\0*.a\0B\0*.b\0\0" gives {A,*.a} and {B,*.b}; a trailing
// unpaired item is dropped.
std::vector<filedialog::FilterEntry> filterEntries(int slot) {
    const std::array<char, kTextSize>& f = state().filters[slot];
    std::vector<std::string> items;
    size_t i = 0;
    while (i < f.size() && f[i] != '\0') {
        size_t end = i;
        while (end < f.size() && f[end] != '\0') ++end;
        items.emplace_back(f.data() + i, end - i);
        i = end + 1;
    }
    std::vector<filedialog::FilterEntry> out;
    for (size_t k = 0; k + 1 < items.size(); k += 2) out.push_back({items[k], items[k + 1]});
    return out;
}

namespace {

// Walks a template: text outside "##" markers is copied, each placeholder's name goes to
// `place`, which appends its replacement (or nothing) and may mark the line empty.
template <typename Place>
std::string formatTemplate(std::string_view templ, Place place) {
    std::string out;
    bool empty = false;
    size_t i = 0;
    while (i < templ.size()) {
        // A placeholder needs both an opening and a closing "##". If either is missing, the rest
        // of the template is copied literally, as with "open ## end".
        size_t open = templ.find("##", i);
        size_t close = open == std::string_view::npos ? open : templ.find("##", open + 2);
        if (close == std::string_view::npos) {
            out.append(templ.substr(i));
            break;
        }
        out.append(templ.substr(i, open - i));
        place(templ.substr(open + 2, close - open - 2), out, empty);
        i = close + 2;
    }
    // Any placeholder may set the flag, and it empties the whole line, not just its own part. The
    // text is still cut to kTextSize - 1.
    if (empty) return {};
    return cutText(out);
}

std::string decimal(int32_t v) { return std::to_string(v); }
// Pads to two digits, so 2 prints as "02"; values of 100 or more print in full.
std::string twoDigits(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02i", static_cast<int>(v));
    return buf;
}

}  // namespace

// Both space names take the same value. Any other placeholder is dropped, not kept with its
// markers.
std::string FormatSpaceText(std::string_view templ, int32_t value) {
    return formatTemplate(templ, [&](std::string_view name, std::string& out, bool&) {
        if (name == "NUM_DISKSPACE" || name == "NUM_FILESPACE") out += decimal(value);
    });
}

std::string FormatStatsLine(std::string_view templ, const MixInfoRecord& r, int kit) {
    // An out-of-range kit index counts as zero, so any line using a kit placeholder comes out
    // empty, and no kit name is read.
    const bool kitValid = kit >= 0 && kit < static_cast<int>(kKits);
    const int32_t kitCount = kitValid ? r.kitCounts[kit] : 0;
    return formatTemplate(templ, [&](std::string_view name, std::string& out, bool& empty) {
        if (name == "TXT_MACHINE") out += r.machine;
        else if (name == "NUM_NORMAL_INS") out += decimal(r.normalInstruments);
        else if (name == "NUM_IMPORT_INS") {
            // The number is still appended, but the line will be returned empty.
            if (r.importedInstruments == 0) empty = true;
            out += decimal(r.importedInstruments);
        } else if (name == "TXT_SK_INS") {
            if (kitCount == 0) empty = true;
            if (kitValid) out += r.kitNames[kit];
        } else if (name == "NUM_SK_INS") {
            if (kitCount == 0) empty = true;
            out += decimal(kitCount);
        } else if (name == "NUM_BPM") out += decimal(r.tempo);
        else if (name == "NUM_HOURS") out += twoDigits(r.hours);
        else if (name == "NUM_MINUTES") out += twoDigits(r.minutes);
        else if (name == "NUM_SECONDS") out += twoDigits(r.seconds);
        else if (name == "NUM_DAY") out += twoDigits(r.day);
        else if (name == "NUM_MONTH") out += twoDigits(r.month);
        else if (name == "NUM_YEAR") out += twoDigits(r.year);
        else {
            // Unknown names are written back with their markers, unlike in FormatSpaceText.
            out += "##";
            out += name;
            out += "##";
        }
    });
}

}  // namespace yx::dlglib
