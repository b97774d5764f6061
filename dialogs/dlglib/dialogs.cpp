// The shared dialog start, the alignment of the panels and the four dialogs.
#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "dialogs/dlglib/dlglib.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"

namespace yx::dlglib {

namespace fd = filedialog;

namespace {

// These are the options shared by all four dialogs. The fallback in runDialog drops them for its
// own shorter set.
constexpr uint32_t kCommonOptions = fd::kExplorer | fd::kLongNames | fd::kHideReadOnly | fd::kNoNetworkButton;
// The result text leaves room for its two closing NULs.
constexpr size_t kResultTextLimit = kResultSize - 2;
// A preview path longer than this is not played.
constexpr size_t kPreviewLimit = 999;

// This function-local static stays empty until setFreeSpaceQuery installs a query. While it is
// empty, the wave export dialog asks the drive itself.
FreeSpaceQuery& freeSpaceQuery() {
    static FreeSpaceQuery q;
    return q;
}

// Like the control's templates, but these panels use Arial 10.
fd::PanelTemplate panelOf(int width, int height, std::vector<fd::PanelControl> controls) {
    fd::PanelTemplate t;
    t.width = width;
    t.height = height;
    t.fontFace = "Arial";
    t.fontPoints = 10;
    t.controls = std::move(controls);
    return t;
}

// Zero-filling the whole buffer first is what guarantees the two closing NULs after any shorter
// text.
void clearResult() { state().DialogResult.fill(0); }

// Puts a text into DialogResult, ended by two NULs (cut to fit).
void putResult(std::string_view text) {
    clearResult();
    // The copy stops at kResultTextLimit, so the last two bytes of the zeroed buffer stay 0 even
    // for an over-long text.
    const size_t n = std::min(text.size(), kResultTextLimit);
    std::memcpy(state().DialogResult.data(), text.data(), n);
}

// Gives the pattern of the slot's first file type, or an empty string when the slot has no filter.
std::string firstPattern(int slot) {
    std::vector<fd::FilterEntry> f = filterEntries(slot);
    return f.empty() ? std::string() : f.front().pattern;
}

// Fonts to every listed control, then the texts in table order.
void applyTable(fd::Dialog& d, int slot) {
    // Every font is set before any text. The texts are then written in table order, so a later
    // entry for the same id wins.
    const ControlTextTable& t = state().tables[slot];
    for (const ControlText& c : t) d.setFont(c.id, state().DialogFont);
    for (const ControlText& c : t) d.setText(c.id, c.text);
}

}  // namespace

// Turns a dialog failure into the platform's error code, as written beside each case.
int32_t platformErrorCode(fd::Failure f) {
    switch (f) {
        case fd::Failure::None: return 0;
        case fd::Failure::PanelInvalid: return 0x0006;  // the child template was not usable
        case fd::Failure::NameTooLong: return 0x3002;   // invalid file name
        case fd::Failure::DoesNotFit: return 0x3003;    // buffer too small
        case fd::Failure::NoDisplay: return 0xFFFF;     // the dialog could not be created
    }
    // A value outside the listed enumerators is treated like NoDisplay.
    return 0xFFFF;
}

fd::PanelTemplate waveImportTemplate() {
    using K = fd::ControlKind;
    return panelOf(170, 73, {fd::panelControl(fd::kIdPlaceholder, K::Placeholder, 0, 0, 103, 73),
                             fd::panelControl(kImportAll, K::PushButton, 105, 16, 60, 15),
                             fd::panelControl(kPlay, K::PushButton, 105, 36, 60, 15),
                             fd::panelControl(kAutoPlay, K::CheckBox, 105, 56, 60, 15)});
}

fd::PanelTemplate mixSaveTemplate() {
    using K = fd::ControlKind;
    return panelOf(195, 102, {fd::panelControl(fd::kIdPlaceholder, K::Placeholder, 0, 0, 195, 60),
                              fd::panelControl(kTitleCaption, K::StaticRight, 5, 60, 70, 12),
                              fd::panelControl(kTitle, K::Edit, 75, 60, 115, 12),
                              fd::panelControl(kComposerCaption, K::Static, 5, 75, 70, 12),
                              fd::panelControl(kComposer, K::Edit, 75, 75, 115, 12),
                              fd::panelControl(kSavePlus, K::CheckBox, 5, 90, 70, 12)});
}

fd::PanelTemplate mixLoadTemplate() {
    using K = fd::ControlKind;
    return panelOf(195, 149, {fd::panelControl(fd::kIdPlaceholder, K::Placeholder, 0, 0, 195, 60),
                              fd::panelControl(kTitleCaption, K::Static, 5, 60, 70, 10),
                              fd::panelControl(kComposerCaption, K::Static, 5, 75, 70, 10),
                              fd::panelControl(kTitle, K::StaticSunken, 75, 60, 115, 10),
                              fd::panelControl(kComposer, K::StaticSunken, 75, 75, 115, 10),
                              fd::panelControl(kListCaption, K::Static, 5, 91, 70, 8),
                              fd::panelControl(kStats, K::MultiLineReadOnly, 74, 90, 115, 56)});
}

fd::PanelTemplate waveExportTemplate() {
    using K = fd::ControlKind;
    return panelOf(195, 90, {fd::panelControl(fd::kIdPlaceholder, K::Placeholder, 0, 0, 195, 60),
                             fd::panelControl(kDiskCaption, K::Static, 5, 60, 70, 10),
                             fd::panelControl(kDiskSpace, K::StaticSunken, 75, 60, 115, 10),
                             fd::panelControl(kFileSpace, K::StaticSunken, 75, 75, 115, 10),
                             fd::panelControl(kFileCaption, K::Static, 5, 75, 70, 10)});
}

// Shows a file dialog for one of the four kinds and returns the chosen path or paths in
// DialogResult, the shared library buffer. It returns null on cancel or failure, except that a
// wave import ended by Import All returns its list. The pointer stays valid only until the next
// dialog writes the buffer.
const char* runDialog(const DialogSetup& setup) {
    LibraryState& s = state();
    s.OpenDialogKind = setup.kind;
    s.openDialog = 0;
    // The buffer starts out holding the default file, so hooks that read or replace it see a
    // defined text from the start.
    putResult(s.defaultFile);

    fd::Request r;
    r.kind = setup.platformKind;
    r.owner = static_cast<gui::HWND>(setup.owner);
    r.title = s.captions[setup.slot];
    r.filter = filterEntries(setup.slot);
    r.initialName = s.defaultFile;
    r.nameCapacity = kResultTextLimit;
    r.defaultExtension = setup.defaultExtension;
    r.options = setup.options;
    r.panel = setup.panel;
    const int slot = setup.slot;
    fd::Observer hook = setup.hook;
    // The observer captures the slot and hook by value, because the setup object may be gone by
    // the time the dialog sends its events.
    r.observer = [slot, hook](fd::Dialog& d, const fd::Event& e) {
        if (e.kind == fd::EventKind::PanelInit) {
            // On panel setup, the handle is recorded and the slot's fonts and texts are applied
            // before the dialog's own hook runs, so the hook can overwrite those texts.
            state().openDialog = d.handle();
            applyTable(d, slot);
        }
        fd::Answer a = hook ? hook(d, e) : fd::Answer::Default;
        // The handle is cleared only after the hook has seen Destroyed.
        if (e.kind == fd::EventKind::Destroyed) state().openDialog = 0;
        return a;
    };
    fd::Result result = fd::show(r);
    s.openDialog = 0;
    if (result.outcome == fd::Outcome::Failed) {
        const int32_t code = platformErrorCode(result.failure);
        // Only the low 12 bits are kept and 100 is added. For example, NameTooLong's 0x3002
        // reports 102, PanelInvalid's 6 reports 106, and NoDisplay's 0xFFFF reports 4195.
        const int32_t reported = (code & 4095) + 100;
        ERR_WriteNum(reported);
        sys::debugLog("zul98db: dialog " + std::to_string(setup.kind) + " failed (" +
                      std::string(fd::failureText(result.failure)) + "), error " + std::to_string(reported) +
                      "; shown without its panel");
        // The retry copies the request but has no panel and no observer, so no hook runs. Only
        // Save dialogs keep the overwrite prompt.
        fd::Request plain = r;
        plain.panel.reset();
        plain.observer = nullptr;
        plain.options = fd::kHideReadOnly | fd::kNoNetworkButton |
                        (setup.platformKind == fd::Kind::Save ? uint32_t(fd::kPromptOverwrite) : 0u);
        result = fd::show(plain);
    }
    s.OpenDialogKind = kNone;
    // The path is rewritten only for a confirmed dialog with a non-empty path. Wave export uses
    // this to apply the chosen type's extension.
    if (result.ok() && setup.finalPath && !result.path.empty()) result.path = setup.finalPath(result.path, result.filterIndex);
    if (result.ok()) {
        clearResult();
        // If the chosen names do not fit kResultSize, the result falls through to the cleared
        // buffer and null.
        if (fd::writeBufferForm(result, s.DialogResult.data(), kResultSize) == fd::Failure::None)
            return s.DialogResult.data();
        sys::debugLog("zul98db: the chosen files do not fit the result");
    } else if (setup.kind == kWaveImport && s.importAllDone) {
        return s.DialogResult.data();
    }
    clearResult();
    return nullptr;
}

// The room between a caption and the field it names.
constexpr int32_t kCaptionGap = 4;

// Lines the panel's fields up under the dialog's file name box. This runs only once the name box
// has the focus and both the box and the placeholder can be found, and it returns false otherwise.
// Example: box.left 100 and holder.right 400 give a column at 106. Single-line values then run
// from 106 to 385 with the box's height, captions end at 102, and the check box is 280 wide.
bool AlignDialogControls(fd::Dialog& d, const Alignment& a) {
    if (d.focusRole() != fd::FocusRole::FileNameBox) return false;
    std::optional<gui::Rect> box = d.controlRect(fd::kIdFileNameBox);
    std::optional<gui::Rect> holder = d.controlRect(fd::kIdPlaceholder);
    if (!box || !holder) return false;
    const int32_t column = box->left + 6;
    const int32_t valueRight = holder->right - 15;
    for (int id : a.values)
        if (std::optional<gui::Rect> r = d.controlRect(id)) d.moveControl(id, {column, r->top, valueRight, r->top + box->height()});
    for (int id : a.multiLineValues)
        if (std::optional<gui::Rect> r = d.controlRect(id)) d.moveControl(id, {column, r->top, valueRight, r->top + r->height()});
    for (auto [caption, value] : a.captions) {
        std::optional<gui::Rect> r = d.controlRect(caption);
        std::optional<gui::Rect> v = d.controlRect(value);
        // Each caption keeps its left and top and stops kCaptionGap short of the value column. Its
        // height matches the value it names.
        if (r && v) d.moveControl(caption, {r->left, r->top, column - kCaptionGap, r->top + v->height()});
    }
    if (a.checkBox)
        if (std::optional<gui::Rect> r = d.controlRect(a.checkBox))
            d.moveControl(a.checkBox, {r->left, r->top, r->left + (holder->right - column - 14), r->top + box->height()});
    return true;
}

// ---- mix save and mix load ----

const char* mixSaveDialog(intptr_t owner) {
    LibraryState& s = state();
    // The composer is prefilled from the user name only while no composer is stored, and the name
    // is cut to kTextSize.
    if (s.composerName.empty()) s.composerName = std::string(sys::userName()).substr(0, kTextSize);
    DialogSetup setup;
    setup.kind = kMixSave;
    setup.slot = kSaveSlot;
    setup.platformKind = fd::Kind::Save;
    setup.defaultExtension = "mix";
    setup.options = kCommonOptions | fd::kPromptOverwrite | fd::kPathMustExist;
    setup.panel = mixSaveTemplate();
    setup.hook = [](fd::Dialog& d, const fd::Event& e) {
        LibraryState& st = state();
        switch (e.kind) {
            case fd::EventKind::PanelInit:
                if (!st.composerName.empty()) d.setText(kComposer, st.composerName);
                if (!st.songName.empty()) d.setText(kTitle, st.songName);
                // Only an unchecked default is left to the template. A stored savePlus checks the
                // box here.
                if (st.savePlus) d.setChecked(kSavePlus, true);
                break;
            case fd::EventKind::Command:
                // Each click flips the stored flag, so it follows the box without reading it back.
                if (e.id == kSavePlus) st.savePlus = st.savePlus ? 0 : 1;
                break;
            case fd::EventKind::FileOk:
                // The fields are read only on OK, so a cancelled save keeps the stored song and
                // composer names.
                st.songName = cutText(d.text(kTitle));
                st.composerName = cutText(d.text(kComposer));
                break;
            case fd::EventKind::InitDone:
                // The captions end where their fields now begin: the title's caption is
                // right-aligned and would otherwise lie under its moved field.
                AlignDialogControls(d, {.values = {kTitle, kComposer},
                                        .multiLineValues = {},
                                        .captions = {{kTitleCaption, kTitle}, {kComposerCaption, kComposer}},
                                        .checkBox = kSavePlus});
                break;
            default: break;
        }
        return fd::Answer::Default;
    };
    setup.owner = owner;
    return runDialog(setup);
}

namespace {

// The statistics of a record, each line ended by CR LF.
std::string statisticsText(const MixInfoRecord& r) {
    const LibraryState& s = state();
    std::string out;
    auto line = [&out](const std::string& l) { out += l + "\r\n"; };
    // The header and footer lines always come first. Every line uses index 0 except the kit lines,
    // which pass their kit number.
    line(FormatStatsLine(s.statsHeader, r, 0));
    line(FormatStatsLine(s.statsFooter, r, 0));
    // Kept as the dialog has always shown it: the line also appears for a song without
    // normal instruments whose seconds field is 0.
    if (r.normalInstruments != 0 || r.seconds == 0) line(FormatStatsLine(s.normalLine, r, 0));
    for (int k = 0; k < static_cast<int>(kKits); ++k)
        if (r.kitCounts[k] != 0) line(FormatStatsLine(s.kitLine, r, k));
    line("");
    if (r.importedInstruments != 0) line(FormatStatsLine(s.importedLine, r, 0));
    line("");
    return out;
}

void putPath(std::string_view path) { putResult(path); }

}  // namespace

// Open dialog for a mix. Each selection is read as a mix, and its statistics, title and composer
// are shown in the panel. When the dialog closes, the title and composer fields are kept as the
// stored song and composer names.
const char* mixLoadDialog(intptr_t owner) {
    DialogSetup setup;
    setup.kind = kMixLoad;
    setup.owner = owner;
    setup.slot = kLoadSlot;
    setup.platformKind = fd::Kind::Open;
    setup.defaultExtension = "mix";
    setup.options = kCommonOptions | fd::kNoTestFileCreate;
    setup.panel = mixLoadTemplate();
    setup.hook = [](fd::Dialog& d, const fd::Event& e) {
        LibraryState& st = state();
        switch (e.kind) {
            case fd::EventKind::SelChange: {
                std::vector<std::string> paths = d.selectedPaths();
                // With nothing selected, the earlier fields and result stay as they were.
                if (paths.empty()) break;
                putPath(paths.front());
                MixInfoRecord r = ReadMixInfo(paths.front());
                d.setText(kStats, "  ");
                // A file that cannot be read as a mix blanks the title and composer and greys out
                // the statistics.
                if (!r.readable()) {
                    d.setText(kTitle, "  ");
                    d.setText(kComposer, "  ");
                    d.enable(kStats, false);
                } else {
                    d.enable(kStats, true);
                    d.setText(kStats, statisticsText(r));
                    d.setText(kTitle, r.title);
                    d.setText(kComposer, r.composer);
                }
                putPath(paths.front());
                break;
            }
            case fd::EventKind::Command:
                if (e.id == kSavePlus) st.savePlus = st.savePlus ? 0 : 1;
                break;
            case fd::EventKind::Destroyed:
                // These are stored on every close, so even a cancelled load changes the names the
                // mix save dialog will show.
                st.songName = cutText(d.text(kTitle));
                st.composerName = cutText(d.text(kComposer));
                break;
            case fd::EventKind::InitDone:
                AlignDialogControls(d, {.values = {kTitle, kComposer}, .multiLineValues = {kStats},
                                        .captions = {{kListCaption, kStats}}, .checkBox = 0});
                break;
            default: break;
        }
        return fd::Answer::Default;
    };
    return runDialog(setup);
}

// ---- wave import and wave export ----

void setFreeSpaceQuery(FreeSpaceQuery q) { freeSpaceQuery() = std::move(q); }

std::optional<std::string> importAllText(std::string_view folder, std::string_view pattern, size_t limit) {
    std::string text = sys::withTrailingBackslash(folder);
    const std::string start = text + '"';
    const std::string base = text;
    text = start;
    const std::vector<std::string> parts = kit::split(pattern, ";");
    // The folder is read once; each pattern then picks from its sorted names in turn. A
    // pattern that names a subfolder lists that one on its own.
    const bool oneFolder = std::none_of(parts.begin(), parts.end(), [](const std::string& p) {
        return p.find_first_of("\\/") != std::string::npos;
    });
    std::vector<sys::DirEntry> entries;
    std::vector<size_t> group;  // names alike but for case sort next to each other: one group
    std::vector<bool> groupListed;
    if (oneFolder) {
        entries = sys::listFolder(base + "*", sys::ListDetail::NamesAndKinds);
        group.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            group[i] = i > 0 && kit::equalText(entries[i].name, entries[i - 1].name) ? group[i - 1] : i;
        groupListed.assign(entries.size(), false);
    }
    std::set<std::string> listed;  // folded names, when patterns list several folders
    size_t count = 0;
    bool full = false;
    for (const std::string& part : parts) {
        // Once the result is full, the remaining patterns are skipped.
        if (part.empty() || full) continue;
        std::vector<sys::DirEntry> own;
        if (!oneFolder) own = sys::listFolder(base + part, sys::ListDetail::NamesAndKinds);
        const std::vector<sys::DirEntry>& from = oneFolder ? entries : own;
        for (size_t i = 0; i < from.size(); ++i) {
            const sys::DirEntry& e = from[i];
            if (oneFolder && !sys::wildcardMatch(part, e.name)) continue;
            // Only plain files are listed. Names that are empty, start with a dot or contain a
            // quote are skipped, since a quote would break the list format.
            if (!e.isFile() || e.name.empty() || e.name.front() == '.' || e.name.find('"') != std::string::npos) continue;
            // Across several folders, the lower-cased name set keeps a file from being listed
            // twice.
            if (oneFolder ? groupListed[group[i]] : !listed.insert(kit::lcase(e.name)).second) continue;
            if (oneFolder) groupListed[group[i]] = true;
            ++count;
            // The check counts the name but not the quote after it. The name that overflows has
            // already been counted, which is why the nullopt test also compares against start.
            if (text.size() + e.name.size() > limit) {
                sys::debugLog("zul98db: import-all stops before " + e.name + ": the result is full");
                full = true;
                break;
            }
            text.append(e.name).push_back('"');
        }
    }
    if (count == 0 || text == start) return std::nullopt;
    text.pop_back();
    return text;
}

namespace {

// Plays the file named in the name box, looked up in the dialog's current folder. A quoted name,
// as with several selected files, is cut to the first quoted name. The name is cut to 255
// characters and the folder to 259.
void playSelected(fd::Dialog& d) {
    LibraryState& st = state();
    std::string name = d.fileNameText().substr(0, 255);
    const std::string folder = sys::withTrailingBackslash(d.folder().substr(0, 259));
    if (!name.empty() && !folder.empty()) {
        if (name.front() == '"') {
            const size_t close = name.find('"', 1);
            name = name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        const std::string path = folder + name;
        // The file is played only if the joined path is at most kPreviewLimit characters and the
        // file exists. Otherwise nothing is copied and no callback runs.
        if (!name.empty() && path.size() <= kPreviewLimit && sys::fileExists(path)) {
            st.previewPath.fill(0);
            std::memcpy(st.previewPath.data(), path.data(), path.size());
            // Optional by the library's own rule, not a missing connection: the library forgets
            // PlayCallback when it is loaded, a host registers one through VB_CallBack only if
            // it wants previews, and the import dialog calls it only when it is set (a host
            // without one gets the dialog with a silent Play button).
            if (st.PlayCallback) st.PlayCallback(st.previewPath.data());
        }
    }
    // Once the user has selected from the file list, the focus goes back there after a preview.
    if (st.selectionSeen && st.listRemembered) d.giveFocus(fd::FocusRole::FileList);
}

}  // namespace

// Open dialog for sound files. It allows several files unless singleSelect is non-zero. The
// per-dialog flags are reset here, and the current pattern starts at the first file type until the
// user picks another.
const char* waveImportDialog(intptr_t owner, int32_t singleSelect) {
    LibraryState& s = state();
    s.importAllDone = false;
    s.listRemembered = false;
    s.selectionSeen = false;
    s.singleSelect = singleSelect != 0;
    s.currentPattern = firstPattern(kImportSlot);
    DialogSetup setup;
    setup.kind = kWaveImport;
    setup.owner = owner;
    setup.slot = kImportSlot;
    setup.platformKind = fd::Kind::Open;
    setup.options = kCommonOptions | fd::kPathMustExist | fd::kFileMustExist | fd::kShareAware |
                    (singleSelect == 0 ? uint32_t(fd::kMultiSelect) : 0u);
    setup.panel = waveImportTemplate();
    setup.hook = [](fd::Dialog& d, const fd::Event& e) {
        LibraryState& st = state();
        switch (e.kind) {
            case fd::EventKind::PanelInit:
                if (st.autoPlay) d.setChecked(kAutoPlay, true);
                // With single selection, Import All is disabled, so it cannot return a list.
                if (st.singleSelect) d.enable(kImportAll, false);
                break;
            case fd::EventKind::TypeChange: {
                std::vector<fd::FilterEntry> f = filterEntries(kImportSlot);
                // The filter index counts from 1. An index outside the type list leaves the
                // current pattern unchanged.
                if (e.filterIndex >= 1 && e.filterIndex <= static_cast<int>(f.size()))
                    st.currentPattern = f[e.filterIndex - 1].pattern;
                break;
            }
            // While browsing, the result buffer holds the current folder.
            case fd::EventKind::FolderChange: putResult(d.folder()); break;
            case fd::EventKind::SelChange: {
                std::vector<std::string> paths = d.selectedPaths();
                if (!paths.empty()) putResult(paths.front());
                // The list is remembered only when the selection changed while it had the focus,
                // which playSelected uses to return the focus.
                if (d.focusRole() == fd::FocusRole::FileList) st.listRemembered = true;
                st.selectionSeen = true;
                if (st.autoPlay) playSelected(d);
                break;
            }
            case fd::EventKind::Command:
                if (e.id == kAutoPlay) st.autoPlay = st.autoPlay ? 0 : 1;
                if (e.id == kPlay) playSelected(d);
                if (e.id == kImportAll) {
                    std::optional<std::string> text = importAllText(d.folder(), st.currentPattern, kResultTextLimit);
                    // If nothing matches, the button does nothing and the dialog stays open.
                    if (!text) break;
                    putResult(*text);
                    st.importAllDone = true;
                    // The dialog is ended as not confirmed. runDialog returns the stored text
                    // because importAllDone is set.
                    fd::endDialog(d.handle(), false);
                }
                break;
            default: break;
        }
        return fd::Answer::Default;
    };
    return runDialog(setup);
}

namespace {

// Gives the text after the last dot, or an empty string when there is no dot.
std::string extensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// The pattern of a file type counted from 1; empty when there is no such type.
std::string patternOfType(const std::vector<fd::FilterEntry>& types, int index) {
    if (index < 1 || index > static_cast<int>(types.size())) return {};
    return types[static_cast<size_t>(index - 1)].pattern;
}

}  // namespace

// Gives the extension of a type's first glob when that glob is exactly "*." followed by a plain
// extension. Examples: "*.wav;*.mp3" gives "wav"; "*.*", "*.tar.gz" and "*" give an empty string.
std::string typeExtension(std::string_view pattern) {
    const std::vector<std::string> globs = kit::split(pattern, ";");
    const std::string first = globs.empty() ? std::string() : std::string(kit::trim(globs.front()));
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0 || first.find_first_of("*?.", 2) != std::string::npos) return {};
    return first.substr(2);
}

// Makes the file name carry the type's extension, looking only at the part after the last slash.
// Examples with *.wav: "song" becomes "song.wav", "song.WAV" becomes "song.wav", "song.mix"
// becomes "song.wav", and "Take.1" becomes "Take.1.wav". A pattern without a plain extension
// leaves the path unchanged.
std::string withTypeExtension(std::string_view path, std::string_view pattern, const std::vector<fd::FilterEntry>& types) {
    const std::string ext = typeExtension(pattern);
    if (ext.empty()) return std::string(path);
    const size_t slash = path.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string had = extensionOf(name);
    if (name.find('.') == std::string_view::npos) return std::string(path) + "." + ext;
    if (kit::equalText(had, ext)) return std::string(path.substr(0, path.size() - had.size())) + ext;
    // Only a file kind the user may have meant gives way; "Take.1" stays a name with a dot.
    std::vector<std::string> replaced{"mix", "mp3", "avi", "wav"};
    for (const fd::FilterEntry& t : types)
        if (std::string own = typeExtension(t.pattern); !own.empty()) replaced.push_back(own);
    const bool known = std::any_of(replaced.begin(), replaced.end(), [&](const std::string& r) { return kit::equalText(r, had); });
    if (!known) return std::string(path) + "." + ext;
    return std::string(path.substr(0, path.size() - had.size())) + ext;
}

namespace {
// The MP3 qualities the host adds to the export types, with their kbit/s.
constexpr std::array<std::pair<std::string_view, int32_t>, 4> kMp3Rates{
    {{"ma3", 256}, {"mb3", 128}, {"mc3", 64}, {"md3", 32}}};
}  // namespace

// The MP3 quality types all write ".mp3". Any other type writes its own extension.
std::string writtenExtension(std::string_view pattern) {
    const std::string ext = typeExtension(pattern);
    for (const auto& [type, kbits] : kMp3Rates)
        if (kit::equalText(ext, type)) return "mp3";
    return ext;
}

// Estimates the export size in megabytes for the chosen type. WAV and other non-MP3 types keep the
// WAV size.
int32_t exportSizeForType(int32_t wavMegabytes, std::string_view pattern) {
    // A WAV runs at 1411.2 kbit/s.
    const std::string ext = typeExtension(pattern);
    for (const auto& [type, kbits] : kMp3Rates) {
        if (!kit::equalText(ext, type)) continue;
        // This rounds up: 100 MB at 128 kbit/s gives (128000 + 14111) / 14112 = 10, and at 256
        // kbit/s it gives 19.
        const int64_t mb = (int64_t{wavMegabytes} * kbits * 10 + 14111) / 14112;
        // A zero-size WAV would give 0, but an MP3 type always shows at least 1.
        return static_cast<int32_t>(std::max<int64_t>(mb, 1));
    }
    return wavMegabytes;
}

// Save dialog for the song export. Its panel shows the free space on the target drive and the
// export's size for the chosen type. The final name is given the chosen type's extension after OK.
const char* waveExportDialog(intptr_t owner) {
    DialogSetup setup;
    setup.kind = kWaveExport;
    setup.owner = owner;
    setup.slot = kExportSlot;
    setup.platformKind = fd::Kind::Save;
    setup.defaultExtension = "wav";
    // The chosen type decides the file's kind and extension; the host asks about replacing
    // the file the export really writes (an MP3 type writes an ".mp3"), so the dialog does not.
    setup.options = kCommonOptions | fd::kPathMustExist;
    setup.panel = waveExportTemplate();
    setup.finalPath = [](const std::string& path, int filterIndex) {
        const std::vector<fd::FilterEntry> types = filterEntries(kExportSlot);
        return withTypeExtension(path, patternOfType(types, filterIndex), types);
    };
    setup.hook = [](fd::Dialog& d, const fd::Event& e) {
        LibraryState& st = state();
        switch (e.kind) {
            case fd::EventKind::PanelInit:
                // The disk space shows 0 until the first folder change reports a drive.
                d.setText(kDiskSpace, FormatSpaceText(st.diskSpaceTemplate, 0));
                d.setText(kFileSpace,
                          FormatSpaceText(st.fileSpaceTemplate,
                                          exportSizeForType(st.waveExportSize,
                                                            patternOfType(filterEntries(kExportSlot), d.filterIndex()))));
                break;
            case fd::EventKind::TypeChange: {
                const std::vector<fd::FilterEntry> types = filterEntries(kExportSlot);
                const std::string pattern = patternOfType(types, e.filterIndex);
                // The name shows the kind of file the chosen type writes (".mp3" for every
                // MP3 quality), so what the user reads is what lands on the disk.
                if (const std::string name = d.fileNameText(); !kit::trim(name).empty())
                    d.setText(fd::kIdFileNameBox, withTypeExtension(name, "*." + writtenExtension(pattern), types));
                d.setText(kFileSpace, FormatSpaceText(st.fileSpaceTemplate, exportSizeForType(st.waveExportSize, pattern)));
                break;
            }
            case fd::EventKind::FolderChange: {
                std::string folder = d.folder().substr(0, 259);
                int64_t megabytes = 0;
                // A network path beginning with two backslashes gets no query and shows 0 MB.
                if (folder.rfind("\\\\", 0) != 0) {
                    if (folder.size() > 2) {
                        const size_t slash = folder.find('\\');
                        if (slash != std::string::npos) folder.resize(slash + 1);
                    }
                    std::optional<uint64_t> free =
                        freeSpaceQuery() ? freeSpaceQuery()(folder) : sys::driveFreeBytes(std::string_view(folder));
                    // If the query fails, the previous disk space text stays.
                    if (!free) break;
                    // Bytes are turned into whole MiB and capped at INT32_MAX, so 5 GiB shows
                    // 5120.
                    megabytes = static_cast<int64_t>(std::min<uint64_t>(*free / 1048576, INT32_MAX));
                }
                d.setText(kDiskSpace, FormatSpaceText(st.diskSpaceTemplate, static_cast<int32_t>(megabytes)));
                break;
            }
            case fd::EventKind::InitDone:
                AlignDialogControls(d, {.values = {kDiskSpace, kFileSpace}, .multiLineValues = {},
                                        .captions = {{kDiskCaption, kDiskSpace}, {kFileCaption, kFileSpace}}, .checkBox = 0});
                break;
            default: break;
        }
        return fd::Answer::Default;
    };
    return runDialog(setup);
}

}  // namespace yx::dlglib
