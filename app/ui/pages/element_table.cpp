/*
 * Finds pages by their header text in a fixed table, and gives bounds-checked access to the font
 * table, which grows when a slot is written.
 */
#include "app/ui/pages/element_table.h"

#include "platform/kit/text.h"

namespace yx::ui::pages {

namespace {

// Each bit is 1 shifted left by index - 1, e.g. :Booster at index 10 has bit 512. Indexes 0, 8 and
// 9 have no header.
constexpr std::array<PageHeader, 10> kPages = {{
    {":Hauptbild", 1, 1},
    {":Soundgruppen", 2, 2},
    {":Beatfxs", 3, 4},
    {":Mixer", 4, 8},
    {":Timestretch", 5, 16},
    {":Matrix", 6, 32},
    {":Effect", 7, 64},
    {":Booster", 10, 512},
    {":Animator", 11, 1024},
    {":Scratch", 12, 2048},
}};

}  // namespace

// Linear search that returns the first match; an unknown header gives nullopt.
std::optional<PageHeader> pageOfHeader(std::string_view header) {
    for (const PageHeader& p : kPages)
        if (kit::equalText(p.header, header)) return p;
    return std::nullopt;
}

const FontEntry* SchriftTabelle::at(int font, int column) const {
    if (font < 0 || font >= count() || column < 0 || column >= kFontColumns) return nullptr;
    return &fonts_[static_cast<size_t>(font)][static_cast<size_t>(column)];
}

// Writing font 20 grows the table to 21 fonts with default entries and sets fontsRead to 21.
// Writing font 3 sets fontsRead to 4, while count stays 11.
FontEntry* SchriftTabelle::slot(int font, int column) {
    if (font < 0 || font >= kMaxFonts || column < 0 || column >= kFontColumns) return nullptr;
    if (font >= count()) fonts_.resize(static_cast<size_t>(font) + 1);
    if (font + 1 > fontsRead_) fontsRead_ = font + 1;
    return &fonts_[static_cast<size_t>(font)][static_cast<size_t>(column)];
}

}  // namespace yx::ui::pages
