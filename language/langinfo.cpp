/*
 * Parses "langinfo" in one pass and answers geometry questions about its flag table. The Reader
 * takes each line that matches a key as a key and the next line as its value, and skips all other
 * lines. On the flag-list key it fills the cell table from the rows and columns seen so far.
 * Breaching a cap stops the read at once with corrupt set, while the settings read until then stay
 * in the result.
 */
#include "language/langinfo.h"

#include <array>
#include <climits>
#include <cstdint>

#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/kit/text_input.h"

namespace yx::language {
namespace {

enum class Key {
    FormWidth,
    FormHeight,
    Background,
    Picture,
    PictureX,
    PictureY,
    WindowTitle,
    StartX,
    StartY,
    DistanceX,
    DistanceY,
    FlagWidth,
    FlagHeight,
    Columns,
    Rows,
    ReadOnly,  // read and tested, no further effect
    FlagList,
};

struct KeyName {
    std::string_view line;
    Key key;
};

constexpr std::array<KeyName, 21> kKeys = {{
    {"#FORMWIDTH#", Key::FormWidth},
    {"#FORMHEIGHT#", Key::FormHeight},
    {"#BACKGROUND#", Key::Background},
    {"#PICTURE#", Key::Picture},
    {"#PICTURE_START_X#", Key::PictureX},
    {"#PICTURE_START_Y#", Key::PictureY},
    {"#WINDOWTITLE#", Key::WindowTitle},
    {"#STARTPOSITION_X#", Key::StartX},
    {"#STARTPOSITION_Y#", Key::StartY},
    {"#DISTANCE_X#", Key::DistanceX},
    {"#DISTANCE_Y#", Key::DistanceY},
    {"#FLAGSIZE_X#", Key::FlagWidth},
    {"#FLAGSIZE_Y#", Key::FlagHeight},
    {"#COLOUMS#", Key::Columns},
    {"#ROWS#", Key::Rows},
    {"#EXETOCALLUPPFAD#", Key::ReadOnly},
    {"#EXETOCALLDOWNPFAD#", Key::ReadOnly},
    {"#WINDOWTOWAITFOR1#", Key::ReadOnly},
    {"#WINDOWTOWAITFOR2#", Key::ReadOnly},
    {"#WINDOWTOWAITFOR3#", Key::ReadOnly},
    {"#FLAGS&LANGUAGES#", Key::FlagList},
}};

std::optional<Key> keyOf(std::string_view line) {
    for (const KeyName& k : kKeys)
        if (kit::equalText(line, k.line)) return k.key;
    return std::nullopt;
}

// A number value: one that does not convert leaves the setting as it was.
template <class T>
void setNumber(std::string_view value, T& setting) {
    double d = 0;
    if (!kit::parseNumber(value, d)) return;
    T v = setting;
    kit::Status s;
    // The rounding follows the setting's size: a setting as wide as kit::Integer is rounded into
    // that type, any other into kit::Long. A failed rounding also leaves the setting unchanged.
    if constexpr (sizeof(T) == sizeof(kit::Integer)) {
        s = kit::roundToInteger(d, v);
    } else {
        s = kit::roundToLong(d, v);
    }
    if (s) setting = v;
}

// The value as the range checks see it; nullopt when it does not convert.
std::optional<double> roundedNumber(std::string_view value) {
    double d = 0;
    if (!kit::parseNumber(value, d)) return std::nullopt;
    return kit::vbRound(d);
}

class Reader {
  public:
    explicit Reader(std::string_view bytes) : in_(std::string(bytes)) {}

    LangInfoResult run() {
        // Checked before any line is read, so an oversize file is corrupt with every setting at
        // its default.
        if (in_.size() > kMaxLangInfoBytes) return corrupt("the file is larger than 1 MiB");
        std::string line;
        while (!in_.atEnd()) {
            if (!next(line)) return result_;
            const std::optional<Key> key = keyOf(line);
            if (!key) continue;
            if (*key == Key::FlagList) {
                if (!readFlagList()) return result_;
                continue;
            }
            // A key on the last line: the key line stands in for the missing value.
            std::string value = line;
            // When the key is the last line, value is the key line itself, which begins with "#",
            // so the check below then marks the file corrupt.
            if (!in_.atEnd() && !next(value)) return result_;
            // This also catches a key line straight after another key: it is taken as a bad value,
            // not as the next key.
            if (!value.empty() && value[0] == '#') return corrupt("the value of " + line + " begins with \"#\"");
            if (!apply(*key, line, value)) return result_;
        }
        return result_;
    }

  private:
    bool next(std::string& out) {
        // A failed lineInput counts as an empty line; only a line over kMaxLineBytes makes next
        // return false.
        if (!in_.lineInput(out)) {
            out.clear();
            return true;
        }
        if (out.size() > kMaxLineBytes) {
            corrupt("a line is longer than 4 KiB");
            return false;
        }
        return true;
    }

    LangInfoResult corrupt(std::string reason) {
        result_.corrupt = true;
        result_.reason = std::move(reason);
        return result_;
    }

    // A capped number: a value that converts to a number outside lo..hi makes the file corrupt.
    template <class T>
    bool setCapped(const std::string& line, const std::string& value, double lo, double hi, T& setting) {
        // A value that does not parse passes this check and is then ignored by setNumber, so the
        // setting stays as it was. One that rounds outside lo..hi stops the read: "#ROWS#" with 40
        // gives "#ROWS# is outside 1..32", with the key spelled as in the file.
        const std::optional<double> v = roundedNumber(value);
        if (v && (*v < lo || *v > hi)) {
            corrupt(line + " is outside " + kit::cstr(kit::Long(lo)) + ".." + kit::cstr(kit::Long(hi)));
            return false;
        }
        setNumber(value, setting);
        return true;
    }

    bool apply(Key key, const std::string& line, const std::string& value) {
        LangInfo& i = result_.info;
        switch (key) {
            case Key::FormWidth:
            case Key::FormHeight:
                // Only the window size and the grid sides are capped, and a grid side of 0 is
                // corrupt. Positions, distances and flag sizes take any value that rounds into
                // their type.
                return setCapped(line, value, 0, kMaxWindowSide, key == Key::FormWidth ? i.formWidth : i.formHeight);
            case Key::Columns:
            case Key::Rows:
                return setCapped(line, value, 1, kMaxGridSide, key == Key::Columns ? i.columns : i.rows);
            case Key::Background: i.background = value; return true;
            case Key::Picture: i.picture = value; return true;
            case Key::WindowTitle: i.windowTitle = value; return true;
            case Key::PictureX: setNumber(value, i.pictureX); return true;
            case Key::PictureY: setNumber(value, i.pictureY); return true;
            case Key::StartX: setNumber(value, i.startX); return true;
            case Key::StartY: setNumber(value, i.startY); return true;
            case Key::DistanceX: setNumber(value, i.distanceX); return true;
            case Key::DistanceY: setNumber(value, i.distanceY); return true;
            case Key::FlagWidth: setNumber(value, i.flagWidth); return true;
            case Key::FlagHeight: setNumber(value, i.flagHeight); return true;
            case Key::ReadOnly:
            case Key::FlagList: return true;
        }
        return true;
    }

    // The list is dimensioned by the rows and columns read so far (none: an empty table)
    // and filled row after row until the table is full or the file ends.
    bool readFlagList() {
        LangInfo& i = result_.info;
        // The rows and columns in force at this point fix the table, so a later "#ROWS#" changes
        // rows but not the table. With either one unset the table is 0 x 0; nothing is read here,
        // and run scans the list's lines for keys.
        i.tableColumns = i.columns > 0 ? i.columns : 0;
        i.tableRows = i.rows > 0 ? i.rows : 0;
        if (i.tableColumns == 0 || i.tableRows == 0) i.tableColumns = i.tableRows = 0;
        i.cells.assign(static_cast<std::size_t>(i.tableColumns) * static_cast<std::size_t>(i.tableRows), FlagCell{});
        for (int r = 0; r < i.tableRows; ++r) {
            for (int c = 0; c < i.tableColumns; ++c) {
                // A file that ends early leaves the remaining cells empty, so they are unusable.
                if (in_.atEnd()) return true;
                // Filled row after row: with 2 columns the entries go to (0,0), (1,0), (0,1) and
                // (1,1), at indices 0 to 3.
                FlagCell& cell = i.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(i.tableColumns) +
                                         static_cast<std::size_t>(c)];
                if (!next(cell.id)) return false;
                if (!in_.atEnd() && !next(cell.picture)) return false;
                // An entry with both lines empty stays empty and gets no note. A bad id clears the
                // whole entry, picture included, so it is never hit. A valid id with no picture is
                // kept but unusable.
                if ((!cell.id.empty() || !cell.picture.empty()) && !isLanguageId(cell.id)) {
                    result_.notes.push_back("language: the entry \"" + cell.id + "\" in column " + std::to_string(c) +
                                            ", row " + std::to_string(r) + " is no language id; it is ignored");
                    cell = FlagCell{};
                }
            }
        }
        return true;
    }

    kit::TextInput in_;
    LangInfoResult result_;
};

}  // namespace

const FlagCell* LangInfo::cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= tableColumns || row >= tableRows) return nullptr;
    return &cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(tableColumns) + static_cast<std::size_t>(column)];
}

LangInfoResult readLangInfo(std::string_view bytes) {
    return Reader(bytes).run();
}

bool isLanguageId(std::string_view id) {
    // So "en-GB" passes, while "../x", "a.b" and "" fail.
    if (id.empty() || id.size() > kMaxLanguageIdLength) return false;
    for (char ch : id) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                        ch == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<FlagRect> flagRect(const LangInfo& info, int column, int row) {
    // start + (size + distance) x index, each step checked like the 32-bit arithmetic it is.
    auto coordinate = [](kit::Long start, kit::Long size, kit::Long distance, int index) -> std::optional<kit::Long> {
        // With startX 10, flagWidth 40, distanceX 5 and column 2: 10 + (40 + 5) x 2 = 100.
        const int64_t v = int64_t(start) + (int64_t(size) + int64_t(distance)) * int64_t(index);
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return static_cast<kit::Long>(v);
    };
    auto left = coordinate(info.startX, info.flagWidth, info.distanceX, column);
    auto top = coordinate(info.startY, info.flagHeight, info.distanceY, row);
    if (!left || !top) return std::nullopt;
    // Checked as well, since a left inside the range plus the flag size can leave it; in the
    // example above, right is 140.
    const int64_t right = int64_t(*left) + info.flagWidth, bottom = int64_t(*top) + info.flagHeight;
    if (right < INT32_MIN || right > INT32_MAX || bottom < INT32_MIN || bottom > INT32_MAX) return std::nullopt;
    return FlagRect{*left, *top, static_cast<kit::Long>(right), static_cast<kit::Long>(bottom)};
}

int hitCell(const LangInfo& info, kit::Long x, kit::Long y) {
    int hit = -1;
    // Where rectangles overlap, for example because of a negative distance, the later column wins,
    // and within one column the later row wins.
    for (int c = 0; c < info.tableColumns; ++c) {
        for (int r = 0; r < info.tableRows; ++r) {
            const FlagCell* cell = info.cell(c, r);
            if (!cell || !cell->usable()) continue;
            const std::optional<FlagRect> f = flagRect(info, c, r);
            // The index is row-major, as in cells: with 3 columns, (column 1, row 2) gives 7.
            if (f && f->left < x && x < f->right && f->top < y && y < f->bottom) hit = r * info.tableColumns + c;
        }
    }
    return hit;
}

}  // namespace yx::language
