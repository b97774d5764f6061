// The readers of the page description files. Every file comes from a folder the user can
// write to: any byte, any line length and a file that ends inside a record are read without
// overrun, and an object number outside the table is never used.
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/ui/pages/graphics_pictures.h"
#include "app/ui/pages/page_context.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"

namespace yx::ui::pages {

namespace {

// The text before a line's first "(", trimmed of blanks.
std::string_view namePart(std::string_view line) {
    return kit::trim(line.substr(0, line.find('(')));
}

bool elementLine(std::string_view line) {
    return line.size() > 1 && line[1] == '_';
}

// A 16-bit store of the line's rounded numeric value; on overflow the old value stays.
void storeRounded(std::string_view line, int16_t& field) {
    kit::Integer v;
    if (kit::cint(kit::val(line), v)) field = v;
}

// The number of a "pkonst" number line: a number (blanks around it allowed) that rounds to
// an object number of the table.
std::optional<int16_t> objectNumber(std::string_view text) {
    double v = 0;
    if (!kit::parseNumber(text, v) || !std::isfinite(v)) return std::nullopt;
    const double r = kit::vbRound(v);
    if (r < 0 || r > kHighestObject) return std::nullopt;
    return static_cast<int16_t>(r);
}

// A text from a file, shortened for one log line.
std::string shown(std::string_view text) {
    constexpr size_t kMax = 80;
    std::string line(text.substr(0, kMax));
    if (text.size() > kMax) line.append("...");
    return line;
}

// (v x factor + 18) \ 40 in Long arithmetic, stored as an Integer: a product or sum outside
// the Long range, or a result outside the Integer range, is a failed step (no value).
std::optional<int16_t> scaledCoordinate(kit::Long v, kit::Long factor) {
    const int64_t product = int64_t{v} * factor;
    const int64_t sum = product + 18;
    if (product < INT32_MIN || product > INT32_MAX || sum > INT32_MAX) return std::nullopt;
    const int64_t q = sum / 40;  // truncates toward zero like "\"
    if (q < INT16_MIN || q > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(q);
}

constexpr int kPageErrorsBeforeStop = 4;

}  // namespace

std::string PageContext::ReadLine(kit::TextInput& in, int16_t& nummer) {
    bool known = false;
    return readLine(in, nummer, known);
}

std::string PageContext::readLine(kit::TextInput& in, int16_t& nummer, bool& known) {
    std::string line;
    known = false;
    while (!in.atEnd()) {
        if (!in.lineInput(line)) break;
        const std::string name(namePart(line));
        if (name.empty()) continue;  // an empty line or a comment
        if (auto n = names_.numberOf(name)) {
            nummer = *n;
            known = true;
        } else if (line.find('[') != std::string::npos && line.find(']') != std::string::npos) {
            box_.MeldungsBox("Eintrag in Seitendatei: " + name + " kann nicht in pkonst gefunden werden",
                             static_cast<int>(core::box::Ok), "");
        }
        return name;
    }
    return {};
}

void PageContext::readFonts(std::string_view bytes, const core::Layout& layout) {
    kit::TextInput in{std::string(bytes)};
    int16_t nummer = 0;
    int f = 0, c = 0;
    // The layout's own column grows with a class that borrows a smaller class's column; halves
    // round toward zero, so a text never outgrows the field that grew with the coordinates.
    const double scale = core::fontScale(layout);
    const auto scaleToLayout = [&](FontEntry& e) {
        if (c != layout.SchriftIndex || scale == 1.0) return;
        for (int16_t* field : {&e.SchriftGroesse, &e.SchriftX, &e.SchriftY}) {
            const double grown = *field * scale;
            double whole = std::trunc(grown);
            if (std::abs(grown - whole) > 0.5) whole += grown > 0 ? 1 : -1;
            *field = static_cast<int16_t>(std::clamp(whole, double{INT16_MIN}, double{INT16_MAX}));
        }
    };
    while (!in.atEnd()) {
        const std::string name = ReadLine(in, nummer);
        if (name.empty()) break;  // only comments were left
        FontEntry* s = fonts_.slot(f, c);
        if (!s) {
            note("fonts: records past font " + std::to_string(SchriftTabelle::kMaxFonts - 1) + " ignored");
            break;
        }
        s->SchriftName = name;
        // A record cut by the end of the file keeps the values it read.
        const std::string bold = ReadLine(in, nummer);
        if (bold.empty()) break;
        if (kit::equalText(bold, "bold")) s->SchriftFett = true;
        bool cut = false;
        for (int16_t* field : {&s->SchriftGroesse, &s->SchriftX, &s->SchriftY, &s->SchriftWert6}) {
            const std::string v = ReadLine(in, nummer);
            if (v.empty()) {
                cut = true;
                break;
            }
            storeRounded(v, *field);
        }
        scaleToLayout(*s);
        if (cut) break;
        if (++c == kFontColumns) {
            c = 0;
            ++f;
        }
    }
    // The tooltip box takes font 2 of the layout's column, its size only from 2 on.
    if (const FontEntry* t = fonts_.at(2, layout.SchriftIndex))
        tooltip_.setTooltipFont(t->SchriftName,
                                t->SchriftGroesse >= 2 ? std::optional<int16_t>(t->SchriftGroesse) : std::nullopt);
}

void PageContext::readPkonst(std::string_view bytes) {
    kit::TextInput in{std::string(bytes)};
    std::string previousNumber;
    std::string raw, number;
    while (!in.atEnd()) {
        if (!in.lineInput(raw)) break;
        const std::string name(kit::trim(raw));
        // A number where a name belongs: the pairs are out of step.
        if (kit::val(name) > 10)
            box_.MeldungsBox("Fehler in pkonst: " + name + " " + previousNumber,
                             static_cast<int>(core::box::Ok), "");
        if (!in.lineInput(number)) {
            note("pkonst: name '" + shown(name) + "' without a number line skipped");
            break;
        }
        previousNumber = number;
        const std::optional<int16_t> onr = objectNumber(number);
        if (!onr) {
            note("pkonst: '" + shown(name) + "' with number '" + shown(number) + "' outside 0..2000 skipped");
            continue;
        }
        // A key met before keeps its first entry.
        (void)names_.NameZuNummer.add(NumberEntry{number, *onr}, name);
        (void)names_.NummerZuName.add(name, number);
        table_.raiseHighest(*onr);
        table_.at(*onr)->Name = name;
    }
}

void PageContext::SzenenEinlesen(std::string_view bytes, const core::Layout& layout) {
    kit::TextInput in{std::string(bytes)};
    int16_t nummer = 0;
    int p = 0;      // page index
    int16_t b = 0;  // page bit
    int errors = 0;
    std::optional<std::string> pending;
    bool known = false, pendingKnown = false;
    // The end of the file is tested before a pending line is taken.
    while (!in.atEnd()) {
        std::string line;
        if (pending) {
            line = std::move(*pending);
            pending.reset();
            known = pendingKnown;
        } else {
            line = readLine(in, nummer, known);
        }
        const int16_t d = nummer;
        table_.raiseHighest(d);
        if (line.empty()) continue;  // only comments were left

        if (line[0] == ':') {
            if (auto page = pageOfHeader(line)) {
                p = page->index;
                b = page->bit;
            } else {
                box_.MeldungsBox("Fehler im Text ''seiten'' bei " + line, static_cast<int>(core::kExclamationOk),
                                 "Unbekannte Seitenbezeichnung");
                // The block of an unknown page is kept apart from every real page.
                p = 0;
                b = 0;
            }
            int j = 0;
            while (!in.atEnd()) {
                std::string data = readLine(in, nummer, pendingKnown);
                if (data.empty()) break;
                if (elementLine(data) || data[0] == ':') {
                    pending = std::move(data);
                    break;
                }
                // Lines 0 and 1 name the page's pictures inside the graphics folder.
                if (j < kPagePictureLines && !BildListe::pictureFile(data, layout)) {
                    note("seiten: picture '" + shown(data) + "' refused: it names a file outside the graphics folder");
                    data.clear();
                }
                if (j < kPageLines) pageData_[static_cast<size_t>(p)][static_cast<size_t>(j)] = data;
                ++j;
            }
            continue;
        }

        if (elementLine(line)) {
            ElementEintrag& el = *table_.at(d);
            if (!known)
                note("seiten: '" + shown(line) + "' is not in pkonst; its lines apply to object " + std::to_string(d));
            el.Name = line;
            el.Seiten = static_cast<int16_t>(el.Seiten | b);
            const std::string word = ReadLine(in, nummer);
            if (word.empty()) break;  // the file ends inside the record
            auto slider = [&](ElementType typ) {
                el.Typ = static_cast<int16_t>(typ);
                const std::string value = ReadLine(in, nummer);
                if (value.empty()) return false;
                kit::Long w;
                if (kit::clng(kit::val(value), w)) el.Wert = w;
                const std::string picture = ReadLine(in, nummer);
                if (picture.empty()) return false;
                el.Bild = LadepublicBild(picture, layout);
                return true;
            };
            static constexpr std::pair<std::string_view, ElementType> kPlainTypes[] = {
                {"Special", ElementType::Special},
                {"Help", ElementType::Help},
                {"RollOverButton", ElementType::RollOverButton},
                {"OnOffRollOverButton", ElementType::OnOffRollOverButton},
                {"OnOffButton", ElementType::OnOffButton},
                {"Animation", ElementType::Animation},
                {"Button", ElementType::Button},
            };
            bool known = false;
            for (const auto& [typeWord, typ] : kPlainTypes)
                if (kit::equalText(word, typeWord)) {
                    el.Typ = static_cast<int16_t>(typ);
                    known = true;
                }
            if (known || kit::equalText(word, "Platzhalter")) continue;
            if (kit::equalText(word, "Regler") || kit::equalText(word, "QRegler")) {
                if (!slider(kit::equalText(word, "Regler") ? ElementType::Regler : ElementType::QRegler)) break;
                continue;
            }
            if (kit::equalText(word, "RadioButton")) {
                el.Typ = static_cast<int16_t>(ElementType::RadioButton);
                const std::string group = ReadLine(in, nummer);
                if (group.empty()) break;
                if (kit::equalText(group, "Aufnahmegruppe")) {
                    el.GruppenArt = static_cast<int16_t>(GruppenArt::Aufnahmegruppe);
                } else if (kit::equalText(group, "Drumgruppe") || kit::equalText(group, "Soundgruppe")) {
                    el.GruppenArt = static_cast<int16_t>(kit::equalText(group, "Drumgruppe") ? GruppenArt::Drumgruppe
                                                                                             : GruppenArt::Soundgruppe);
                    const std::string groupName = ReadLine(in, nummer);
                    if (groupName.empty()) break;
                    el.Hilfe = groupName;
                }
                continue;
            }
            box_.MeldungsBox("Fehler im Text ''seiten'' bei : " + word, static_cast<int>(core::kExclamationOk),
                             "Unbekannter Konstantentyp");
            if (errors >= kPageErrorsBeforeStop) {
                note("seiten: reading stopped after the fifth error");
                break;
            }
            ++errors;
            continue;
        }

        note("seiten: line '" + shown(line) + "' skipped");
        ++errors;
    }
    JustageObjekte();
}

void PageContext::JustageObjekte() {
    using core::PageBit, core::pageBitNumber;
    for (int32_t onr = 1; onr <= table_.HoechsteObjektNummer(); ++onr) {
        ElementEintrag& el = *table_.at(onr);
        const int16_t s = el.Seiten;
        const bool besideTheList = (s & pageBitNumber(PageBit::SoundGroups)) == 0;
        const bool overlay = (s & pageBitNumber(PageBit::Mixer)) != 0 ||
                             ((s & pageBitNumber(PageBit::OutputStage)) != 0 && besideTheList) ||
                             ((s & pageBitNumber(PageBit::TimeStretch)) != 0 && besideTheList);
        el.BildSatz = onr == core::elementNumber(core::Element::SampleList) ? 0 : (overlay ? 1 : 0);
    }
}

void PageContext::readCoordinateText(std::string_view bytes, const core::Layout& layout) {
    kit::TextInput in{std::string(bytes)};
    std::string raw, value;
    while (!in.atEnd()) {
        if (!in.lineInput(raw)) break;
        const std::string name(namePart(raw));
        // A number where a name belongs.
        if (kit::val(name) > 10)
            box_.MeldungsBox("Fehler in k_xxxx:     " + name, static_cast<int>(core::box::Ok), "");
        const std::optional<int16_t> n = names_.numberOf(name);
        const int16_t d = n.value_or(0);
        if (!n) note("coordinates: '" + shown(name) + "' is not in pkonst; its values go to object 0");
        table_.raiseHighest(d);
        ElementEintrag& el = *table_.at(d);
        for (int k = 0; k < kKoordInUse && !in.atEnd(); ++k) {
            if (!in.lineInput(value)) break;
            kit::Long v;
            if (!kit::clng(kit::val(value), v)) continue;
            if (auto scaled = scaledCoordinate(v, layout.Umrechnungsfaktor)) el.Koord[static_cast<size_t>(k)] = *scaled;
        }
    }
}

int16_t PageContext::LadepublicBild(std::string_view name, const core::Layout& layout) {
    if (!BildListe::pictureFile(name, layout)) {
        note("pictures: '" + shown(name) + "' refused: it names a file outside the graphics folder");
        return -1;
    }
    const int16_t before = pictureList_.BildAnzahl();
    const int16_t i = pictureList_.LadepublicBild(name, layout, loader_);
    if (i < 0) note("pictures: list full, '" + shown(name) + "' not loaded");
    // A new entry refused as a link is told once; the same name again finds the entry.
    if (i >= before && pictureList_.at(i)->refusedAsLink) {
        note("pictures: '" + shown(name) + "' not loaded: it is reached through a link");
        refusedPictures_.push_back(pictureList_.at(i)->fileName);
    }
    return i;
}

void PageContext::tellRefusedPictures() {
    if (refusedPictures_.empty()) return;
    std::string text = kPictureIsALink;
    for (const std::string& p : refusedPictures_) text += "\r\n" + p;
    refusedPictures_.clear();
    box_.MeldungsBox(text, static_cast<int>(core::kExclamationOk), box_.programTitle());
}

}  // namespace yx::ui::pages
