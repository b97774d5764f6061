// The chooser's menu description "langinfo": key lines, each followed by its value line,
// and after "#FLAGS&LANGUAGES#" the flag list, two lines per language (id, picture), row
// after row. Windows-1252 text; keys are compared without regard to case, as whole lines.
//
// The file comes from outside, so the reader caps it (1 MiB, lines of 4 KiB, a grid of at
// most 32 x 32, a window of at most 4096 px) and counts anything beyond a cap as a corrupt
// file, like a value line that begins with "#". Language ids are checked here: an entry
// whose id could leave its folder once pasted into a file name is dropped with a note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/numbers.h"

namespace yx::language {

inline constexpr std::size_t kMaxLangInfoBytes = 1024 * 1024;
inline constexpr std::size_t kMaxLineBytes = 4096;
inline constexpr int kMaxGridSide = 32;
inline constexpr kit::Long kMaxWindowSide = 4096;
inline constexpr std::size_t kMaxLanguageIdLength = 16;

// A flag's rectangle in the window's client area; the edges are not part of the flag.
struct FlagRect {
    kit::Long left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FlagRect&) const = default;
};

struct FlagCell {
    std::string id;       // the language id; empty when the entry is missing or was dropped
    std::string picture;  // the flag picture's file name; empty: nothing drawn, never hit
    bool usable() const { return !picture.empty(); }
};

// The settings of "langinfo"; numbers never set stay 0.
struct LangInfo {
    kit::Long formWidth = 0, formHeight = 0;  // "#FORMWIDTH#", "#FORMHEIGHT#"
    std::string background;                   // "#BACKGROUND#"
    std::string picture;                      // "#PICTURE#", may be empty
    kit::Long pictureX = 0, pictureY = 0;     // "#PICTURE_START_X#", "#PICTURE_START_Y#"
    std::string windowTitle;                  // "#WINDOWTITLE#"
    kit::Long startX = 0, startY = 0;         // "#STARTPOSITION_X#", "#STARTPOSITION_Y#"
    kit::Long distanceX = 0, distanceY = 0;   // "#DISTANCE_X#", "#DISTANCE_Y#"
    kit::Long flagWidth = 0, flagHeight = 0;  // "#FLAGSIZE_X#", "#FLAGSIZE_Y#"
    kit::Integer columns = 0, rows = 0;       // "#COLOUMS#", "#ROWS#"
    // The flag table as the last flag list dimensioned it: tableColumns x tableRows cells,
    // cell (column, row) at row * tableColumns + column.
    int tableColumns = 0, tableRows = 0;
    std::vector<FlagCell> cells;

    const FlagCell* cell(int column, int row) const;
};

struct LangInfoResult {
    bool corrupt = false;
    std::string reason;  // why the file counts as corrupt
    LangInfo info;
    std::vector<std::string> notes;  // dropped entries, for the debug log
};

// Reads the bytes of a "langinfo" file.
LangInfoResult readLangInfo(std::string_view bytes);

// A language id names files ("vimsa_<id>.hlp", "r_yaxo3_<id>"): letters, digits, "_" and
// "-" only (ASCII), 1 to 16 characters.
bool isLanguageId(std::string_view id);

// The rectangle of the flag in (column, row): start + (size + distance) x (column, row);
// nullopt when a coordinate leaves the 32-bit range (the flag is then not drawn).
std::optional<FlagRect> flagRect(const LangInfo& info, int column, int row);

// The cell under a client point: cells are tested column after column, each column row
// after row, and the last hit wins; only usable cells with a rectangle count, and a point
// on an edge is outside. -1 when none is hit.
int hitCell(const LangInfo& info, kit::Long x, kit::Long y);

}  // namespace yx::language
