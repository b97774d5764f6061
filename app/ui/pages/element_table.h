// The element table of the main window and the tables read beside it: the page data lines,
// the page headers, the font table and the two name tables. Every button, slider, LED, text
// field and picture area is one record addressed by its object number 0..2000.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/collection.h"

namespace yx::ui::pages {

inline constexpr int32_t kHighestObject = 2000;
inline constexpr int32_t kObjectCount = kHighestObject + 1;

// Indexes into Koord.
enum class KoordIndex : int {
    ZielX = 0,
    ZielY = 1,
    AusschnittPassivX = 2,
    AusschnittPassivY = 3,
    AusschnittAktivX = 4,
    AusschnittAktivY = 5,
    AusschnittAktiv2X = 6,
    AusschnittAktiv2Y = 7,
    Breite = 8,
    Hoehe = 9,
};
inline constexpr int kKoordInUse = 10;

struct ElementEintrag {
    std::array<int16_t, 11> Koord{};  // 0..9 in use
    int16_t Seiten = 0;               // page bits
    int16_t Typ = 0;                  // 1..10, 0 = untyped
    int16_t GruppenArt = 0;           // radio group kind: 1 recording, 2 drum, 3 sound
    std::string Hilfe;
    std::string Name;
    int32_t Wert = 0;
    int32_t ReglerNr = 0;  // slider handle + 1, 0 = none
    int32_t Bild = 0;      // index into the loaded-picture list
    int16_t BildSatz = 0;  // picture set of the looks: 0 main, 1 overlay

    int16_t koord(KoordIndex i) const { return Koord[static_cast<size_t>(i)]; }
    int16_t ZielX() const { return koord(KoordIndex::ZielX); }
    int16_t ZielY() const { return koord(KoordIndex::ZielY); }
    int16_t AusschnittPassivX() const { return koord(KoordIndex::AusschnittPassivX); }
    int16_t AusschnittPassivY() const { return koord(KoordIndex::AusschnittPassivY); }
    int16_t AusschnittAktivX() const { return koord(KoordIndex::AusschnittAktivX); }
    int16_t AusschnittAktivY() const { return koord(KoordIndex::AusschnittAktivY); }
    int16_t AusschnittAktiv2X() const { return koord(KoordIndex::AusschnittAktiv2X); }
    int16_t AusschnittAktiv2Y() const { return koord(KoordIndex::AusschnittAktiv2Y); }
    int16_t Breite() const { return koord(KoordIndex::Breite); }
    int16_t Hoehe() const { return koord(KoordIndex::Hoehe); }
};

// Element types by their type word in "seiten".
enum class ElementType : int16_t {
    Special = 1,
    Regler = 2,
    Help = 3,
    RollOverButton = 4,
    OnOffRollOverButton = 5,
    OnOffButton = 6,
    RadioButton = 7,
    Animation = 8,
    Button = 9,
    QRegler = 10,
};

// Radio group kinds (GruppenArt).
enum class GruppenArt : int16_t { None = 0, Aufnahmegruppe = 1, Drumgruppe = 2, Soundgruppe = 3 };

class ElementTabelle {
  public:
    ElementTabelle() : records_(kObjectCount) {}

    static bool valid(int32_t onr) { return onr >= 0 && onr <= kHighestObject; }
    // The record of an object number; null outside 0..2000.
    ElementEintrag* at(int32_t onr) { return valid(onr) ? &records_[static_cast<size_t>(onr)] : nullptr; }
    const ElementEintrag* at(int32_t onr) const {
        return valid(onr) ? &records_[static_cast<size_t>(onr)] : nullptr;
    }

    int16_t HoechsteObjektNummer() const { return highest_; }
    // Raises HoechsteObjektNummer to onr (numbers outside the table never reach it).
    void raiseHighest(int32_t onr) {
        if (valid(onr) && onr > highest_) highest_ = static_cast<int16_t>(onr);
    }

  private:
    std::vector<ElementEintrag> records_;
    int16_t highest_ = 0;
};

// The page data lines: lines 0..7 per page index 0..12. Line 0 names the page's background
// picture, line 1 the picture holding its elements' looks; lines 2..7 are kept unread.
inline constexpr int kPageIndexes = 13;
inline constexpr int kPageLines = 8;
// Of those lines, the first two name the page's pictures (background, element looks).
inline constexpr int kPagePictureLines = 2;
using SeitenDaten = std::array<std::array<std::string, kPageLines>, kPageIndexes>;

struct PageHeader {
    std::string_view header;  // ":Hauptbild" ...
    int16_t index;            // SeitenDaten index
    int16_t bit;              // page bit
};
// The header's page, compared without regard to case over the whole text.
std::optional<PageHeader> pageOfHeader(std::string_view header);

// One font number's values for one screen column.
struct FontEntry {
    std::string SchriftName;
    bool SchriftFett = false;
    int16_t SchriftGroesse = 0;
    int16_t SchriftX = 0;
    int16_t SchriftY = 0;
    int16_t SchriftWert6 = 0;  // passed to the sample drawing library
};

inline constexpr int kFontColumns = 10;

// Fonts 0..10 always exist; the "fonts" file may add more, up to 64.
class SchriftTabelle {
  public:
    static constexpr int kAlwaysPresent = 11;
    static constexpr int kMaxFonts = 64;

    SchriftTabelle() : fonts_(kAlwaysPresent) {}

    int count() const { return static_cast<int>(fonts_.size()); }
    // Null when the font or the column does not exist.
    const FontEntry* at(int font, int column) const;
    // The record for writing; grows the table up to kMaxFonts; null beyond it.
    FontEntry* slot(int font, int column);
    // How many font numbers the file gave records for.
    int fontsRead() const { return fontsRead_; }

  private:
    std::vector<std::array<FontEntry, kFontColumns>> fonts_;
    int fontsRead_ = 0;
};

// NameZuNummer: element name -> number text (with its accepted number); NummerZuName:
// number text -> element name. Both keep the first entry of a key, without regard to case.
struct NumberEntry {
    std::string text;
    int16_t number = 0;
};
struct NameTables {
    kit::KeyedCollection<NumberEntry> NameZuNummer;
    kit::KeyedCollection<std::string> NummerZuName;

    std::optional<int16_t> numberOf(std::string_view name) const {
        const NumberEntry* e = NameZuNummer.item(name);
        return e ? std::optional<int16_t>(e->number) : std::nullopt;
    }
};

}  // namespace yx::ui::pages
