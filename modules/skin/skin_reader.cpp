// The skin reader: the application file, the scene table, and every scene's bitmap and
// element sections, with the element completion.
#include <algorithm>
#include <array>

#include "modules/skin/procedure_trace.h"
#include "modules/skin/skin_store.h"
#include "modules/skin/text_fold.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::skin {
namespace {

constexpr std::size_t kGrowth = 500;

// A whole-number attribute: the text as a rounded Long; false when it is not a number.
bool parseLong(std::string_view text, Long& out) {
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

bool containsDefault(std::string_view tag) { return kit::inStr(1, tag, "default", kit::Compare::Text) > 0; }

// Makes record `index` exist. Room grows by at least 500 records (and at least doubles, so
// a huge section is not copied over and over); only the records in use are constructed,
// so cutting the table back at the end of a section costs nothing.
template <class Record>
void growFor(std::vector<Record>& table, Long index) {
    auto need = static_cast<std::size_t>(index) + 1;
    if (need <= table.size()) return;
    if (need > table.capacity()) table.reserve(std::max(need - 1 + kGrowth, 2 * table.capacity()));
    table.resize(need);
}

bool isWord(std::string_view a, std::string_view b) { return kit::equalText(a, b); }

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
            f(c, name);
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

bool SkinStore::openDocument(std::string_view path, XmlDocument& doc) {
    if (XmlDocument::create(documentFactory_, doc, documentReach_).isFailed()) {
        sys::debugLog("skin: no XML document object");
        return false;
    }
    doc.load(path);  // a failed load leaves an empty document, which yields no nodes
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
    forEachRecordNode(doc, abschnitt, [&](const XmlNode& c, const std::string& name) {
        ++anzahl;
        growFor(tabelle, anzahl);
        SkinBitmap b = DefaultBitmaps.size() > 1 ? DefaultBitmaps[1] : tabelle[static_cast<std::size_t>(anzahl)];
        (void)namen.add(anzahl, name);
        b.name = name;
        b.scene = szene;
        b.loaded = 0;
        readText(c, "SUBTYP", b.subtyp);
        XmlNodeList parts = c.childNodes();
        for (int32_t g = 0; g < parts.length(); ++g) {
            XmlNode part = parts.item(g);
            std::string kind = part.baseName();
            if (isWord(kind, "SOURCEPOSITION")) {
                // Only a value read in this pass is scaled: an inherited one already is.
                using Name = xmldom::AttributeName;
                for (auto [attr, field] : {std::pair{Name("LEFT"), &b.left}, std::pair{Name("TOP"), &b.top},
                                           std::pair{Name("WIDTH"), &b.width}, std::pair{Name("HEIGHT"), &b.height}}) {
                    Long v = *field;
                    if (readLong(part, attr, v) && scaleSkinValue(SkinEinheit, v).isOk()) *field = v;
                }
                if (auto p = part.nonEmpty("PATH")) {
                    if (!sys::confinedJoin(GrafikPfad.empty() ? std::string("c:\\") : GrafikPfad, *p, true)) {
                        sys::debugLog("skin: picture PATH refused: " + *p);
                        b.path.clear();
                    } else {
                        Long at = LetztePosition(*p, "\\");
                        b.path = at > 0 ? p->substr(0, static_cast<std::size_t>(at)) + GrafikOrdner +
                                              p->substr(static_cast<std::size_t>(at))
                                        : GrafikOrdner + *p;
                    }
                }
            } else if (isWord(kind, "TEXT")) {
                readText(part, "FONT", b.font);
                Long size = b.size;
                if (readLong(part, "SIZE", size) && scaleSkinValue(SkinEinheit, size).isOk()) b.size = size;
                readText(part, "COLOR", b.color);
                readText(part, "ALIGNMENT", b.alignment);
                readText(part, "STYLE", b.style);
                readText(part, "ORIENTATION", b.orientation);
                readText(part, "TEXT", b.text);
            }
        }
        tabelle[static_cast<std::size_t>(anzahl)] = std::move(b);
    });
    tabelle.resize(static_cast<std::size_t>(anzahl) + 1);
}

void SkinStore::ReadButtons(const XmlDocument& doc, const std::string& szene, std::vector<SkinElement>& tabelle,
                            IndexCollection& namen, Long& anzahl, std::string_view abschnitt) {
    const ProcedureTrace trace("ReadButtons");
    const bool scratch = containsDefault(abschnitt);
    forEachRecordNode(doc, abschnitt, [&](const XmlNode& c, const std::string& name) {
        ++anzahl;
        growFor(tabelle, anzahl);
        SkinElement e;
        e.values.reset();
        e.shortcuts.reset();
        (void)namen.add(anzahl, name);
        e.name = name;
        e.scene = szene;
        readText(c, "SUBTYP", e.subtyp);
        readText(c, "QUICKTIP", e.quicktip);
        if (auto w = c.nonEmpty("QUICKTIPWAIT"))
            parseLong(*w, e.quicktipwait);
        else
            e.quicktipwait = 600;
        readText(c, "CURSOR", e.cursor);
        readText(c, "STATE", e.state);
        readText(c, "RADIOGROUP", e.radiogroup);
        readText(c, "PERSISTENT", e.persistent);
        readText(c, "ORDER", e.order);
        if (e.state.empty()) e.state = "passive";
        if (e.order.empty()) e.order = "last";
        // The scratch pass of the DEFAULT sections leaves the paint lists and the
        // completion alone: nothing reads its records.
        if (!scratch) addToPaintList(e);
        auto scaled = [&](const XmlNode& n, const xmldom::AttributeName& attr, Long& field) {
            Long v = field;
            if (readLong(n, attr, v) && scaleSkinValue(SkinEinheit, v).isOk()) field = v;
        };
        XmlNodeList parts = c.childNodes();
        for (int32_t g = 0; g < parts.length(); ++g) {
            XmlNode p = parts.item(g);
            std::string kind = p.baseName();
            if (isWord(kind, "SHORTCUT")) {
                Long col = e.shortcuts.addColumn();
                if (p.nonEmpty("KEY")) readText(p, "KEY1", e.shortcuts.cell(1, col));
                if (p.nonEmpty("CHANGE")) readText(p, "CHANGE1", e.shortcuts.cell(2, col));
            } else if (isWord(kind, "RESIZE")) {
                scaled(p, "LEFT", e.resizeleft);
                scaled(p, "TOP", e.resizetop);
                scaled(p, "PATTERN_X", e.patternx);
                scaled(p, "PATTERN_Y", e.patterny);
            } else if (isWord(kind, "SOURCE")) {
                readText(p, "CLICKMASK", e.clickmask);
                readText(p, "ACTIVE", e.active);
                readText(p, "PASSIVE", e.passive);
                readText(p, "PASSIVEROLLOVER", e.passiverollover);
                readText(p, "ACTIVEROLLOVER", e.activerollover);
                readText(p, "SCROLLERCORNERLT", e.scrollercornerlt);
                readText(p, "SCROLLERCORNERRB", e.scrollercornerrb);
                readText(p, "SCROLLERBACKGROUND", e.scrollerbackground);
                readText(p, "SCROLLERHEAD", e.scrollerhead);
                readText(p, "SCROLLERHEADLT", e.scrollerheadlt);
                readText(p, "SCROLLERHEADRB", e.scrollerheadrb);
            } else if (isWord(kind, "POSITION")) {
                scaled(p, "LEFT", e.left);
                scaled(p, "TOP", e.top);
                scaled(p, "WIDTH", e.width);
                scaled(p, "HEIGHT", e.height);
            } else if (isWord(kind, "FUNCTION")) {
                readText(p, "FUNCTIONNAME", e.functionname);
                readText(p, "FUNCTIONVALUE", e.functionvalue);
            } else if (isWord(kind, "VALUES")) {
                readLong(p, "PHASES", e.phases);
                readLong(p, "MIN", e.min);
                readLong(p, "MAX", e.max);
                readLong(p, "MED", e.med);
                scaled(p, "POINTERMIN", e.pointermin);
                scaled(p, "POINTERMAX", e.pointermax);
                scaled(p, "POINTERMED", e.pointermed);
                readText(p, "ORIENTATION", e.orientation);
                scaled(p, "POINTERWIDTH", e.pointerwidth);
                scaled(p, "POINTERHEIGHT", e.pointerheight);
                readLong(p, "DEFAULTPHASE", e.defaultphase);
                readText(p, "UPPERCURVE", e.uppercurve);
                readText(p, "LOWERCURVE", e.lowercurve);
                readText(p, "DIRECTION", e.direction);
                readLong(p, "STARTWERT", e.startwert);
                readText(p, "BEHAVE", e.behave);
                scaled(p, "SCROLLHEADMINSIZE", e.scrollheadminsize);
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
        tabelle[static_cast<std::size_t>(anzahl)] = std::move(e);
        if (!scratch) CompleteElement(anzahl);
    });
    tabelle.resize(static_cast<std::size_t>(anzahl) + 1);
}

void SkinStore::addToPaintList(const SkinElement& e) {
    Long s = SzenenIndex(e.scene);
    if (s < 1 || s >= static_cast<Long>(Szenen.size())) return;
    SkinSzene& sz = Szenen[static_cast<std::size_t>(s)];
    NameList* list = isWord(e.order, "first")    ? &sz.firstelements
                     : isWord(e.order, "second") ? &sz.secondelements
                     : isWord(e.order, "last")   ? &sz.lastelements
                                                 : nullptr;
    if (!list) return;
    if (list->empty()) list->emplace_back();
    // A name appears once per list, however often the skin is read.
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
        hooks_->MatrixAusString(PersistenzHyper);
        hooks_->LeseMatrixGeometrie("Hyperfeld");
        hooks_->ZeigeMatrixView();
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
    if (isWord(at().subtyp, "slider") || isWord(at().subtyp, "turn")) hooks_->SetzeReglerZeiger(index);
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
