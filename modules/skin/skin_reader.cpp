// The skin reader: the application file, the scene table, and every scene's bitmap and
// element sections, with the element completion.
#include <algorithm>
#include <cerrno>
#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "modules/skin/procedure_trace.h"
#include "modules/skin/skin_store.h"
#include "modules/skin/text_fold.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::skin {
namespace {

constexpr std::size_t kGrowth = 500;

// A whole-number attribute: the text as a rounded Long; false when it is not a number.
bool parseLong(std::string_view text, Long& out) {
    // Nearly every number a skin holds is a plain whole number of a few digits: taken
    // here, it is what the general parse would give.
    const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() > sign && text.size() - sign <= 9) {
        Long v = 0;
        std::size_t i = sign;
        for (; i < text.size(); ++i) {
            const auto digit = static_cast<unsigned char>(text[i] - '0');
            if (digit > 9) break;
            v = v * 10 + digit;
        }
        if (i == text.size()) {
            out = text[0] == '-' ? -v : v;
            return true;
        }
    }
    double d = 0;
    if (kit::parseNumber(text, d).isFailed()) return false;
    Long v = 0;
    if (kit::roundToLong(d, v).isFailed()) return false;
    out = v;
    return true;
}

// Reads a present, non-empty text attribute into `field`.
void readText(const XmlNode& n, const xmldom::AttributeName& attr, std::string& field) {
    std::string buffer;
    if (auto v = n.attributeText(attr, buffer); v && !v->empty()) field.assign(*v);
}

// Reads a present, non-empty number attribute into `field`; true when it was taken.
bool readLong(const XmlNode& n, const xmldom::AttributeName& attr, Long& field) {
    std::string buffer;
    auto v = n.attributeText(attr, buffer);
    return v && !v->empty() && parseLong(*v, field);
}

// How a record field takes its attribute: as text, as a number, as a number scaled by the
// skin unit (only a value read here is scaled: an inherited one already is), or by the
// reader's own code.
enum class Fill { Text, Number, Scaled, Own };

template <class Record>
struct Field {
    xmldom::AttributeName name;
    Fill fill = Fill::Own;
    std::string Record::*text = nullptr;
    Long Record::*number = nullptr;
};

// A record's fields from one node, with the index of their names.
template <class Record, std::size_t N>
struct FieldTable {
    std::array<Field<Record>, N> fields;
    AttributeNameIndex index;
};

template <class Record, std::size_t N>
consteval FieldTable<Record, N> fieldTable(const Field<Record> (&fields)[N]) {
    static_assert(N <= AttributeValues::kMostNames);
    FieldTable<Record, N> t{std::to_array(fields), {}};
    t.index = AttributeNameIndex::of(std::span<const Field<Record>>(t.fields));
    return t;
}

template <class Record>
constexpr Field<Record> textField(xmldom::AttributeName name, std::string Record::*field) {
    return {name, Fill::Text, field, nullptr};
}
template <class Record>
constexpr Field<Record> numberField(xmldom::AttributeName name, Long Record::*field) {
    return {name, Fill::Number, nullptr, field};
}
template <class Record>
constexpr Field<Record> scaledField(xmldom::AttributeName name, Long Record::*field) {
    return {name, Fill::Scaled, nullptr, field};
}
template <class Record>
constexpr Field<Record> ownField(xmldom::AttributeName name) {
    return {name, Fill::Own, nullptr, nullptr};
}

// Gathers the attributes of `fields` from a node and files them into the record; an absent
// or empty attribute, or a number that does not parse or scale, leaves its field as it was.
template <class Record, std::size_t N>
void readFields(const XmlNode& node, const FieldTable<Record, N>& table, AttributeValues& values,
                Record& record, Long skinUnit) {
    values.gather(node, std::span<const Field<Record>>(table.fields), table.index);
    // Only the names found: most of a table's names are absent from a given node.
    for (uint32_t found = values.presentMask(); found != 0; found &= found - 1) {
        const auto i = static_cast<std::size_t>(__builtin_ctz(found));
        const Field<Record>& f = table.fields[i];
        if (f.fill == Fill::Own) continue;
        const auto text = values.nonEmpty(i);
        if (!text) continue;
        if (f.fill == Fill::Text) {
            (record.*f.text).assign(*text);
        } else if (f.fill == Fill::Number) {
            parseLong(*text, record.*f.number);
        } else {
            Long v = record.*f.number;
            if (parseLong(*text, v) && scaleSkinValue(skinUnit, v).isOk()) record.*f.number = v;
        }
    }
}

using E = SkinElement;
using B = SkinBitmap;

// The attributes of a bitmap record node and of its parts.
constexpr auto kBitmapFields = fieldTable<B>({textField("SUBTYP", &B::subtyp)});
constexpr auto kSourcePositionFields =
    fieldTable<B>({scaledField("LEFT", &B::left), scaledField("TOP", &B::top),
                   scaledField("WIDTH", &B::width), scaledField("HEIGHT", &B::height), ownField<B>("PATH")});
constexpr std::size_t kPicturePath = 4;
constexpr auto kBitmapTextFields =
    fieldTable<B>({textField("FONT", &B::font), scaledField("SIZE", &B::size), textField("COLOR", &B::color),
                   textField("ALIGNMENT", &B::alignment), textField("STYLE", &B::style),
                   textField("ORIENTATION", &B::orientation), textField("TEXT", &B::text)});

// The attributes of an element record node and of its parts.
constexpr auto kElementFields = fieldTable<E>(
    {textField("SUBTYP", &E::subtyp), textField("QUICKTIP", &E::quicktip), ownField<E>("QUICKTIPWAIT"),
     textField("CURSOR", &E::cursor), textField("STATE", &E::state), textField("RADIOGROUP", &E::radiogroup),
     textField("PERSISTENT", &E::persistent), textField("ORDER", &E::order)});
constexpr std::size_t kQuicktipWait = 2;
constexpr auto kShortcutFields =
    fieldTable<E>({ownField<E>("KEY"), ownField<E>("KEY1"), ownField<E>("CHANGE"), ownField<E>("CHANGE1")});
constexpr std::size_t kKey = 0, kKey1 = 1, kChange = 2, kChange1 = 3;
constexpr auto kResizeFields =
    fieldTable<E>({scaledField("LEFT", &E::resizeleft), scaledField("TOP", &E::resizetop),
                   scaledField("PATTERN_X", &E::patternx), scaledField("PATTERN_Y", &E::patterny)});
constexpr auto kSourceFields = fieldTable<E>(
    {textField("CLICKMASK", &E::clickmask), textField("ACTIVE", &E::active),
     textField("PASSIVE", &E::passive), textField("PASSIVEROLLOVER", &E::passiverollover),
     textField("ACTIVEROLLOVER", &E::activerollover), textField("SCROLLERCORNERLT", &E::scrollercornerlt),
     textField("SCROLLERCORNERRB", &E::scrollercornerrb),
     textField("SCROLLERBACKGROUND", &E::scrollerbackground), textField("SCROLLERHEAD", &E::scrollerhead),
     textField("SCROLLERHEADLT", &E::scrollerheadlt), textField("SCROLLERHEADRB", &E::scrollerheadrb)});
constexpr auto kPositionFields =
    fieldTable<E>({scaledField("LEFT", &E::left), scaledField("TOP", &E::top),
                   scaledField("WIDTH", &E::width), scaledField("HEIGHT", &E::height)});
constexpr auto kFunctionFields = fieldTable<E>(
    {textField("FUNCTIONNAME", &E::functionname), textField("FUNCTIONVALUE", &E::functionvalue)});
constexpr auto kValuesFields = fieldTable<E>(
    {numberField("PHASES", &E::phases), numberField("MIN", &E::min), numberField("MAX", &E::max),
     numberField("MED", &E::med), scaledField("POINTERMIN", &E::pointermin),
     scaledField("POINTERMAX", &E::pointermax), scaledField("POINTERMED", &E::pointermed),
     textField("ORIENTATION", &E::orientation), scaledField("POINTERWIDTH", &E::pointerwidth),
     scaledField("POINTERHEIGHT", &E::pointerheight), numberField("DEFAULTPHASE", &E::defaultphase),
     textField("UPPERCURVE", &E::uppercurve), textField("LOWERCURVE", &E::lowercurve),
     textField("DIRECTION", &E::direction), numberField("STARTWERT", &E::startwert),
     textField("BEHAVE", &E::behave), scaledField("SCROLLHEADMINSIZE", &E::scrollheadminsize)});

bool containsDefault(std::string_view tag) { return kit::inStr(1, tag, "default", kit::Compare::Text) > 0; }

// Makes record `index` exist. Room grows by at least 500 records (and at least doubles, so
// a huge section is not copied over and over); only the records in use are constructed,
// so cutting the table back at the end of a section costs nothing.
// True when the record was made here (and so holds its defaults).
template <class Record>
bool growFor(std::vector<Record>& table, Long index) {
    auto need = static_cast<std::size_t>(index) + 1;
    if (need <= table.size()) return false;
    if (need > table.capacity()) table.reserve(std::max(need - 1 + kGrowth, 2 * table.capacity()));
    table.resize(need);
    return true;
}

// Letter case aside; texts of another length are told apart here, without the call.
bool isWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && kit::equalText(a, b);
}

// Calls f(node, name) for every record node of a section: each child of each element the
// tag selects, in document order. Outside the DEFAULT sections a child named DEFAULT is the
// section's own template and is skipped.
template <class F>
void forEachRecordNode(const XmlDocument& doc, std::string_view abschnitt, F&& f) {
    const bool scratch = containsDefault(abschnitt);
    XmlNodeList sectionList = doc.elementsByTagName(abschnitt);
    for (int32_t s = 0; s < sectionList.length(); ++s) {
        XmlNodeList kids = sectionList.item(s).childNodes();
        for (int32_t k = 0; k < kids.length(); ++k) {
            XmlNode c = kids.item(k);
            std::string name = c.baseName();
            if (!scratch && isWord(name, "DEFAULT")) continue;
            f(c, std::move(name));
        }
    }
}

// The record nodes a section tag selects (at most: a skipped DEFAULT child is counted too).
std::size_t countRecordNodes(const XmlDocument& doc, std::string_view abschnitt) {
    std::size_t n = 0;
    XmlNodeList sectionList = doc.elementsByTagName(abschnitt);
    for (int32_t s = 0; s < sectionList.length(); ++s)
        n += static_cast<std::size_t>(sectionList.item(s).childNodes().length());
    return n;
}

// Room for a scene's records and, while the table is short, as many again for each scene
// still to come: the scenes of a skin are alike in size, so the table is rarely moved.
template <class Record>
void reserveForScene(std::vector<Record>& table, std::size_t sceneRecords, std::size_t scenesLeft) {
    constexpr std::size_t kMostAhead = 1 << 16;  // records reserved beyond this scene's
    const std::size_t need = table.size() + sceneRecords;
    if (need <= table.capacity()) return;
    table.reserve(need + std::min(sceneRecords * (scenesLeft - 1), kMostAhead));
}

}  // namespace

struct SkinStore::PaintListIndex {
    struct Names {
        std::size_t counted = 0;  // the list's length when its names were last taken
        std::unordered_set<std::string> folded;
    };
    std::unordered_map<const NameList*, Names> lists;
    std::string key;  // reused for the folded name
    // The scene last looked up and its index: a section's elements share their scene.
    std::string scene;
    Long sceneIndex = -1;

    // True when the list holds `name` (letter case aside); the list may have changed since
    // the last question, and is then taken afresh.
    bool contains(const NameList& list, const std::string& name) {
        Names& n = lists[&list];
        if (n.counted != list.size()) {
            n.folded.clear();
            for (std::size_t i = 1; i < list.size(); ++i) n.folded.insert(fold(list[i]));
            n.counted = list.size();
        }
        return n.folded.count(fold(name)) != 0;
    }
    // Notes a name just appended to the list.
    void added(const NameList& list, const std::string& name) {
        Names& n = lists[&list];
        n.folded.insert(fold(name));
        n.counted = list.size();
    }
    const std::string& fold(const std::string& name) {
        const std::array<char, 256>& table = foldTable();
        key.resize(name.size());
        for (std::size_t i = 0; i < name.size(); ++i) key[i] = table[static_cast<unsigned char>(name[i])];
        return key;
    }
};

bool SkinStore::openDocument(std::string_view path, XmlDocument& doc) {
    if (XmlDocument::create(documentFactory_, doc, documentReach_).isFailed()) {
        sys::debugLog("skin: no XML document object");
        return false;
    }
    // The description is read beneath the module folder and the document loads that very file,
    // so a link shipped with the skin is never followed. A failed load (a missing file, or a
    // link, noted for the user) leaves an empty document, which yields no nodes.
    const std::string folder = moduleFolderOf(path);
    const sys::FileHandle held =
        sys::fileOpenBeneath(folder, path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (!held) {
        noteLinked(path, errno);
        return true;
    }
    doc.load(sys::fileReopenPath(held));
    sys::fileClose(held);
    return true;
}

void SkinStore::ReadXmlApplicationFile(std::string_view pfad) {
    const ProcedureTrace trace("ReadXmlApplicationFile");
    sys::debugLog("ReadXmlApplicationFile: " + std::string(pfad));
    XmlDocument doc;
    if (!openDocument(pfad, doc)) return;
    SkinApplikation& app = SkinApp[1];
    XmlNodeList apps = doc.elementsByTagName("APPLICATION");
    if (apps.length() > 0) {
        XmlNode a = apps.item(0);
        readText(a, "TITLE", app.title);
        readText(a, "TEXTPATH", app.textpath);
        app.skinfile = kit::mid(pfad, static_cast<long>(AppPfad.size()) + 2);
        readText(a, "QUICKTIPBACKCOLOR", app.quicktipbackcolor);
        readText(a, "QUICKTIPFORECOLOR", app.quicktipforecolor);
        readText(a, "QUICKTIPFONT", app.quicktipfont);
        readLong(a, "QUICKTIPFONTSIZE", app.quicktipfontsize);
    }
    Long n = 0;
    XmlNodeList sceneSets = doc.elementsByTagName("SCENES");
    for (int32_t s = 0; s < sceneSets.length(); ++s) {
        XmlNodeList scenes = sceneSets.item(s).childNodes();
        for (int32_t c = 0; c < scenes.length(); ++c) {
            XmlNode node = scenes.item(c);
            ++n;
            Szenen.resize(static_cast<std::size_t>(n) + 1);
            SkinSzene& sz = Szenen[static_cast<std::size_t>(n)];
            sz = SkinSzene{};
            sz.name = node.baseName();
            (void)SzenenCollection.add(n, sz.name);
            sz.path = confinedToApp(node.attribute("PATH").value_or(""), "PATH");
            sz.inifile = confinedToApp(node.attribute("INIFILE").value_or(""), "INIFILE");
            ReadIniFile(sz.inifile);
            XmlNodeList parts = node.childNodes();
            for (int32_t p = 0; p < parts.length(); ++p) {
                XmlNode part = parts.item(p);
                std::string kind = part.baseName();
                NameList* list = kind == "FIRSTELEMENTS"    ? &sz.firstelements
                                 : kind == "SECONDELEMENTS" ? &sz.secondelements
                                 : kind == "LASTELEMENTS"   ? &sz.lastelements
                                                            : nullptr;
                if (list) {
                    list->assign(1, std::string());
                    XmlNodeList attrs = part.attributes();
                    for (int32_t a = 0; a < attrs.length(); ++a) list->push_back(attrs.item(a).nodeValue());
                } else if (kind == "WINDOW") {
                    readLong(part, "LEFT", sz.left);
                    if (auto m = part.attribute("MASK")) sz.mask = confinedToApp(*m, "MASK");
                    readLong(part, "HEIGHT", sz.height);
                    readText(part, "WINDOWNAME", sz.windowname);
                    readLong(part, "TOP", sz.top);
                    readLong(part, "WIDTH", sz.width);
                }
            }
            sz.started = 0;
        }
    }
    CacheVeraltet = !CheckDbFiles(pfad, Szenen);
}

void SkinStore::ReadXmlFile() {
    const ProcedureTrace trace("ReadXmlFile");
    // Pictures of the tables being replaced are freed first, through the counted release.
    unloadAllPictures();
    auto emptyTables = [this] {
        Bitmaps.assign(1, SkinBitmap{});
        Buttons.assign(1, SkinElement{});
        TargetBitmaps.assign(1, SkinBitmap{});
        DefaultBitmaps.assign(1, SkinBitmap{});
        DefaultButtons.assign(1, SkinElement{});
        BitmapCollection.clear();
        ButtonCollection.clear();
    };
    emptyTables();
    Long bitmapCount = 0, elementCount = 0;
    sys::debugLog(std::string("dblesen: ") + (CacheVeraltet ? "Wahr" : "Falsch"));
    for (std::size_t i = 1; i < Szenen.size(); ++i) ReadIniFile(Szenen[i].inifile);
    if (!CacheVeraltet) {
        if (ReadBinToBitmaps(bitmapCachePath(), Bitmaps) && ReadBinToButtons(elementCachePath(), Buttons)) {
            sys::debugLog("ReadXmlFile: tables from the caches");
            return;
        }
        // A cache that fails its checks is stale: the descriptions are read and the caches rewritten.
        sys::debugLog("ReadXmlFile: caches unusable, reading the descriptions");
        emptyTables();
        CacheVeraltet = true;
    }
    sys::debugLog("ReadXmlFile: tables from the descriptions");
    PaintListIndex paintLists;
    paintListIndex_ = &paintLists;
    struct ClearIndex {
        PaintListIndex*& index;
        ~ClearIndex() { index = nullptr; }
    } clearIndex{paintListIndex_};
    struct Section {
        const char* tag;
        bool bitmap;
    };
    static const Section sections[] = {
        {"DEFAULT/BITMAP", true},          {"BITMAP", true},        {"DEFAULT/CURSOR", true},
        {"CURSOR", true},                  {"DEFAULT/CLICKMASK", true}, {"CLICKMASK", true},
        {"DEFAULT/BUTTON", false},         {"BUTTON", false},       {"DEFAULT/MULTIBITMAP", false},
        {"MULTIBITMAP", false},            {"DEFAULT/SURFACEELEMENT", false}, {"SURFACEELEMENT", false},
        {"DEFAULT/SCROLLER", false},       {"SCROLLER", false},     {"DEFAULT/SPECIAL", false},
        {"SPECIAL", false},
    };
    for (std::size_t i = 1; i < Szenen.size(); ++i) {
        // Copies: reading a section may run scene hooks that look at the table.
        const std::string path = Szenen[i].path;
        const std::string name = Szenen[i].name;
        XmlDocument doc;
        if (!openDocument(path, doc)) continue;
        std::size_t bitmapRecords = 0, elementRecords = 0;
        for (const Section& s : sections)
            if (!containsDefault(s.tag)) (s.bitmap ? bitmapRecords : elementRecords) += countRecordNodes(doc, s.tag);
        reserveForScene(Bitmaps, bitmapRecords, Szenen.size() - i);
        reserveForScene(Buttons, elementRecords, Szenen.size() - i);
        for (const Section& s : sections) {
            bool scratch = containsDefault(s.tag);
            Long defaultCount = 0;
            if (s.bitmap)
                ReadBitmaps(doc, name, scratch ? DefaultBitmaps : Bitmaps, scratch ? DefaultCollection : BitmapCollection,
                            scratch ? defaultCount : bitmapCount, s.tag);
            else
                ReadButtons(doc, name, scratch ? DefaultButtons : Buttons, scratch ? DefaultCollection : ButtonCollection,
                            scratch ? defaultCount : elementCount, s.tag);
        }
        WriteFileTimeFileTime(DatenPfad, path);
    }
    // The table caches carry the skin file's time; the application cache is written last
    // and stamped at the next start's source choice.
    if (DatenPfad.empty()) return;
    const std::string bitmaps = bitmapCachePath(), elements = elementCachePath();
    if (WriteBitmapsToBin(bitmaps, Bitmaps)) WriteFileTimeFileTime(DatenPfad, bitmaps);
    if (WriteButtonsToBin(elements, Buttons)) WriteFileTimeFileTime(DatenPfad, elements);
    (void)WriteApplicationToBin(applicationCachePath(), SkinApp, Szenen);
}

void SkinStore::ReadBitmaps(const XmlDocument& doc, const std::string& szene, std::vector<SkinBitmap>& tabelle,
                            IndexCollection& namen, Long& anzahl, std::string_view abschnitt) {
    const ProcedureTrace trace("ReadBitmaps");
    AttributeValues values;
    std::string kindBuffer;
    // The last picture PATH and what it became: a section's pictures mostly share a few.
    struct PathChoice {
        bool known = false;
        std::string value;
        std::optional<std::string> path;  // nullopt: refused
    } lastPath;
    forEachRecordNode(doc, abschnitt, [&](const XmlNode& c, std::string&& name) {
        ++anzahl;
        growFor(tabelle, anzahl);
        SkinBitmap& b = tabelle[static_cast<std::size_t>(anzahl)];
        // A record starts as the section template (or, without one, as the record it replaces).
        if (DefaultBitmaps.size() > 1 && &b != &DefaultBitmaps[1]) b = DefaultBitmaps[1];
        (void)namen.add(anzahl, name);
        b.name = std::move(name);
        b.scene = szene;
        b.loaded = 0;
        readFields(c, kBitmapFields, values, b, SkinEinheit);
        XmlNodeList parts = c.childNodes();
        for (int32_t g = 0; g < parts.length(); ++g) {
            XmlNode part = parts.item(g);
            std::string_view kind = part.baseName(kindBuffer);
            if (isWord(kind, "SOURCEPOSITION")) {
                readFields(part, kSourcePositionFields, values, b, SkinEinheit);
                auto p = values.nonEmpty(kPicturePath);
                if (!p) continue;
                if (!lastPath.known || lastPath.value != *p) {
                    lastPath.known = true;
                    lastPath.value.assign(*p);
                    lastPath.path.reset();
                    if (sys::confinedJoin(pictureFolder(), *p, true)) {
                        Long at = LetztePosition(*p, "\\");
                        lastPath.path = at > 0 ? std::string(p->substr(0, static_cast<std::size_t>(at))) +
                                                     GrafikOrdner +
                                                     std::string(p->substr(static_cast<std::size_t>(at)))
                                               : GrafikOrdner + std::string(*p);
                    }
                }
                if (lastPath.path) {
                    b.path = *lastPath.path;
                } else {
                    sys::debugLog("skin: picture PATH refused: " + lastPath.value);
                    b.path.clear();
                }
            } else if (isWord(kind, "TEXT")) {
                readFields(part, kBitmapTextFields, values, b, SkinEinheit);
            }
        }
    });
    tabelle.resize(static_cast<std::size_t>(anzahl) + 1);
}

void SkinStore::ReadButtons(const XmlDocument& doc, const std::string& szene, std::vector<SkinElement>& tabelle,
                            IndexCollection& namen, Long& anzahl, std::string_view abschnitt) {
    const ProcedureTrace trace("ReadButtons");
    const bool scratch = containsDefault(abschnitt);
    AttributeValues values;
    std::string kindBuffer;
    forEachRecordNode(doc, abschnitt, [&](const XmlNode& c, std::string&& name) {
        ++anzahl;
        // The record is filled where it lies; one left from an earlier scene starts afresh.
        if (!growFor(tabelle, anzahl)) tabelle[static_cast<std::size_t>(anzahl)] = SkinElement{};
        SkinElement& e = tabelle[static_cast<std::size_t>(anzahl)];
        e.values.reset();
        e.shortcuts.reset();
        (void)namen.add(anzahl, name);
        e.name = std::move(name);
        e.scene = szene;
        readFields(c, kElementFields, values, e, SkinEinheit);
        if (auto w = values.nonEmpty(kQuicktipWait))
            parseLong(*w, e.quicktipwait);
        else
            e.quicktipwait = 600;
        if (e.state.empty()) e.state = "passive";
        if (e.order.empty()) e.order = "last";
        // The scratch pass of the DEFAULT sections leaves the paint lists and the
        // completion alone: nothing reads its records.
        if (!scratch) addToPaintList(e);
        XmlNodeList parts = c.childNodes();
        for (int32_t g = 0; g < parts.length(); ++g) {
            XmlNode p = parts.item(g);
            std::string_view kind = p.baseName(kindBuffer);
            if (isWord(kind, "SHORTCUT")) {
                values.gather(p, std::span<const Field<E>>(kShortcutFields.fields), kShortcutFields.index);
                Long col = e.shortcuts.addColumn();
                if (values.nonEmpty(kKey))
                    if (auto key = values.nonEmpty(kKey1)) e.shortcuts.cell(1, col).assign(*key);
                if (values.nonEmpty(kChange))
                    if (auto change = values.nonEmpty(kChange1)) e.shortcuts.cell(2, col).assign(*change);
            } else if (isWord(kind, "RESIZE")) {
                readFields(p, kResizeFields, values, e, SkinEinheit);
            } else if (isWord(kind, "SOURCE")) {
                readFields(p, kSourceFields, values, e, SkinEinheit);
            } else if (isWord(kind, "POSITION")) {
                readFields(p, kPositionFields, values, e, SkinEinheit);
            } else if (isWord(kind, "FUNCTION")) {
                readFields(p, kFunctionFields, values, e, SkinEinheit);
            } else if (isWord(kind, "VALUES")) {
                readFields(p, kValuesFields, values, e, SkinEinheit);
            } else if (isWord(kind, "SPECIAL")) {
                XmlNodeList attrs = p.attributes();
                for (int32_t a = 0; a < attrs.length(); ++a) {
                    XmlNode at = attrs.item(a);
                    Long col = e.values.addColumn();
                    e.values.cell(1, col) = at.baseName();
                    std::string v = at.nodeValue();
                    if (!v.empty()) e.values.cell(2, col) = std::move(v);
                }
            }
        }
        if (!scratch) CompleteElement(anzahl);
    });
    tabelle.resize(static_cast<std::size_t>(anzahl) + 1);
}

void SkinStore::addToPaintList(const SkinElement& e) {
    Long s = 0;
    if (paintListIndex_ && paintListIndex_->sceneIndex >= 0 && paintListIndex_->scene == e.scene) {
        s = paintListIndex_->sceneIndex;
    } else {
        s = SzenenIndex(e.scene);
        if (paintListIndex_) {
            paintListIndex_->scene = e.scene;
            paintListIndex_->sceneIndex = s;
        }
    }
    if (s < 1 || s >= static_cast<Long>(Szenen.size())) return;
    SkinSzene& sz = Szenen[static_cast<std::size_t>(s)];
    NameList* list = isWord(e.order, "first")    ? &sz.firstelements
                     : isWord(e.order, "second") ? &sz.secondelements
                     : isWord(e.order, "last")   ? &sz.lastelements
                                                 : nullptr;
    if (!list) return;
    if (list->empty()) list->emplace_back();
    // A name appears once per list, however often the skin is read.
    if (paintListIndex_) {
        if (paintListIndex_->contains(*list, e.name)) return;
        list->push_back(e.name);
        paintListIndex_->added(*list, e.name);
        return;
    }
    // Names of another length or last letter are passed over without the full comparison.
    const std::array<char, 256>& fold = foldTable();
    auto folded = [&](const std::string& n) { return n.empty() ? '\0' : fold[static_cast<unsigned char>(n.back())]; };
    const char last = folded(e.name);
    bool present = std::any_of(list->begin() + 1, list->end(), [&](const std::string& n) {
        return n.size() == e.name.size() && folded(n) == last && isWord(n, e.name);
    });
    if (!present) list->push_back(e.name);
}

void SkinStore::CompleteElement(Long index) {
    if (index < 1 || index >= static_cast<Long>(Buttons.size())) return;
    auto at = [&]() -> SkinElement& { return Buttons[static_cast<std::size_t>(index)]; };
    std::string category = at().persistent;
    if (isWord(category, "global")) {
        UebertragePersistenz("global", PersistenzGlobal, index);
    } else if (isWord(category, "preset")) {
        UebertragePersistenz("preset", PersistenzPreset, index);
    } else if (isWord(category, "presetspecial")) {
        UebertragePersistenz("preset", PersistenzPreset, index);
        UebertragePersistenz("presetspecial", PersistenzPresetSpecial, index);
    } else if (isWord(category, "hyper")) {
        hooks().MatrixAusString(PersistenzHyper);
        hooks().LeseMatrixGeometrie("Hyperfeld");
        hooks().ZeigeMatrixView();
    }
    if (index >= static_cast<Long>(Buttons.size())) return;
    // Volume sliders are listed on both paths: the scene tick walks this list.
    if (isWord(at().subtyp, "volumeslider")) (void)VolumeSliderCollection.add(index, at().name);
    if (isWord(at().subtyp, "scroller")) {
        SkinElement& e = at();
        Long pos = 0, half = 0, max = 0;
        bool vertical = isWord(e.orientation, "vertical");
        if (vertical || isWord(e.orientation, "horizontal")) {
            if (kit::addChecked(vertical ? e.top : e.left, e.startwert, pos).isOk()) e.pointerposition = pos;
            if (kit::intDiv(vertical ? e.pointerheight : e.pointerwidth, Long{2}, half).isOk()) {
                e.pointermin = half;
                if (kit::subChecked(vertical ? e.height : e.width, half, max).isOk()) e.pointermax = max;
            }
        }
    }
    if (isWord(at().subtyp, "slider") || isWord(at().subtyp, "turn")) hooks().SetzeReglerZeiger(index);
}

void SkinStore::fillBitmapCollection(IndexCollection& coll, const std::vector<SkinBitmap>& tabelle) {
    coll.clear();
    for (std::size_t i = 1; i < tabelle.size(); ++i) (void)coll.add(static_cast<Long>(i), tabelle[i].name);
}

void SkinStore::fillButtonCollection(IndexCollection& coll, const std::vector<SkinElement>& tabelle) {
    coll.clear();
    for (std::size_t i = 1; i < tabelle.size(); ++i) (void)coll.add(static_cast<Long>(i), tabelle[i].name);
}

void SkinStore::FillUpBitmapColl() {
    const ProcedureTrace trace("FillUpBitmapColl");
    for (std::size_t i = 1; i < Bitmaps.size(); ++i)
        if (!KeyExists(BitmapCollection, Bitmaps[i].name)) (void)BitmapCollection.add(static_cast<Long>(i), Bitmaps[i].name);
}

}  // namespace yx::skin
