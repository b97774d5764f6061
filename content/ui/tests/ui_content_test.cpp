// The generated page description, coordinate and language files, read back through the
// program's own page readers for every layout class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/ui/draw/layout_rules.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/text/language_texts.h"
#include "app/core/edition.h"
#include "content/ui/help_documents.h"
#include "content/ui/tests/master_table.h"
#include "content/ui/ui_files.h"
#include "content/visualiser/visual_content.h"
#include "platform/gui/draw/gdi.h"
#include "platform/kit/encoding.h"
#include "platform/kit/text.h"

namespace yx::content::ui {
namespace {

namespace pages = yx::ui::pages;
namespace text = yx::ui::text;
using pages::ElementType;
using pages::GruppenArt;

// The font the program writes the picture names in.
constexpr int16_t kPictureNameFont = 7;

core::Layout layoutOf(const LayoutClass& k, bool largeFonts = false) {
    core::Layout l;
    l.LayoutBreite = k.width;
    l.Umrechnungsfaktor = k.factor;
    l.SchriftIndex = k.fontColumn + (largeFonts ? 1 : 0);
    l.GrafikPfad = "c:\\Yaxo\\Yaxo\\grafikj\\";
    l.LayoutBuchstabe = "J";
    return l;
}

std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> out;
    size_t a = 0;
    while (a < bytes.size()) {
        const size_t b = bytes.find("\r\n", a);
        if (b == std::string::npos) {
            out.push_back(bytes.substr(a));
            break;
        }
        out.push_back(bytes.substr(a, b - a));
        a = b + 2;
    }
    return out;
}

int16_t typeOf(const std::string& word) {
    static const std::map<std::string, ElementType> kTypes = {
        {"Special", ElementType::Special},     {"Regler", ElementType::Regler},
        {"Help", ElementType::Help},           {"RollOverButton", ElementType::RollOverButton},
        {"OnOffButton", ElementType::OnOffButton}, {"RadioButton", ElementType::RadioButton},
        {"Animation", ElementType::Animation}, {"Button", ElementType::Button},
        {"QRegler", ElementType::QRegler}};
    auto it = kTypes.find(word);
    return it == kTypes.end() ? 0 : static_cast<int16_t>(it->second);
}

int16_t scaledOf(int32_t v, int32_t factor) { return static_cast<int16_t>((v * factor + 18) / 40); }

bool clickable(const Element& e) {
    const int16_t t = typeOf(e.typeWord);
    return t != 0 && t != static_cast<int16_t>(ElementType::Help) && t != static_cast<int16_t>(ElementType::Animation) &&
           e.rect.w > 0 && e.rect.h > 0;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The start-up's order: fonts, names, pages, then the class's coordinate file.
struct ReadBack : pages::testing::PagesSetup {
    ReadBack(const Table& t, const LayoutClass& k) {
        const core::Layout l = layoutOf(k);
        this->pages.readFonts(fontsFile(t), l);
        this->pages.readPkonst(pkonstFile(t));
        this->pages.SzenenEinlesen(pagesFile(t), l);
        this->pages.readCoordinateText(coordinateFile(t, k.width), l);
    }
};

TEST(UiContentTable, ReadsAndExpandsRangesAndHelpCompanions) {
    const Table& t = masterTable();
    ASSERT_FALSE(t.elements.empty());
    EXPECT_EQ(t.fonts.size(), 11u);
    // A grid range: the mixer strips stand side by side, one per track.
    const Element* first = t.element(core::elementNumber(core::Element::MixerVolumeFirst));
    const Element* last = t.element(core::elementNumber(core::Element::MixerVolumeLast));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(last->rect.x - first->rect.x, 31 * 36);
    EXPECT_EQ(last->rect.y, first->rect.y);
    EXPECT_EQ(last->name, "M_Volume32");
    // Each help text has one companion of the same rectangle in the kept range.
    int companions = 0;
    for (const Element& e : t.elements) {
        const bool kept = std::any_of(std::begin(kCompanionRanges), std::end(kCompanionRanges),
                                      [&](auto r) { return e.number >= r.first && e.number <= r.second; });
        EXPECT_EQ(kept, e.companionOf != 0) << e.number;
        if (e.companionOf == 0) continue;
        ++companions;
        const Element* owner = t.element(e.companionOf);
        ASSERT_TRUE(owner);
        EXPECT_EQ(e.name, "H_" + owner->name);
        EXPECT_EQ(e.typeWord, "Help");
        EXPECT_EQ(e.pages, owner->pages);
        EXPECT_TRUE(e.rect.x == owner->rect.x && e.rect.y == owner->rect.y && e.rect.w == owner->rect.w &&
                    e.rect.h == owner->rect.h);
    }
    EXPECT_GT(companions, 0);
}

// What a user sees of an element says what it does: every control and every fader carries a
// caption or an icon naming its function (never a numbered stand-in such as "fx 3" or "st1"),
// and every element a page shows has a help element over it with a sentence of quick help.
bool placeholderCaption(const std::string& caption) {
    size_t i = 0;
    while (i < caption.size() && std::islower(static_cast<unsigned char>(caption[i]))) ++i;
    if (i == 0 || i == caption.size()) return false;
    if (caption[i] == ' ') ++i;
    if (i == caption.size()) return false;
    for (; i < caption.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(caption[i]))) return false;
    return true;
}

// A caption of two or three small letters is a whole word, or the name of the icon the
// picture draws in its place (the transport's and top bar's symbols); anything else of that
// size is a clipped abbreviation a user has to guess ("dnc", "tec", "hse").
bool abbreviatedCaption(const std::string& caption) {
    static const std::set<std::string> kWholeWords = {"arm", "cut", "end", "fan", "fx", "gap", "ice", "new",
                                                      "red", "sea", "to", "up", "web"};
    static const std::set<std::string> kIconNames = {"del", "fwd", "min", "rec"};
    if (caption.size() < 2 || caption.size() > 3) return false;
    for (char c : caption)
        if (!std::islower(static_cast<unsigned char>(c))) return false;
    return kWholeWords.count(caption) == 0 && kIconNames.count(caption) == 0;
}

TEST(UiContentTable, EveryShownElementHasAFunctionalCaptionAndQuickHelp) {
    for (const char* standIn : {"sw1", "st5", "on 1", "edit 9", "wave 7", "colour 1", "fx 10", "kit 20", "preset 3"})
        EXPECT_TRUE(placeholderCaption(standIn)) << standIn;
    for (const char* name : {"fade in", "user A", "-12", "7", "lo-fi", "EQ", "close"})
        EXPECT_FALSE(placeholderCaption(name)) << name;
    for (const char* shortened : {"dnc", "tec", "hse", "dnb", "hip", "rev", "pre"})
        EXPECT_TRUE(abbreviatedCaption(shortened)) << shortened;
    for (const char* name : {"cut", "fx", "EQ", "S", "dance", "hip hop", "drum and bass", "rec"})
        EXPECT_FALSE(abbreviatedCaption(name)) << name;

    const Table& t = masterTable();
    const std::set<std::string> controls = {"button", "toggle", "tab", "led", "pad", "fader"};
    const std::set<std::string> unseen = {"none", "overlay", "panel", ""};
    int checked = 0;
    for (const Element& e : t.elements) {
        if (e.typeWord == "Help" || unseen.count(e.look) != 0) continue;
        SCOPED_TRACE(e.name);
        ++checked;
        if (controls.count(e.look) != 0) { EXPECT_FALSE(e.caption.empty()) << "a control without a caption"; }
        EXPECT_FALSE(placeholderCaption(e.caption)) << "caption \"" << e.caption << "\"";
        EXPECT_FALSE(abbreviatedCaption(e.caption)) << "caption \"" << e.caption << "\"";
        // The help element over its centre on each of its pages, in each edition it belongs to.
        const int32_t cx = e.rect.x + e.rect.w / 2, cy = e.rect.y + e.rect.h / 2;
        const Element* help = nullptr;
        for (const Element& h : t.elements)
            if (h.typeWord == "Help" && (h.pages & e.pages) == e.pages && h.editions == e.editions &&
                cx >= h.rect.x && cx < h.rect.x + h.rect.w && cy >= h.rect.y && cy < h.rect.y + h.rect.h)
                help = &h;
        ASSERT_TRUE(help) << "no quick help";
        ASSERT_FALSE(help->help.empty());
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(help->help[0]))) << help->help;
    }
    EXPECT_GT(checked, 700);
}

TEST(UiContentTable, RejectsFaultyRows) {
    const std::string pages = "arranger | :Hauptbild | 1 | a | b | 1 2 3\n";
    struct Case {
        const char* elements;
        const char* fault;
    } cases[] = {
        {"5 | A_One | arranger | Button | 1 2 3 4\n5 | A_Two | arranger | Button | 1 2 3 4\n", "listed twice"},
        {"5 | A_One | nowhere | Button | 1 2 3 4\n", "unknown page"},
        {"5 | A_One | arranger | Button | 1 2 3\n", "rectangle"},
        {"7..5 | A_One | arranger | Button | 1 2 3 4\n", "bad range"},
        {"1400 | A_One | arranger | Button | 1 2 3 4\n", "kept for help"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseTable(pages, c.elements, "", "", "", error)) << c.elements;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

TEST(UiContentFiles, EveryClassReadsBackWithoutMessagesAndEqualsTheTable) {
    const Table& t = masterTable();
    const auto classes = layoutClasses();
    ASSERT_EQ(classes.size(), 5u);
    for (const LayoutClass& k : classes) {
        SCOPED_TRACE("class " + std::to_string(k.width));
        ReadBack r(t, k);
        EXPECT_TRUE(r.box.shown.empty()) << r.box.shown.front().prompt;
        EXPECT_TRUE(r.pages.notes().empty()) << r.pages.notes().front();
        std::set<int32_t> listed;
        for (const Element& e : t.elements) {
            listed.insert(e.number);
            const pages::ElementEintrag* el = r.pages.element(e.number);
            ASSERT_TRUE(el);
            EXPECT_EQ(el->Name, e.name);
            EXPECT_EQ(el->Seiten, e.pages) << e.name;
            EXPECT_EQ(el->Typ, typeOf(e.typeWord)) << e.name;
            if (e.typeWord == "RadioButton") {
                const std::string kind = e.typeLines.empty() ? "" : e.typeLines[0];
                const int16_t expected = kind == "Aufnahmegruppe" ? 1 : kind == "Drumgruppe" ? 2 : kind == "Soundgruppe" ? 3 : 0;
                EXPECT_EQ(el->GruppenArt, expected) << e.name;
            }
            if (e.typeWord == "Regler" || e.typeWord == "QRegler") { EXPECT_EQ(el->Wert, std::stoi(e.typeLines.at(0))); }
            const bool raised = k.width == 1280 && (e.number == 44 || e.number == 45 || e.number == 1252);
            const int32_t values[10] = {e.rect.x, e.rect.y + (raised ? kMeterRaise : 0), e.rect.x, e.rect.y,
                                        e.rect.x, e.rect.y + kActiveBand, e.rect.x, e.rect.y + kActive2Band,
                                        e.rect.w, e.rect.h};
            for (int i = 0; i < 10; ++i) EXPECT_EQ(el->Koord[static_cast<size_t>(i)], scaledOf(values[i], k.factor)) << e.name << " " << i;
        }
        // No element beyond the table's.
        for (int32_t n = 0; n <= pages::kHighestObject; ++n)
            if (!listed.count(n)) { EXPECT_TRUE(r.pages.element(n)->Name.empty()) << n; }
        EXPECT_EQ(r.pages.elements().HoechsteObjektNummer(), t.elements.back().number);
        // The page data: background and looks sheet of every page.
        for (const Page& p : t.pages) {
            const auto header = pages::pageOfHeader(p.header);
            ASSERT_TRUE(header) << p.header;
            EXPECT_EQ(r.pages.pageLine(header->index, 0), p.background);
            EXPECT_EQ(r.pages.pageLine(header->index, 1), p.sheet);
        }
    }
}

TEST(UiContentFiles, FontsFillElevenFontsInEveryColumn) {
    const Table& t = masterTable();
    for (const LayoutClass& k : layoutClasses()) {
        for (bool large : {false, true}) {
            pages::testing::PagesSetup s;
            s.pages.readFonts(fontsFile(t), layoutOf(k, large));
            EXPECT_EQ(s.pages.fonts().fontsRead(), 11);
            for (const Font& f : t.fonts) {
                const pages::FontEntry* e = s.pages.font(f.number, k.fontColumn + (large ? 1 : 0));
                ASSERT_TRUE(e);
                EXPECT_EQ(e->SchriftName, f.face);
                EXPECT_EQ(e->SchriftFett, f.bold);
                const double expected = f.size * k.factor / 40.0 * (large ? 0.8 : 1.0);
                EXPECT_NEAR(e->SchriftGroesse, std::max(1.0, expected), 0.5) << f.number;
            }
            // The tooltip box takes font 2 of the class's column.
            ASSERT_FALSE(s.tooltip.calls.empty());
            EXPECT_EQ(s.tooltip.calls.back().substr(0, t.fonts[2].face.size()), t.fonts[2].face);
        }
    }
}

TEST(UiContentFiles, NoLineFallsIntoTheReadersTraps) {
    const Table& t = masterTable();
    std::set<std::string> names;
    for (const Element& e : t.elements) {
        ASSERT_GE(e.name.size(), 2u);
        EXPECT_EQ(e.name[1], '_') << e.name;
        EXPECT_TRUE(names.insert(kit::lcase(e.name)).second) << "duplicate " << e.name;
        EXPECT_TRUE(e.number >= 0 && e.number <= pages::kHighestObject);
    }
    // In "seiten", element names appear only as element lines, each followed by its type.
    const std::vector<std::string> pageLines = linesOf(pagesFile(t));
    bool inPageData = false;
    for (size_t i = 0; i < pageLines.size(); ++i) {
        const std::string name(kit::trim(pageLines[i].substr(0, pageLines[i].find('('))));
        if (name.empty()) continue;
        if (name[0] == ':') {
            inPageData = true;
            continue;
        }
        if (names.count(kit::lcase(name))) {
            inPageData = false;
            ASSERT_LT(i + 1, pageLines.size());
            EXPECT_EQ(names.count(kit::lcase(pageLines[i + 1])), 0u) << "type line after " << name;
            ++i;
            continue;
        }
        EXPECT_FALSE(name.size() > 1 && name[1] == '_') << name;
        if (inPageData) { EXPECT_FALSE(name.find('[') != std::string::npos && name.find(']') != std::string::npos); }
    }
    // Everything is Windows-1252: nothing the table holds is lost in the conversion.
    auto encodable = [](const std::string& utf8) { return kit::cp1252ToUtf8(kit::utf8ToCp1252(utf8)) == utf8; };
    for (const Text& x : t.texts) EXPECT_TRUE(encodable(x.text)) << x.key;
    for (const Element& e : t.elements) EXPECT_TRUE(encodable(e.name + e.caption + e.help)) << e.name;
    for (const Page& p : t.pages) EXPECT_TRUE(encodable(p.header + p.background + p.sheet)) << p.name;
    for (const OutputFile& f : generate(t)) {
        // CR LF line ends only.
        for (size_t i = 0; i < f.bytes.size(); ++i)
            if (f.bytes[i] == '\n') { EXPECT_TRUE(i > 0 && f.bytes[i - 1] == '\r') << f.name; }
    }
}

TEST(UiContentFiles, NoLanguageValueLineIsAKeyLine) {
    const Table& t = masterTable();
    const std::vector<std::string> lines = linesOf(languageFile(t));
    std::map<std::string, std::string> values;
    std::string key;
    int entries = 0;
    for (const std::string& l : lines) {
        if (text::isKeyLine(l)) {
            key = l;
            EXPECT_EQ(values.count(key), 0u) << "key twice: " << key;
            values[key];
            ++entries;
            continue;
        }
        ASSERT_FALSE(key.empty()) << "a text before the first key: " << l;
        std::string& v = values[key];
        if (v.empty()) v = l;
        else v += "\r\n" + l;
    }
    EXPECT_LT(entries, 1200);
    for (const Text& x : t.texts) {
        std::string expected = kit::utf8ToCp1252(x.text);
        expected = kit::replace(expected, "\n", "\r\n");
        EXPECT_EQ(values[x.key], expected) << x.key;
        // No blank after a "##" marker (the dialog library's "##NAME##" placeholders excepted).
        if (x.key.rfind("DLG_", 0) == 0) continue;
        for (size_t p = x.text.find("##"); p != std::string::npos; p = x.text.find("##", p + 2))
            EXPECT_FALSE(p + 2 < x.text.size() && x.text[p + 2] == ' ') << x.key;
    }
    for (const Element& e : t.elements)
        if (e.typeWord == "Help") { EXPECT_EQ(values[e.name], e.help) << e.name; }
}

// The element table as the language reader's second pass sees it.
class TableHelp : public text::ElementNames {
  public:
    explicit TableHelp(pages::PageContext& p) : pages_(p) {}
    std::optional<int> elementNamed(std::string_view name) const override {
        const auto n = pages_.elementNamed(name);
        return n ? std::optional<int>(*n) : std::nullopt;
    }
    void setHelpText(int element, std::string_view help) override { pages_.elements().at(element)->Hilfe = help; }

  private:
    pages::PageContext& pages_;
};

class RecordedDialogTexts : public text::DialogTexts {
  public:
    void DLG_SetKey(std::string_view key, std::string_view value) override { keys[std::string(key)] = value; }
    std::map<std::string, std::string> keys;
};

// "r2inf" and both passes over the language file, after the page files, as at start-up.
struct LanguageReadBack : ReadBack {
    text::TextTabelle texts;
    RecordedDialogTexts dialogs;
    // The master's language file, or the file of the edition whose text file is `edition`.
    explicit LanguageReadBack(const Table& t, std::string_view edition = "") : ReadBack(t, layoutClasses().back()) {
        text::LanguageFileReader reader(texts);
        const std::string language = edition.empty() ? languageFile(t) : editionLanguageFile(t, edition);
        reader.readR2Inf(r2infFile(t));
        reader.firstPass(language);
        reader.readR2Inf(r2infFile(t));
        TableHelp help(this->pages);
        reader.secondPass(language, text::SecondPassTargets{&help, &dialogs, false});
    }
};

TEST(UiContentFiles, LanguageTextsReadBackThroughTheProgramsReader) {
    const Table& t = masterTable();
    LanguageReadBack r(t);
    // Every entry reaches the key table in the first pass, below its limit.
    text::TextTabelle firstPassOnly;
    text::LanguageFileReader firstReader(firstPassOnly);
    firstReader.firstPass(languageFile(t));
    EXPECT_LT(firstPassOnly.offered(), text::kFirstPassLimit);
    for (const Text& x : t.texts) {
        // The second pass trims values; the first pass's entry wins.
        const std::string expected = kit::replace(kit::utf8ToCp1252(x.text), "\n", "\r\n");
        EXPECT_EQ(r.texts.Text(x.key), expected) << x.key;
    }
    // Each help element's text reaches it by its name.
    for (const Element& e : t.elements)
        if (e.typeWord == "Help") { EXPECT_EQ(r.pages.element(e.number)->Hilfe, e.help) << e.name; }
    EXPECT_EQ(r.texts.Text("P_ECARD"), "en");
    EXPECT_EQ(r.texts.Text("S_WWWYAXO"), "www.example.org");
    // The equaliser presets: ten fields of four characters, the first three a number 0..100.
    for (const char* key : {"S_EQ1", "S_EQ2", "S_EQ3"}) {
        const std::string v = r.texts.Text(key);
        ASSERT_GE(v.size(), 39u) << key;
        for (size_t i = 0; i < 10; ++i) {
            const int g = std::stoi(v.substr(4 * i, 3));
            EXPECT_TRUE(g >= 0 && g <= 100) << key;
        }
    }
}

TEST(UiContentFiles, SlotsAndSettings) {
    const Table& t = masterTable();
    LanguageReadBack r(t);
    std::map<int32_t, std::string> slots;
    for (int n = 0; n <= text::kLastSlot; ++n) slots[n] = r.texts.Slot(n);
    // No slot is filled by two texts: the reader would keep the last one silently.
    std::map<int32_t, std::string> owner;
    for (const Text& x : t.texts) {
        if (x.slot == 0) continue;
        const bool product = x.text.rfind("##PRODUCT##", 0) == 0;
        size_t markers = 0;
        for (size_t p = x.text.find("##"); !product && p != std::string::npos; p = x.text.find("##", p + 2)) ++markers;
        for (int32_t i = 0; i <= static_cast<int32_t>(markers / 2); ++i)
            EXPECT_TRUE(owner.emplace(x.slot + i, x.key).second) << "slot " << x.slot + i << " of " << x.key;
    }
    const int used[] = {1, 2, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 17, 18, 24, 25, 35, 36, 37, 38, 48, 49, 50,
                        51, 52, 54, 55, 56, 61, 66, 67, 70, 78, 94, 95, 111, 112, 113, 114, 115, 122, 123, 150,
                        151, 153, 160, 161, 162, 163, 170, 171, 177, 185, 186, 187, 188, 189, 190, 191, 192, 193,
                        194, 195, 196, 197, 198, 199, 212, 213, 216, 217, 218, 246, 247, 248, 249, 250, 251, 252,
                        253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 280, 281, 282};
    for (int n : used) EXPECT_FALSE(kit::trim(slots[n]).empty()) << "slot " << n;
    EXPECT_EQ(slots[2], "Yaxo");
    EXPECT_EQ(slots[78], "mix\\Start.mix");
    // Each edition's language file names its own start mix and differs in nothing else; the
    // chooser's English copy of it is the same file.
    const std::map<std::string, std::string> startMixes = {
        {"d_Yaxo3", "mix\\Start.mix"},         {"r_Yaxo3", "mix\\VimsaStart.mix"}, {"d_Yaxo4", "mix\\Rilo4Start.mix"},
        {"h_Yaxo3", "mix\\KolboStart.mix"},    {"s_Yaxo2", "mix\\Dance.mix"}};
    for (const auto& [file, mix] : startMixes) {
        SCOPED_TRACE(file);
        LanguageReadBack edition(t, file);
        for (int n = 0; n <= text::kLastSlot; ++n)
            EXPECT_EQ(edition.texts.Slot(n), n == 78 ? mix : slots[n]) << "slot " << n;
    }
    const auto files = generate(t);
    for (const OutputFile& f : files) {
        const auto edition = std::find_if(startMixes.begin(), startMixes.end(), [&](const auto& m) {
            return kit::equalText(f.name, m.first) || kit::equalText(f.name, m.first + "_en");
        });
        if (edition != startMixes.end()) { EXPECT_EQ(f.bytes, editionLanguageFile(t, edition->first)) << f.name; }
    }
    EXPECT_EQ(editionLanguageFile(t, "d_Yaxo3"), languageFile(t));
    EXPECT_EQ(slots[177], " BPM");
    for (int n : {191, 192}) {
        const std::string& s = slots[n];
        const size_t p = s.find("140");
        EXPECT_TRUE(p != std::string::npos && s.find("140", p + 1) == std::string::npos) << s;
    }
    // "P_DOWNLOAD" names slot 12 (the no-input message) and is no language text.
    const auto download = std::find_if(t.settings.begin(), t.settings.end(), [](auto& s) { return s.key == "P_DOWNLOAD"; });
    ASSERT_NE(download, t.settings.end());
    EXPECT_EQ(download->number, 12);
    EXPECT_NE(slots[12].find("input"), std::string::npos);
    for (const Text& x : t.texts) EXPECT_NE(x.key, "P_DOWNLOAD");
    // "r2inf" holds each pair once, as written by Write #.
    const std::string r2inf = r2infFile(t);
    EXPECT_NE(r2inf.find("\"P_DOWNLOAD\",12\r\n"), std::string::npos);
    EXPECT_NE(r2inf.find("\"X_QUIT\",61\r\n"), std::string::npos);
}

TEST(UiContentFiles, GeometryFitsTheLayout) {
    const Table& t = masterTable();
    const int32_t overlayBits = 2 | 8 | 16 | 512;
    for (const Element& e : t.elements) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(e.rect.x >= 0 && e.rect.y >= 0 && e.rect.x + e.rect.w <= kLayoutWidth &&
                    e.rect.y + e.rect.h <= kLayoutHeight);
        const int16_t typ = typeOf(e.typeWord);
        if ((typ >= 4 && typ <= 10) || e.look == "field") { EXPECT_TRUE(e.rect.w <= 400 && e.rect.h <= 400); }
        if (e.look == "knob") { EXPECT_TRUE(e.rect.w == 32 && e.rect.h == 32); }
        // Overlay elements stay in the band; main-page elements never enter it.
        if ((e.pages & ~overlayBits) == 0) {
            EXPECT_GE(e.rect.y, 720);
        } else if ((e.pages & overlayBits) == 0) {
            EXPECT_LE(e.rect.y + e.rect.h, 720);
        }
    }
    const Element* left = t.element(static_cast<int32_t>(core::VuPicture::OutputLeft));
    const Element* right = t.element(static_cast<int32_t>(core::VuPicture::OutputRight));
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->rect.w == right->rect.w && left->rect.h == right->rect.h);
    // No two clickable elements shown together overlap.
    for (int32_t main : {1, 4, 32, 64, 1024, 2048})
        for (int32_t overlay : {0, 2, 8, 16, 512}) {
            const int32_t mask = main | overlay;
            std::vector<const Element*> shown;
            for (const Element& e : t.elements)
                if ((e.pages & mask) != 0 && clickable(e)) shown.push_back(&e);
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(overlap(shown[i]->rect, shown[j]->rect))
                        << shown[i]->name << " and " << shown[j]->name << " on pages " << mask;
        }
}

// The object commands of the system, page, transport and track elements (until the
// dispatcher exports its list): each needs an element a click reaches.
std::vector<int32_t> commandObjects() {
    std::vector<int32_t> out = {1930, 36, 1194, 1195, 1196, 1197, 4, 174, 242, 383, 637, 682, 737,
                                916, 933, 955, 959, 961, 1239, 927, 675, 377, 379};
    auto range = [&](int32_t first, int32_t last, int32_t step) {
        for (int32_t n = first; n <= last; n += step) out.push_back(n);
    };
    range(8, 34, 2);
    range(53, 67, 2);
    range(142, 172, 2);
    range(210, 240, 2);
    range(244, 274, 2);
    range(846, 877, 1);
    range(879, 910, 1);
    range(1051, 1082, 1);
    // The effect rack's presets, effect choices and switches.
    range(279, 283, 1);
    range(297, 301, 1);
    range(315, 319, 1);
    for (int32_t n : {289, 295, 313, 331, 345, 355}) out.push_back(n);
    // The visualiser page's choices, switches and picture buttons.
    range(685, 692, 1);
    range(694, 700, 1);
    range(702, 711, 1);
    range(713, 719, 2);
    range(725, 729, 1);
    range(731, 735, 1);
    range(741, 745, 1);
    for (int32_t k = 0; k < 16; ++k) {
        out.push_back(core::leftSpeakerOf(k));
        out.push_back(core::rightSpeakerOf(k));
    }
    for (core::Element e : {core::Element::LoopButton, core::Element::RecordButton, core::Element::PlayButton,
                            core::Element::DrumMute, core::Element::EffectPlay, core::Element::EffectLoop,
                            core::Element::StretchLoop, core::Element::MatrixLoopPlay})
        out.push_back(core::elementNumber(e));
    return out;
}

// Every picture the stage offers shows its whole name in the picture name fields, at every
// layout class and with large system fonts, measured with the font and the fitting rule the
// program writes it with: no name is clipped.
TEST(UiContentFiles, PictureNamesShowWholeInTheirFields) {
    const Table& t = masterTable();
    const gdi::SurfacePtr scratch = gdi::makeSurface(8, 8, 32);
    const gdi::HDC dc = gdi::createSurfaceDC(scratch);
    ASSERT_TRUE(dc);
    int fields = 0;
    for (const LayoutClass& k : layoutClasses())
        for (const bool largeFonts : {false, true}) {
            pages::testing::PagesSetup rb;
            const core::Layout l = layoutOf(k, largeFonts);
            rb.pages.readFonts(fontsFile(t), l);
            rb.pages.readPkonst(pkonstFile(t));
            rb.pages.SzenenEinlesen(pagesFile(t), l);
            rb.pages.readCoordinateText(coordinateFile(t, k.width), l);
            const pages::FontEntry* f = rb.pages.font(kPictureNameFont, l.SchriftIndex);
            ASSERT_TRUE(f);
            const gdi::HFONT font = gdi::createPointFont(f->SchriftGroesse, f->SchriftFett ? gdi::FW_BOLD : gdi::FW_NORMAL,
                                                         false, f->SchriftName);
            const gdi::HGDIOBJ old = gdi::selectObject(dc, font);
            auto measure = [&](std::string_view s) { return gdi::textExtent(dc, s).cx; };
            for (const int32_t onr : {731, 732, 733, 734, 735, 1318, 1319, 1320}) {
                const pages::ElementEintrag* e = rb.pages.element(onr);
                ASSERT_TRUE(e) << onr;
                const int32_t width = e->Breite() - f->SchriftX;
                for (const std::string& picture : content::pictureNames()) {
                    const std::string shown = yx::ui::draw::pictureName("c:\\Yaxo\\Yaxo\\animator\\" + picture + ".bmp");
                    EXPECT_EQ(yx::ui::draw::fitText(shown, width, measure), picture)
                        << k.width << (largeFonts ? " large fonts" : "") << ", field " << onr;
                }
                ++fields;
            }
            gdi::selectObject(dc, old);
            gdi::deleteObject(font);
        }
    gdi::deleteDC(dc);
    EXPECT_GT(fields, 8);
}

TEST(UiContentFiles, EveryCommandHasAClickableElement) {
    const Table& t = masterTable();
    for (int32_t n : commandObjects()) {
        const Element* e = t.element(n);
        ASSERT_TRUE(e) << n;
        const int16_t typ = typeOf(e->typeWord);
        EXPECT_TRUE(typ == 1 || (typ >= 4 && typ <= 7) || typ == 9) << e->name;
        EXPECT_TRUE(e->rect.w > 0 && e->rect.h > 0 && e->pages != 0) << e->name;
    }
    // The help text that carries the edition's version suffix is a help element.
    const Element* version = t.element(core::elementNumber(core::Element::HelpVersion));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->typeWord, "Help");
    EXPECT_FALSE(version->help.empty());
    // The meters the level display draws are the two of the top bar.
    for (core::VuPicture v : {core::VuPicture::OutputLeft, core::VuPicture::OutputRight}) {
        const Element* meter = t.element(static_cast<int32_t>(v));
        ASSERT_TRUE(meter);
        EXPECT_EQ(meter->look, "meter");
    }
}

// The pads' own effect rack of the Rilo4 and Kolbo editions: every element the rack's
// procedure names, of the type its command needs, on the pad page inside the main-page area,
// none covering another clickable element of the page, and the equaliser's area beside them.
TEST(UiContentFiles, PadPageCarriesTheSecondEffectRack) {
    const Table& t = masterTable();
    std::vector<std::pair<int32_t, std::string>> rack;
    auto add = [&](std::initializer_list<int32_t> numbers, const char* type) {
        for (int32_t n : numbers) rack.emplace_back(n, type);
    };
    add({1284, 1286, 1288, 1290, 1292}, "Button");
    add({1294, 1302, 1761, 1338, 1344, 1352, 1770, 1771, 1772, 1773, 1774, 1781, 1782, 1783, 1784, 1785},
        "OnOffButton");
    add({1298, 1300, 1755, 1757, 1759, 1332, 1334, 1336, 1340, 1342, 1346, 1348, 1350}, "Regler");
    add({1296}, "Platzhalter");
    const Element* area = t.element(core::elementNumber(core::Element::PadEqArea));
    ASSERT_TRUE(area);
    for (const auto& [n, type] : rack) {
        const Element* e = t.element(n);
        ASSERT_TRUE(e) << n;
        SCOPED_TRACE(e->name);
        EXPECT_EQ(e->typeWord, type);
        EXPECT_TRUE(e->pages & core::pageBitNumber(core::PageBit::Pads));
        // The equaliser's area is every edition's: the others show the control there too.
        if (n == 1296) {
            EXPECT_EQ(e->editions, "");
        } else {
            EXPECT_NE(e->editions.find("Rilo4"), std::string::npos);
            EXPECT_NE(e->editions.find("Kolbo"), std::string::npos);
        }
        EXPECT_TRUE(e->rect.w > 0 && e->rect.h > 0 && e->rect.x >= 0 && e->rect.x + e->rect.w <= kLayoutWidth &&
                    e->rect.y >= 80 && e->rect.y + e->rect.h <= 720);
        // The slim knob of the faders whose captions stand above their travel.
        if (type == "Regler") { EXPECT_EQ(e->typeLines.at(1), "slimslider"); }
        if (n != 1296) { EXPECT_FALSE(overlap(e->rect, area->rect)); }
        for (const Element& other : t.elements)
            if (other.number != n && (other.pages & core::pageBitNumber(core::PageBit::Pads)) &&
                clickable(other) && (clickable(*e) || n == 1296)) {
                EXPECT_FALSE(overlap(e->rect, other.rect)) << other.name;
            }
    }
}

// The mixer per edition, read back through the program's readers in every layout class:
// the Rilo4 edition's page carries 24 strips and its scroll slider 1928 (a slider inside the
// page, clear of the strips and of the other clickable mixer elements), the other editions'
// 32 strips and no scroll slider; the table's editions column says the same.
TEST(UiContentFiles, MixerHas24StripsAndItsScrollSliderInRilo4And32Elsewhere) {
    const Table& t = masterTable();
    const int32_t columns[] = {747, 780, 813, 846, 879};
    // The strips and the slider the program takes off a mixer page are those the table's
    // editions column keeps from it.
    auto isStripOrScroll = [&](int32_t n) {
        return n == core::elementNumber(core::Element::MixerScroll) ||
               std::any_of(std::begin(columns), std::end(columns),
                           [n](int32_t first) { return n >= first && n < first + 32; });
    };
    for (const Element& e : t.elements) {
        if (!isStripOrScroll(e.number)) continue;
        const bool inRilo4 = e.editions.empty() || e.editions.find("Rilo4") != std::string::npos;
        const bool inOthers = e.editions != "Rilo4";
        EXPECT_TRUE(e.pages & core::pageBitNumber(core::PageBit::Mixer)) << e.name;
        EXPECT_EQ(pages::onEditionsMixer(e.number, true), inRilo4) << e.name;
        EXPECT_EQ(pages::onEditionsMixer(e.number, false), inOthers) << e.name;
    }
    for (const LayoutClass& k : layoutClasses())
        for (const bool rilo4 : {true, false}) {
            SCOPED_TRACE("class " + std::to_string(k.width) + (rilo4 ? " Rilo4" : " other editions"));
            ReadBack r(t, k);
            r.pages.mixerForEdition(rilo4);
            const int32_t strips = rilo4 ? 24 : 32;
            for (const int32_t first : columns) {
                int32_t shown = 0;
                for (int32_t n = first; n < first + 32; ++n)
                    shown += r.pages.onShownPage(n, core::pageBitNumber(core::PageBit::Mixer)) ? 1 : 0;
                EXPECT_EQ(shown, strips) << first;
                EXPECT_TRUE(
                    r.pages.onShownPage(first + strips - 1, core::pageBitNumber(core::PageBit::Mixer)))
                    << first;
            }
            const pages::ElementEintrag* scroll =
                r.pages.element(core::elementNumber(core::Element::MixerScroll));
            ASSERT_TRUE(scroll);
            EXPECT_EQ(r.pages.onShownPage(core::elementNumber(core::Element::MixerScroll),
                                          core::pageBitNumber(core::PageBit::Mixer)),
                      rilo4);
            if (!rilo4) continue;
            EXPECT_EQ(scroll->Typ, static_cast<int16_t>(ElementType::Regler));
            const int32_t height = k.width * 3 / 4;
            EXPECT_TRUE(scroll->Breite() > 0 && scroll->Hoehe() > 0 && scroll->ZielX() >= 0 &&
                        scroll->ZielX() + scroll->Breite() <= k.width && scroll->ZielY() >= 0 &&
                        scroll->ZielY() + scroll->Hoehe() <= height)
                << scroll->ZielX() << "," << scroll->ZielY() << " " << scroll->Breite() << "x" << scroll->Hoehe();
            const Element* slider = t.element(core::elementNumber(core::Element::MixerScroll));
            ASSERT_TRUE(slider);
            EXPECT_EQ(slider->typeLines.at(1), "scroll");
            for (const Element& other : t.elements)
                if (other.number != core::elementNumber(core::Element::MixerScroll) &&
                    r.pages.onShownPage(other.number, core::pageBitNumber(core::PageBit::Mixer)) &&
                    clickable(other)) {
                    EXPECT_FALSE(overlap(slider->rect, other.rect)) << other.name;
                }
        }
}

// The visualiser page's elements take the type their commands expect: the three choice
// ranges are radio buttons of groups of their own, the switches the poll redraws are on/off
// buttons, the one-shot commands buttons, the picture names fields a click also reaches, and
// the take indicator an animation the program sets.
// An element of some editions only is on no page in the others (nothing draws or reaches it
// there), and on all of its own pages in its own editions: the special edition's styles and
// speaker switches, the vocoder and robot voice, the pads' own rack, read back per edition.
TEST(UiContentFiles, ElementsOfOtherEditionsLeaveEveryPage) {
    const Table& t = masterTable();
    const std::string editions = editionsFile(t);
    for (const char* edition : {"Rilo3", "Vimsa", "Rilo4", "Kolbo", "Special"}) {
        SCOPED_TRACE(edition);
        ReadBack r(t, layoutClasses().back());
        r.pages.elementsForEditionText(editions, edition);
        int32_t away = 0;
        for (const Element& e : t.elements) {
            const std::vector<std::string> names = kit::split(e.editions, ",");
            const bool owned = e.editions.empty() || std::find(names.begin(), names.end(), edition) != names.end();
            const pages::ElementEintrag* read = r.pages.element(e.number);
            ASSERT_TRUE(read) << e.name;
            EXPECT_EQ(read->Seiten != 0, owned) << e.name;
            away += owned ? 0 : 1;
        }
        EXPECT_GT(away, 0);
    }
    ReadBack rilo3(t, layoutClasses().back());
    rilo3.pages.elementsForEditionText(editions, "Rilo3");
    for (int32_t onr : {1870, 1874, 970, 1002, 1806, 1284, 1770, 1930})
        EXPECT_FALSE(rilo3.pages.onShownPage(onr, 0xFFFF)) << onr;
    for (int32_t onr : {1280, 1800, 1804, 8, 385, 279, 1296}) EXPECT_TRUE(rilo3.pages.onShownPage(onr, 0xFFFF)) << onr;
}

TEST(UiContentFiles, VisualiserElementsHaveTheTypesTheirCommandsNeed) {
    const Table& t = masterTable();
    struct Range {
        int32_t first, last;
        const char* type;
        const char* look;
    };
    std::set<std::string> groups;
    for (const Range& r : {Range{685, 691, "RadioButton", "tab"}, Range{694, 700, "RadioButton", "tab"},
                           Range{702, 711, "RadioButton", "tab"}, Range{692, 692, "OnOffButton", "toggle"},
                           Range{713, 713, "OnOffButton", "toggle"}, Range{717, 717, "OnOffButton", "toggle"},
                           Range{715, 715, "Button", "button"}, Range{719, 719, "Button", "button"},
                           Range{725, 729, "Button", "button"}, Range{731, 735, "Button", "field"},
                           Range{741, 745, "Button", "button"}, Range{739, 739, "Animation", "led"}})
        for (int32_t n = r.first; n <= r.last; ++n) {
            const Element* e = t.element(n);
            ASSERT_TRUE(e) << n;
            SCOPED_TRACE(e->name);
            EXPECT_EQ(e->typeWord, r.type);
            EXPECT_EQ(e->look, r.look);
            EXPECT_EQ(e->pages, core::pageBitNumber(core::PageBit::Visualiser));
            EXPECT_TRUE(e->rect.w > 0 && e->rect.h > 0 && e->rect.y >= 80 && e->rect.y + e->rect.h <= 720);
            if (e->typeWord == "RadioButton") {
                ASSERT_EQ(e->typeLines.size(), 1u);
                groups.insert(e->typeLines[0]);
            }
        }
    // Each choice range is its own group, none of the page engine's special groups.
    EXPECT_EQ(groups.size(), 3u);
    for (const char* special : {"Aufnahmegruppe", "Soundgruppe", "Drumgruppe"}) EXPECT_EQ(groups.count(special), 0u);
    // The animation control's screen leaves them all free.
    const Element* screen = t.element(core::elementNumber(core::Element::VisualiserArea));
    ASSERT_TRUE(screen);
    for (const Element& e : t.elements)
        if ((e.pages & core::pageBitNumber(core::PageBit::Visualiser)) && clickable(e)) {
            EXPECT_FALSE(overlap(e.rect, screen->rect)) << e.name;
        }
}

// Each edition reads the language file its edition names; in the Kolbo edition that is
// "h_Yaxo3". Read back through the program's reader, it holds every key and numbered slot of
// the master table with the master's text, its own start mix in the start mix's slot.
TEST(UiContentFiles, TheKolboEditionsLanguageFileHoldsEveryKey) {
    const Table& t = masterTable();
    const std::string name = core::BuildEdition(core::EditionKind::Kolbo).TextDatei;
    const auto files = generate(t);
    const auto generated = std::find_if(files.begin(), files.end(), [&](const OutputFile& f) { return f.name == name; });
    ASSERT_NE(generated, files.end()) << name;
    for (const std::string& stage : {std::string(YX_UI_STAGE)}) {
        SCOPED_TRACE(stage);
        std::ifstream in(std::filesystem::path(stage) / "Yaxo" / "Yaxo" / name, std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), generated->bytes);
        text::TextTabelle texts;
        text::LanguageFileReader reader(texts);
        reader.readR2Inf(r2infFile(t));
        reader.firstPass(bytes.str());
        reader.readR2Inf(r2infFile(t));
        for (const Text& x : t.texts) {
            const std::string expected = x.key == kStartMixKey ? std::string("mix\\KolboStart.mix")
                                                               : kit::replace(kit::utf8ToCp1252(x.text), "\n", "\r\n");
            EXPECT_EQ(texts.Text(x.key), expected) << x.key;
            if (x.slot > 0) { EXPECT_FALSE(texts.Slot(x.slot).empty()) << x.key << " slot " << x.slot; }
        }
    }
}

TEST(UiContentFiles, StageHoldsTheSameBytesAndRunsAreDeterministic) {
    const Table& t = masterTable();
    const auto once = generate(t), twice = generate(t);
    ASSERT_EQ(once.size(), twice.size());
    const std::filesystem::path folder = std::filesystem::path(YX_UI_STAGE) / "Yaxo" / "Yaxo";
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(once[i].name, twice[i].name);
        EXPECT_EQ(once[i].bytes, twice[i].bytes) << once[i].name;
        std::ifstream in(folder / once[i].name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), once[i].bytes) << once[i].name;
    }
    std::set<std::string> names;
    for (const OutputFile& f : once) names.insert(f.name);
    for (const char* n : {"fonts", "pkonst", "seiten", "k_640", "k_800", "k_1024", "k_1152", "k_1280", "r2inf",
                          "d_Yaxo3", "d_Yaxo4", "r_Yaxo3", "h_Yaxo3", "s_Yaxo2", "r_yaxo3_en"})
        EXPECT_EQ(names.count(n), 1u) << n;
}

TEST(UiContentFiles, EveryEditionsHelpFileHasItsHtmlDocumentInTheStagesInstallRoot) {
    const auto docs = helpDocuments(masterTable());
    std::map<std::string, std::string> byName;
    for (const OutputFile& f : docs) byName[f.name] = f.bytes;
    for (core::EditionKind art : {core::EditionKind::Rilo3, core::EditionKind::Vimsa, core::EditionKind::Rilo4,
                                 core::EditionKind::Kolbo, core::EditionKind::Special}) {
        // The help window opens the edition's help file with ".html" in place of ".hlp".
        const core::Edition ed = core::BuildEdition(art);
        const std::string name = ed.HilfeDatei.substr(0, ed.HilfeDatei.rfind('.')) + ".html";
        SCOPED_TRACE(name);
        ASSERT_EQ(byName.count(name), 1u);
        const std::string& doc = byName[name];
        EXPECT_EQ(doc.rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_NE(doc.find("<title>" + name.substr(0, name.size() - 5) + " help</title>"), std::string::npos);
        EXPECT_NE(doc.find("Show or hide the output stage"), std::string::npos) << "a button's help text";
        EXPECT_NE(doc.find("<td>F1</td>"), std::string::npos) << "the shortcuts";
        EXPECT_NE(doc.find("<dt>Groove matrix</dt>"), std::string::npos) << "the pages";
        std::ifstream in(std::filesystem::path(YX_UI_STAGE) / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), doc) << "the stage's document is not the generated one";
    }
    EXPECT_EQ(docs.size(), 5u);
}

}  // namespace
}  // namespace yx::content::ui
