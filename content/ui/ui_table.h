// The master table of the main window's content: pages, elements, fonts and English texts,
// read from the checked-in table files of content/ui/. The generator writes the program's
// page description, coordinate and language files from it; the picture generator reads each
// element's look and caption from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yx::content::ui {

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

struct Page {
    std::string name;        // the table's own short name ("arranger")
    std::string header;      // the header line in "seiten" (":Hauptbild")
    int32_t bit = 0;         // page bit
    std::string background;  // page-data line 0
    std::string sheet;       // page-data line 1
    std::string accent;      // accent colour as "r g b"
};

// One element after its range is expanded.
struct Element {
    int32_t number = 0;
    std::string name;
    int32_t pages = 0;                   // OR of page bits
    std::string typeWord;                // "Button", "Regler", ...
    std::vector<std::string> typeLines;  // the lines after the type word
    Rect rect;                           // at the 1280 class
    std::string look;                    // look id: button, toggle, led, ...
    std::string caption;                 // icon or caption text
    std::string help;                    // tooltip text ("" = none)
    std::string editions;                // "" = every edition
    int32_t companionOf = 0;             // a help companion: the element it explains
};

struct Font {
    int32_t number = 0;
    std::string face;
    bool bold = false;
    int32_t size = 0;  // at the 1280 class
    int32_t x = 0, y = 0, sixth = 0;
};

struct Text {
    std::string key;
    int32_t slot = 0;  // 0 = none
    std::string text;  // UTF-8; "\n" separates lines
};

// A pair of "r2inf" that names no language text (a setting the program reads from it).
struct Setting {
    std::string key;
    int32_t number = 0;
};

struct Table {
    std::vector<Page> pages;
    std::vector<Element> elements;  // by rising number, help companions included
    std::vector<Font> fonts;        // 0..10
    std::vector<Text> texts;
    std::vector<Setting> settings;

    const Element* element(int32_t number) const;
    const Page* page(std::string_view name) const;
};

// The object numbers kept for help companions, in the order they are handed out: numbers no
// command, picture or text of the program addresses (every shown element has a help text).
inline constexpr std::pair<int32_t, int32_t> kCompanionRanges[] = {
    {1400, 1499}, {1600, 1749}, {1550, 1599}, {1807, 1869}, {1875, 1927}, {1931, 1999}, {1112, 1192},
    {1198, 1238}, {1257, 1277}, {1363, 1399}, {1786, 1799}, {1088, 1103}, {1003, 1015}, {401, 416},
    {445, 460},   {477, 492},   {509, 524},   {541, 556},   {589, 604},   {621, 636},   {84, 96}};
// The layout the table is drawn for, and where the looks of a sheet are stacked.
inline constexpr int32_t kLayoutWidth = 1280, kLayoutHeight = 960;
inline constexpr int32_t kActiveBand = 960, kActive2Band = 1920;

// Reads the table files ("pages", "elements", "fonts", "texts", "settings") of a folder (a
// native path). On a fault, the file, line and reason in `error`.
std::optional<Table> readTable(const std::string& folder, std::string& error);
// The same over the files' texts, for tests.
std::optional<Table> parseTable(std::string_view pages, std::string_view elements, std::string_view fonts,
                                std::string_view texts, std::string_view settings, std::string& error);

}  // namespace yx::content::ui
