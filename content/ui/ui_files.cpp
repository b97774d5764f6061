/*
 * Turns a parsed Table into the program's output files, each built through a kit::TextOutput with
 * every printed line converted from UTF-8 to Windows-1252. generate calls each writer once and
 * gathers the results in a fixed order. layoutClasses supplies the widths used for the coordinate
 * files and the factors and font columns used by fontsFile, and it runs core::ChooseLayout again
 * on every call. editionLanguageFile copies the table only when an edition has a start mix of its
 * own.
 */
#include "content/ui/ui_files.h"

#include <algorithm>
#include <cmath>

#include "app/core/layout.h"
#include "content/start_mixes.h"
#include "platform/kit/encoding.h"
#include "platform/kit/text.h"
#include "platform/kit/text_output.h"
#include "platform/kit/variant.h"

namespace yx::content::ui {

namespace {

// Columns written per font: even columns use normal system fonts and odd ones large fonts, and a
// column finds its class by its number with the low bit cleared.
constexpr int kFontColumns = 10;
// The count of data lines after each page header in seiten; the array in pagesFile must hold
// exactly this many.
constexpr int kPageDataLines = 8;
// Extra shrink applied to font sizes in the large-font columns.
constexpr double kLargeFontScale = 0.8;

// Converts to Windows-1252 before printing, so no UTF-8 reaches the output.
void line(kit::TextOutput& out, std::string_view text) { out.print(kit::utf8ToCp1252(text)); }

// Rescales by factor/40, then by 0.8 for large fonts, and rounds to nearest: v=20 at factor 30
// gives 15, or 12 for large; a factor of 40 leaves v unchanged apart from the large scale.
int32_t scaled(int32_t v, int32_t factor, bool large) {
    const double s = static_cast<double>(v) * factor / 40.0 * (large ? kLargeFontScale : 1.0);
    return static_cast<int32_t>(std::lround(s));
}

// Splits on '\n' and keeps empty pieces: "a\n\nb" gives a, "", b, and an empty text gives one
// empty line.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> out;
    size_t a = 0;
    while (true) {
        const size_t b = text.find('\n', a);
        out.emplace_back(text.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
        if (b == std::string_view::npos) break;
        a = b + 1;
    }
    return out;
}

}  // namespace

std::vector<LayoutClass> layoutClasses() {
    // The program's own class choice, asked for a screen of each class's size.
    std::vector<LayoutClass> out;
    // ChooseLayout gets an empty name and a predicate that returns true for everything, so the
    // class depends only on the screen size.
    for (const auto& [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}}) {
        core::ScreenData screen;
        screen.BildschirmBreite = w;
        screen.BildschirmHoehe = h;
        const core::Layout l = core::ChooseLayout(screen, "", [](std::string_view) { return true; });
        out.push_back({l.LayoutBreite, l.Umrechnungsfaktor, l.SchriftIndex});
    }
    return out;
}

// The five edition names come first, then their lower-cased "_en" copies in the same order, ten
// names in all; editions is fixed before the loop so the loop does not run over the copies it
// appends.
std::vector<std::string> languageFileNames() {
    std::vector<std::string> names = {"d_Yaxo3", "d_Yaxo4", "r_Yaxo3", "h_Yaxo3", "s_Yaxo2"};
    const size_t editions = names.size();
    for (size_t i = 0; i < editions; ++i) names.push_back(kit::lcase(names[i]) + "_en");
    return names;
}

// Each font gets kFontColumns blocks of six lines: label, weight, size, x, y and sixth. Column 3,
// for example, takes the class whose fontColumn is 2, with the large scale. When no class matches,
// the factor 40 leaves the values as the table gives them.
std::string fontsFile(const Table& t) {
    kit::TextOutput out;
    const std::vector<LayoutClass> classes = layoutClasses();
    for (const Font& f : t.fonts) {
        for (int c = 0; c < kFontColumns; ++c) {
            // Columns come in pairs per class: normal system fonts, then large ones.
            const auto cls = std::find_if(classes.begin(), classes.end(),
                                          [&](const LayoutClass& k) { return k.fontColumn == (c & ~1); });
            const int32_t factor = cls != classes.end() ? cls->factor : 40;
            const bool large = (c & 1) != 0;
            line(out, f.face + " (font " + std::to_string(f.number) + ", column " + std::to_string(c) + ")");
            line(out, f.bold ? "bold" : "regular");
            // The size is kept at least 1 so a small font cannot round to 0; x and y never take
            // the large scale, and sixth is written unscaled.
            line(out, std::to_string(std::max(1, scaled(f.size, factor, large))));
            line(out, std::to_string(scaled(f.x, factor, false)));
            line(out, std::to_string(scaled(f.y, factor, false)));
            line(out, std::to_string(f.sixth));
        }
    }
    return out.take();
}

// Two lines per element, name then number, in the table's rising number order.
std::string pkonstFile(const Table& t) {
    kit::TextOutput out;
    for (const Element& e : t.elements) {
        line(out, e.name);
        line(out, std::to_string(e.number));
    }
    return out.take();
}

// Each page block is a blank line, the header and the eight data lines. It then lists every
// element whose page bits include this page, each as its name, type word and type lines.
std::string pagesFile(const Table& t) {
    kit::TextOutput out;
    line(out, "(pages, their picture files and the elements listed on each)");
    for (const Page& p : t.pages) {
        line(out, "");
        line(out, p.header);
        const std::string data[kPageDataLines] = {p.background, p.sheet, "accent " + p.accent, "layout 1280 960",
                                                  "looks stacked 960", "reserved", "reserved", "reserved"};
        for (const std::string& d : data) line(out, d);
        for (const Element& e : t.elements) {
            if ((e.pages & p.bit) == 0) continue;
            line(out, e.name);
            line(out, e.typeWord);
            for (const std::string& l : e.typeLines) line(out, l);
        }
    }
    return out.take();
}

// Ten numbers per element: the position, then the same x with y, y + kActiveBand and y +
// kActive2Band, then width and height. Only the first y takes the meter raise, and only for width
// 1280: a meter at y 700 writes 732 first and 700 second.
std::string coordinateFile(const Table& t, int32_t width) {
    kit::TextOutput out;
    for (const Element& e : t.elements) {
        int32_t y = e.rect.y;
        if (width == 1280 && std::find(std::begin(kRaisedMeters), std::end(kRaisedMeters), e.number) != std::end(kRaisedMeters))
            y += kMeterRaise;
        line(out, e.name);
        for (int32_t v : {e.rect.x, y, e.rect.x, e.rect.y, e.rect.x, e.rect.y + kActiveBand, e.rect.x,
                          e.rect.y + kActive2Band, e.rect.w, e.rect.h})
            line(out, std::to_string(v));
    }
    return out.take();
}

// One record per text with a positive slot (key and slot), then one per setting; the writeRecord
// results are discarded.
std::string r2infFile(const Table& t) {
    kit::TextOutput out;
    for (const Text& x : t.texts)
        if (x.slot > 0) (void)out.writeRecord({kit::Variant::string(x.key), kit::Variant(kit::Long{x.slot})});
    for (const Setting& s : t.settings)
        (void)out.writeRecord({kit::Variant::string(s.key), kit::Variant(kit::Long{s.number})});
    return out.take();
}

// Each entry is the key line followed by the text's lines; an empty text writes the key alone.
// After the texts come elements typed Help that have a help text, the H_ companions among them,
// keyed by element name.
std::string languageFile(const Table& t) {
    kit::TextOutput out;
    auto entry = [&](std::string_view key, std::string_view text) {
        line(out, key);
        if (!text.empty())
            for (const std::string& l : linesOf(text)) line(out, l);
    };
    for (const Text& x : t.texts) entry(x.key, x.text);
    for (const Element& e : t.elements)
        if (e.typeWord == "Help" && !e.help.empty()) entry(e.name, e.help);
    return out.take();
}

// Elements with an empty editions field belong to every edition and are left out.
std::string editionsFile(const Table& t) {
    kit::TextOutput out;
    for (const Element& e : t.elements)
        if (!e.editions.empty()) line(out, std::to_string(e.number) + " " + e.editions);
    return out.take();
}

// Only the text whose key is exactly kStartMixKey changes. Without a start mix for name, the
// master table is written directly, with no copy.
std::string editionLanguageFile(const Table& t, std::string_view name) {
    const std::string_view mix = startMixOf(name);
    if (mix.empty()) return languageFile(t);
    Table edition = t;
    for (Text& x : edition.texts)
        if (x.key == kStartMixKey) x.text = std::string(mix);
    return languageFile(edition);
}

// Output names are used as given, with no extension; the language files come last, in
// languageFileNames order.
std::vector<OutputFile> generate(const Table& t) {
    std::vector<OutputFile> files = {{"fonts", fontsFile(t)}, {"pkonst", pkonstFile(t)}, {"seiten", pagesFile(t)}};
    for (const LayoutClass& k : layoutClasses()) files.push_back({"k_" + std::to_string(k.width), coordinateFile(t, k.width)});
    files.push_back({"r2inf", r2infFile(t)});
    files.push_back({"editions", editionsFile(t)});
    for (const std::string& name : languageFileNames()) files.push_back({name, editionLanguageFile(t, name)});
    return files;
}

}  // namespace yx::content::ui
