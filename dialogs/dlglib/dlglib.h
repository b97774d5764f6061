// The dialog library inside: its state, the text store, the shared dialog start, the four
// dialogs' observers, the placeholder formatters and the mix information reader. The
// exports (zul98db.h) are thin calls into this.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dlglib/zul98db.h"
#include "platform/filedialog/file_dialog.h"

namespace yx::dlglib {

inline constexpr size_t kResultSize = 12240;
inline constexpr size_t kTextSize = 256;  // texts hold at most 255 characters
inline constexpr size_t kTableLimit = 32;

// The panel controls' ids.
enum ControlId : int {
    kImportAll = 1023, kPlay = 1024, kAutoPlay = 1025, kSavePlus = 1026, kTitle = 1027, kComposer = 1028,
    kTitleCaption = 1029, kComposerCaption = 1030, kListCaption = 1034, kDiskSpace = 1035, kFileSpace = 1036,
    kDiskCaption = 1037, kStats = 1038, kFileCaption = 1038,
};

// OpenDialogKind values.
enum DialogKind : int { kNone = 0, kMixLoad = 1, kMixSave = 2, kWaveExport = 4, kWaveImport = 8 };
// The four dialogs' tables, captions and filters.
enum DialogSlot : int { kLoadSlot = 0, kSaveSlot = 1, kImportSlot = 2, kExportSlot = 3 };

struct ControlText {
    int id = 0;
    std::string text;
};
using ControlTextTable = std::vector<ControlText>;  // at most kTableLimit entries

struct LibraryState {
    std::array<char, kResultSize> DialogResult{};
    std::string defaultFile, songName, composerName;
    int32_t autoPlay = 0, savePlus = 0, waveExportSize = 0;
    uint8_t largeFonts = 0;
    std::string fontFace = "Arial";
    int32_t fontHeight = 14, fontWeight = 700;
    gdi::HFONT DialogFont = 0;
    DlgPlayCallback PlayCallback = nullptr;
    int OpenDialogKind = kNone;
    gui::HWND openDialog = 0;  // the dialog shown now, once its panel is up
    std::array<std::string, 4> captions;
    std::array<std::array<char, kTextSize>, 4> filters{};  // "|" turned into NUL
    std::array<ControlTextTable, 4> tables;
    std::string statsHeader, statsFooter, normalLine, importedLine, kitLine, machineText;
    std::string fileSpaceTemplate, diskSpaceTemplate;
    // The wave import dialog's state.
    std::string currentPattern;
    bool importAllDone = false, singleSelect = false, selectionSeen = false, listRemembered = false;
    std::array<char, 1000> previewPath{};
};
LibraryState& state();
// Back to the state at load (tests): texts, tables, names, flags and the font.
void resetState();

// ---- text store ----
int32_t setKey(std::string_view key, std::string_view value);
bool setFont(std::string_view face, int32_t height, int32_t weight);
// The filter of a dialog as entries (the stored double-NUL list, in pairs).
std::vector<filedialog::FilterEntry> filterEntries(int slot);
// Texts cut to 255 characters.
std::string cutText(std::string_view text);

// ---- formatters ----
// "##NUM_DISKSPACE##" and "##NUM_FILESPACE##" become value; other placeholders are dropped.
std::string FormatSpaceText(std::string_view templ, int32_t value);
struct MixInfoRecord;
// The statistics placeholders of a record and a kit; unknown ones stay as they are. A line
// whose imported count or kit count is 0 (when it names them) comes out empty.
std::string FormatStatsLine(std::string_view templ, const MixInfoRecord& record, int kit);

// ---- the shared dialog start ----
struct DialogSetup {
    DialogKind kind = kNone;
    intptr_t owner = 0;
    DialogSlot slot = kLoadSlot;
    filedialog::Kind platformKind = filedialog::Kind::Open;
    std::string defaultExtension;
    uint32_t options = 0;
    filedialog::PanelTemplate panel;
    filedialog::Observer hook;  // the dialog's own part, after the shared one
    // The path the dialog returns for the one chosen path and file type (from 1); unset: as chosen.
    std::function<std::string(const std::string& path, int filterIndex)> finalPath;
};
// Shows the dialog (once more plainly when the layer fails); DialogResult on OK (or after
// import-all), else nullptr with DialogResult zeroed.
const char* runDialog(const DialogSetup& setup);
// The layer's failure as the platform's extended dialog error code.
int32_t platformErrorCode(filedialog::Failure f);

// ---- the wave export dialog's file types ----
// The extension of a file type's first pattern ("*.wav" -> "wav"); empty when it has none.
std::string typeExtension(std::string_view pattern);
// The chosen name with the chosen type's extension: an extension of another listed type, of
// a mix, MP3 or AVI is replaced, any other part after a dot is kept and the type's added.
std::string withTypeExtension(std::string_view path, std::string_view pattern,
                              const std::vector<filedialog::FilterEntry>& types);
// The extension of the file a type writes: "mp3" for the MP3 qualities, else the type's own.
std::string writtenExtension(std::string_view pattern);
// The megabytes an export of the given WAV size takes in a file type: the WAV size, or for
// the MP3 qualities the host offers ("*.ma3" 256 kbit/s to "*.md3" 32 kbit/s) its share.
int32_t exportSizeForType(int32_t wavMegabytes, std::string_view pattern);

// Aligns the panel with the file-name box when it has the focus; false when it had not.
struct Alignment {
    std::vector<int> values;               // single-line value controls
    std::vector<int> multiLineValues;      // keep their own height
    std::vector<std::pair<int, int>> captions;  // caption, the value control beside it
    int checkBox = 0;
};
bool AlignDialogControls(filedialog::Dialog& d, const Alignment& a);

// ---- the four dialogs ----
filedialog::PanelTemplate waveImportTemplate();  // 100
filedialog::PanelTemplate mixSaveTemplate();     // 101
filedialog::PanelTemplate mixLoadTemplate();     // 102
filedialog::PanelTemplate waveExportTemplate();  // 103
const char* mixSaveDialog(intptr_t owner);
const char* mixLoadDialog(intptr_t owner);
const char* waveImportDialog(intptr_t owner, int32_t singleSelect);
const char* waveExportDialog(intptr_t owner);

// The free-space query of the wave export dialog (a drive root, Windows-style); tests put
// a fake in its place, nullptr restores sys::driveFreeBytes.
using FreeSpaceQuery = std::function<std::optional<uint64_t>(std::string_view root)>;
void setFreeSpaceQuery(FreeSpaceQuery q);
// The import-all listing: "folder\"a"b" for the names of `folder` (ending in "\") matching
// each ";"-separated glob of pattern in turn: regular files only, no hidden names, no
// names holding '"', each once; stops before the text would pass `limit` bytes. Empty
// names list: nullopt.
std::optional<std::string> importAllText(std::string_view folder, std::string_view pattern, size_t limit);

// ---- mix information ----
inline constexpr int32_t kNotReadable = 65535;
inline constexpr size_t kKits = 32;
struct MixInfoRecord {
    int32_t formatWord = kNotReadable;  // field 0
    int32_t tempo = 0;                  // field 2
    int32_t normalInstruments = 0;      // field 3
    int32_t importedInstruments = 0;    // field 4
    int32_t thirdKindInstruments = 0;   // field 5
    std::array<int32_t, kKits> kitCounts{};  // fields 6 to 37
    int32_t hours = 0, minutes = 0, seconds = 0;  // fields 38 to 40
    int32_t day = 0, month = 0, year = 0;          // fields 41 to 43
    std::array<std::string, kKits> kitNames;
    std::string machine, composer, title;
    bool readable() const { return formatWord != kNotReadable; }
};
// Reads a mix file's facts; a file that is missing, short, foreign or beyond the model's
// limits gives formatWord kNotReadable. defaultMachine stands for older files without one.
MixInfoRecord ReadMixInfo(std::string_view path);
MixInfoRecord readMixInfoBytes(std::span<const uint8_t> bytes, std::string_view defaultMachine);
MixInfoRecord ReadMixInfoOld(std::span<const uint8_t> bytes, std::string_view defaultMachine);
// How a second-generation file's placement block is walked: as one chain of reads, or, when
// it is large, as two side by side, the second from a guessed track header. Both give the
// same facts; the one chain is there to hold the two against.
enum class PlacementWalk { OneChain, TwoChains };
MixInfoRecord ReadMixInfoNew(std::span<const uint8_t> bytes, PlacementWalk walk = PlacementWalk::TwoChains);

}  // namespace yx::dlglib
