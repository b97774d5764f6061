/*
 * Implements PageContext's start-up steps and queries over its element table, page data, name
 * tables and picture list. Each file step collects unread files in a local list and passes them to
 * note, which keeps at most 200 lines. readCoordinates then writes those notes and a summary to
 * the debug log, so it comes after the other readers. The edition steps clear page bits or swap
 * picture names in tables already filled, and layoutConstants derives the arranger geometry from
 * the coordinates read. Queries give nullopt or "" when table_.at yields no entry or an index lies
 * outside the page data.
 */
#include "app/ui/pages/page_context.h"

#include <charconv>

#include "app/core/element_ids.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::ui::pages {

namespace {

using E = core::Element;
using core::elementNumber;

// Elements with a start state other than passive: the first of the visualiser's wave styles,
// effects and colour tables, its first picture button (Rilo3), and in the other editions the
// middle transpose button (no transpose) with its label.
constexpr int32_t kTransposePairs = 25;
// With 25 pairs, 25 / 2 = 12, so the middle pair starts at TransposeFirst + 24, the 13th pair,
// with 12 pairs on either side; the static_assert checks that the pairs end exactly at
// TransposeFirst + 49.
constexpr int32_t kMiddleTranspose = elementNumber(E::TransposeFirst) + 2 * (kTransposePairs / 2);
static_assert(elementNumber(E::TransposeFirst) + 2 * kTransposePairs - 1 == elementNumber(E::TransposeLast));

// layoutConstants multiplies this by the bar width, e.g. 22 x 40 = 880 pixels of view width.
constexpr int32_t kVisibleBars = 22;

// The mixer's strips: each column's first element (number, pan, volume, solo, mute); the
// Rilo4 edition shows the first 24 of the 32 and scrolls them with its own slider.
constexpr int32_t kMixerColumnFirsts[] = {elementNumber(E::MixerTrackNumberBase), elementNumber(E::MixerPanFirst),
                                           elementNumber(E::MixerVolumeFirst), elementNumber(E::MixerSoloFirst),
                                           elementNumber(E::MixerMuteFirst)};
// Strip offsets 24..31 of each column exist only outside the Rilo4 edition.
constexpr int32_t kMixerStrips = 32, kMixerStripsRilo4 = 24;

// The page-data lines naming the page's background picture and its looks picture.
constexpr int kBackgroundLine = 0, kLooksLine = 1;

// A page file larger than this is no page description: it is left unread.
constexpr uint64_t kMaxPageFileBytes = 16u << 20;
// Lines past this cap are only counted in notesDropped_, so a broken file cannot grow the notes
// without bound.
constexpr size_t kMaxNotes = 200;

// The file's bytes; a file that is missing, unreadable or too large is named in `unread`.
std::optional<std::string> readPageFile(const std::string& path, std::vector<std::string>& unread) {
    const std::optional<uint64_t> size = sys::fileSizeOf(path);
    std::optional<std::vector<uint8_t>> bytes;
    // The size is checked before reading, so an oversized file is never loaded into memory; an
    // unknown size also leaves bytes empty.
    if (size && *size <= kMaxPageFileBytes) bytes = sys::readWholeFile(path);
    if (!bytes) {
        // The "larger" text is chosen only when the size was known and too large; any other
        // failure, including a failed read of a small file, is reported as missing or unreadable.
        unread.push_back(sys::fileNameOf(path) + (size && *size > kMaxPageFileBytes
                                                      ? ": larger than a page description, not read"
                                                      : ": missing or unreadable"));
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

// Only these five widths have files of their own; e.g. 1600 falls through to "k_1280".
std::string coordinateFileName(int32_t layoutWidth) {
    switch (layoutWidth) {
        case 640:
        case 800:
        case 1024:
        case 1152:
        case 1280:
            return "k_" + std::to_string(layoutWidth);
        default:
            return "k_1280";
    }
}

std::string QuellPfad(std::string_view pfad) {
    return std::string(pfad);
}

// Example: factor 40 gives round(320) / 40 = 8.0, stored as 8.
int32_t quickSliderInsetOf(int32_t umrechnungsfaktor) {
    kit::Long q = 0;
    (void)kit::clng(kit::vbRound(umrechnungsfaktor * 8.0) / 40.0, q);
    return q;
}

// Example with a column starting at 100: numbers 124..131 are carried only when not Rilo4, and
// MixerScroll only in Rilo4; all other numbers, including non-mixer elements, are always carried.
bool onEditionsMixer(int32_t onr, bool rilo4) {
    if (onr == elementNumber(E::MixerScroll)) return rilo4;
    for (int32_t first : kMixerColumnFirsts)
        if (onr >= first + kMixerStripsRilo4 && onr < first + kMixerStrips) return !rilo4;
    return true;
}

PageContext::PageContext(MessageBoxPort& box, PictureLoaderPort& pictures, TooltipFontSeam& tooltip)
    : box_(box), loader_(pictures), tooltip_(tooltip) {}

void PageContext::elementStarts(bool rilo3) {
    for (E first : {E::WaveStyleFirst, E::PictureEffectFirst, E::ColourSetFirst})
        table_.at(elementNumber(first))->Wert = 2;
    if (rilo3) {
        table_.at(elementNumber(E::PictureFirst))->Wert = 1;
    } else {
        for (int32_t onr : {kMiddleTranspose, kMiddleTranspose + 1}) table_.at(onr)->Wert = 1;
    }
}

void PageContext::mixerForEdition(bool rilo4) {
    // Only the mixer page bit is cleared, so the element keeps its other pages; a number with no
    // table entry is passed over.
    auto leave = [&](int32_t onr) {
        if (onEditionsMixer(onr, rilo4)) return;
        if (ElementEintrag* e = table_.at(onr))
            e->Seiten = static_cast<int16_t>(e->Seiten & ~core::pageBitNumber(core::PageBit::Mixer));
    };
    leave(elementNumber(E::MixerScroll));
    for (int32_t first : kMixerColumnFirsts)
        for (int32_t onr = first + kMixerStripsRilo4; onr < first + kMixerStrips; ++onr) leave(onr);
}

// Only the background and looks lines change, and only when the edition's own file (with the
// layout letter appended) exists in the graphics folder; otherwise the default picture stays.
void PageContext::picturesForEdition(std::string_view edition, const core::Layout& layout) {
    for (auto& page : pageData_)
        for (int line : {kBackgroundLine, kLooksLine}) {
            std::string& picture = page[static_cast<size_t>(line)];
            if (picture.empty()) continue;
            std::string own = editionPictureName(picture, edition);
            if (sys::fileExists(QuellPfad(layout.GrafikPfad + own + layout.LayoutBuchstabe))) picture = std::move(own);
        }
}

void PageContext::elementsForEdition(std::string_view programFolder, std::string_view edition) {
    std::vector<std::string> unread;
    if (auto text = readPageFile(QuellPfad(std::string(programFolder) + "editions"), unread))
        elementsForEditionText(*text, edition);
    for (auto& line : unread) note(std::move(line));
}

// Each line is a number, a blank, then comma-separated edition names. E.g. "741 Rilo3, Rilo4"
// keeps 741 in Rilo4; in any other edition its Seiten becomes 0, removing it from every page.
void PageContext::elementsForEditionText(std::string_view bytes, std::string_view edition) {
    for (std::string_view line : kit::split(bytes, "\n")) {
        // A trailing carriage return is stripped so files with CRLF line ends parse alike.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = kit::trim(line);
        const size_t blank = line.find(' ');
        if (line.empty() || blank == std::string_view::npos) continue;
        int32_t onr = 0;
        const std::string_view number = line.substr(0, blank);
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), onr);
        // from_chars must consume the whole number part, so a token such as "12a" skips the line
        // instead of taking 12.
        if (ec != std::errc() || end != number.data() + number.size()) continue;
        bool named = false;
        for (const std::string& name : kit::split(line.substr(blank + 1), ","))
            named = named || kit::equalText(kit::trim(name), edition);
        if (named) continue;
        if (ElementEintrag* e = table_.at(onr)) e->Seiten = 0;
    }
}

// "seiten" is read after "pkonst" so that its ReadLine can map names through the name tables
// pkonst fills; each file is skipped independently when unread.
void PageContext::readPageFiles(std::string_view programFolder, const core::Layout& layout) {
    const std::string folder(programFolder);
    std::vector<std::string> unread;
    if (auto text = readPageFile(QuellPfad(folder + "fonts"), unread)) readFonts(*text, layout);
    if (auto text = readPageFile(QuellPfad(folder + "pkonst"), unread)) readPkonst(*text);
    if (auto text = readPageFile(QuellPfad(folder + "seiten"), unread)) SzenenEinlesen(*text, layout);
    for (auto& line : unread) note(std::move(line));
    // Pictures refused while reading "seiten" are told here, in one box after all three files.
    tellRefusedPictures();
}

void PageContext::loadSpecialPictures(const core::Layout& layout) {
    LadepublicBild("yaxo22", layout);
    LadepublicBild("yaxo23", layout);
    // Called after both loads so a refused special picture is told at once, in a single box.
    tellRefusedPictures();
}

void PageContext::readCoordinates(std::string_view programFolder, const core::Layout& layout) {
    // Set before reading, so the summary names the file even when it was missing.
    coordinateFile_ = coordinateFileName(layout.LayoutBreite);
    std::vector<std::string> unread;
    const auto text = readPageFile(QuellPfad(std::string(programFolder) + coordinateFile_), unread);
    if (text) readCoordinateText(*text, layout);
    for (auto& line : unread) note(std::move(line));
    writeSummary();
}

// Gives meaningful values only after the coordinate file has filled the table; before that it
// copies whatever the entries hold.
const ArrangerLayout& PageContext::layoutConstants(const core::Layout& layout) {
    // The tile template gives the bar width and the row height.
    const ElementEintrag& rows = *table_.at(elementNumber(E::TileTemplate));
    arranger_.TaktBreite = rows.Breite();
    arranger_.ZeilenHoehe = rows.Hoehe();
    auto box = [&](int32_t onr) {
        const ElementEintrag& e = *table_.at(onr);
        return ArrangerLayout::Box{e.ZielX(), e.ZielY(), e.Breite(), e.Hoehe()};
    };
    auto lookBox = [&](int32_t onr) {
        const ElementEintrag& e = *table_.at(onr);
        return ArrangerLayout::LookBox{e.ZielX(), e.ZielY(), e.AusschnittPassivX(), e.AusschnittPassivY(), e.Breite(),
                                       e.Hoehe()};
    };
    arranger_.element3 = box(elementNumber(E::TileTemplate));
    arranger_.element99 = box(elementNumber(E::TrackArea));
    arranger_.element97 = lookBox(elementNumber(E::ArrangerEmptyRow));
    arranger_.element1 = lookBox(elementNumber(E::SampleList));
    arranger_.viewWidth = kVisibleBars * arranger_.TaktBreite;
    // Recomputed on each call from the current Umrechnungsfaktor.
    arranger_.QAbstand = quickSliderInsetOf(layout.Umrechnungsfaktor);
    return arranger_;
}

void PageContext::appendHelpText(int32_t onr, std::string_view suffix) {
    if (ElementEintrag* e = table_.at(onr)) e->Hilfe += suffix;
}

std::optional<PageRect> PageContext::pageRect(int32_t onr) const {
    const ElementEintrag* e = table_.at(onr);
    if (!e) return std::nullopt;
    return PageRect{e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe()};
}

std::optional<PageRect> PageContext::windowRect(int32_t onr, const core::Layout& layout) const {
    auto r = pageRect(onr);
    if (r) {
        // The page rectangle shifted by the layout's origin; nullopt passes through unchanged.
        r->x += layout.LayoutX;
        r->y += layout.LayoutY;
    }
    return r;
}

bool PageContext::onShownPage(int32_t onr, int32_t pageMask) const {
    const ElementEintrag* e = table_.at(onr);
    return e && (e->Seiten & pageMask) != 0;
}

std::optional<LookPositions> PageContext::looks(int32_t onr) const {
    const ElementEintrag* e = table_.at(onr);
    if (!e) return std::nullopt;
    return LookPositions{{e->AusschnittPassivX(), e->AusschnittPassivY()},
                         {e->AusschnittAktivX(), e->AusschnittAktivY()},
                         {e->AusschnittAktiv2X(), e->AusschnittAktiv2Y()}};
}

std::optional<std::string> PageContext::nameOf(std::string_view numberText) const {
    const std::string* n = names_.NummerZuName.item(numberText);
    return n ? std::optional<std::string>(*n) : std::nullopt;
}

std::optional<int16_t> PageContext::elementNamed(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    // The scan ascends, so when several elements share a name the lowest number is returned; an
    // empty name matches nothing.
    for (int32_t onr = 0; onr < kHighestObject; ++onr)
        if (kit::equalText(table_.at(onr)->Name, name)) return static_cast<int16_t>(onr);
    return std::nullopt;
}

std::string PageContext::pageLine(int pageIndex, int line) const {
    // Both indices are range-checked, so callers may probe freely and get "" back.
    if (pageIndex < 0 || pageIndex >= kPageIndexes || line < 0 || line >= kPageLines) return {};
    return pageData_[static_cast<size_t>(pageIndex)][static_cast<size_t>(line)];
}

void PageContext::releasePictures() {
    pictureList_.closeAll(loader_);
}

// Beyond kMaxNotes the line is dropped and only counted, for the summary's "further records
// skipped" line.
void PageContext::note(std::string line) {
    if (notes_.size() < kMaxNotes)
        notes_.push_back(std::move(line));
    else
        ++notesDropped_;
}

void PageContext::writeSummary() {
    // With the debug log off nothing is written, though the notes stay kept for notes().
    if (!sys::debugLogEnabled()) return;
    for (const auto& n : notes_) sys::debugLog("pages: " + n);
    if (notesDropped_ > 0) sys::debugLog("pages: " + std::to_string(notesDropped_) + " further records skipped");
    int named = 0;
    // Counts every object 0..kHighestObject inclusive that has a name, as the summary's element
    // count.
    for (int32_t onr = 0; onr <= kHighestObject; ++onr)
        if (!table_.at(onr)->Name.empty()) ++named;
    sys::debugLog("pages: " + std::to_string(named) + " elements, " + std::to_string(fonts_.fontsRead()) +
                  " fonts, " + coordinateFile_);
}

}  // namespace yx::ui::pages
