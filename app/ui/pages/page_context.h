// The page context: the one owner of the element table, the page data, the font table, the
// name tables and the loaded-picture list. The start-up fills it from the page description
// files of the program folder ("fonts", "pkonst", "seiten" and the coordinate file of the
// layout class); afterwards the page runtime, drawing, input and widgets read it.
//
// Who writes what: the readers here write every field while the start-up reads the files;
// afterwards only Wert, ReglerNr and BildSatz change (the page runtime, the object commands
// and the widgets), and the language texts' second pass sets Hilfe by element name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/edition.h"
#include "app/core/layout.h"
#include "app/ui/pages/element_table.h"
#include "app/ui/pages/page_ports.h"
#include "app/ui/pages/picture_list.h"
#include "platform/kit/text.h"
#include "platform/kit/text_input.h"

namespace yx::ui::pages {

// The arranger's geometry taken from the element table once the coordinates are read.
struct ArrangerLayout {
    struct Box {
        int32_t x = 0, y = 0, breite = 0, hoehe = 0;
    };
    struct LookBox {
        int32_t x = 0, y = 0, passiveX = 0, passiveY = 0, breite = 0, hoehe = 0;
    };
    int32_t TaktBreite = 0;   // pixels per bar: Breite of element 3
    int32_t ZeilenHoehe = 0;  // row height: Hoehe of element 3
    Box element3, element99;
    LookBox element97, element1;
    int32_t viewWidth = 0;  // 22 bars
    int32_t QAbstand = 0;   // the quick slider's margin, read by the widget class
};

struct PageRect {
    int32_t x = 0, y = 0, breite = 0, hoehe = 0;
};
struct LookPoint {
    int32_t x = 0, y = 0;
};
struct LookPositions {
    LookPoint passive, active, active2;
};

// The name of the coordinate file for a layout width ("k_1280" for any other width).
std::string coordinateFileName(int32_t layoutWidth);
// QuellPfad: the path under which a shipped picture or data file is opened (unchanged).
std::string QuellPfad(std::string_view pfad);
// QAbstand of a layout class: round(factor x 8) / 40, stored as a whole number.
int32_t quickSliderInsetOf(int32_t umrechnungsfaktor);

// Whether the edition's mixer page carries the element (true for every element that is
// not one of the mixer strips 25..32 or the Rilo4 edition's mixer scroll slider 1928).
bool onEditionsMixer(int32_t onr, bool rilo4);
using core::editionPictureName;

class PageContext {
  public:
    PageContext(MessageBoxPort& box, PictureLoaderPort& pictures, TooltipFontSeam& tooltip);

    // ---- the start-up steps, in the order the start-up calls them ----
    // Element start states (685, 702 and 694 second look; 741 in Rilo3, else 1524 and 1525 on).
    void elementStarts(bool rilo3);
    // One page description serves every edition; the Rilo4 edition's mixer has 24 strips and
    // scrolls them with slider 1928, the others' 32 strips without it. The strips and the slider
    // an edition lacks leave the mixer page (nothing draws or reaches them there).
    void mixerForEdition(bool rilo4);
    // One page description serves every edition, and its pictures show the default edition's
    // elements. Where another edition's page shows other elements, the picture folder holds
    // that edition's own version of the page's picture (editionPictureName); the page lines
    // then name it, so the page is drawn with exactly the edition's own controls.
    void picturesForEdition(std::string_view edition, const core::Layout& layout);
    // The elements another edition owns (the generated "editions" file in the program folder,
    // one line per element: its number and the names of the editions that have it) leave
    // every page in an edition not named, so nothing draws or reaches them there.
    void elementsForEdition(std::string_view programFolder, std::string_view edition);
    void elementsForEditionText(std::string_view bytes, std::string_view edition);
    // Reads "fonts", "pkonst" and "seiten" from the program folder (a "\"-terminated
    // Windows path); a missing file leaves its table empty.
    void readPageFiles(std::string_view programFolder, const core::Layout& layout);
    // The special edition's two pictures "yaxo22" and "yaxo23".
    void loadSpecialPictures(const core::Layout& layout);
    // Reads the layout class's coordinate file; with the debug log on, then writes the skipped
    // records and one summary line.
    void readCoordinates(std::string_view programFolder, const core::Layout& layout);
    // The arranger's constants and QAbstand from the table.
    const ArrangerLayout& layoutConstants(const core::Layout& layout);
    // Appends a text to an element's help (the edition's version suffix on element 9).
    void appendHelpText(int32_t onr, std::string_view suffix);

    // ---- the readers over a file's bytes ----
    void readFonts(std::string_view bytes, const core::Layout& layout);
    void readPkonst(std::string_view bytes);
    void SzenenEinlesen(std::string_view bytes, const core::Layout& layout);
    void readCoordinateText(std::string_view bytes, const core::Layout& layout);
    // The next meaningful line's name part; a known name becomes the current number.
    std::string ReadLine(kit::TextInput& in, int16_t& nummer);
    // Each element's picture set from its pages.
    void JustageObjekte();
    int16_t LadepublicBild(std::string_view name, const core::Layout& layout);

    // ---- queries ----
    ElementTabelle& elements() { return table_; }
    const ElementTabelle& elements() const { return table_; }
    const ElementEintrag* element(int32_t onr) const { return table_.at(onr); }
    // The element's rectangle on the page, and in the window (plus LayoutX, LayoutY).
    std::optional<PageRect> pageRect(int32_t onr) const;
    std::optional<PageRect> windowRect(int32_t onr, const core::Layout& layout) const;
    // Whether the element is listed under one of the pages of the mask.
    bool onShownPage(int32_t onr, int32_t pageMask) const;
    std::optional<LookPositions> looks(int32_t onr) const;
    // NameZuNummer: the number "pkonst" gives the name.
    std::optional<int16_t> numberOf(std::string_view name) const { return names_.numberOf(name); }
    // NummerZuName: the name "pkonst" gives the number text.
    std::optional<std::string> nameOf(std::string_view numberText) const;
    // The element whose Name equals the name (without regard to case; objects 0..1999, the
    // lowest wins): where the language file's help texts go.
    std::optional<int16_t> elementNamed(std::string_view name) const;
    const NameTables& names() const { return names_; }
    const SchriftTabelle& fonts() const { return fonts_; }
    const FontEntry* font(int fontNumber, int column) const { return fonts_.at(fontNumber, column); }
    const SeitenDaten& pageData() const { return pageData_; }
    // A page data line; "" outside the table.
    std::string pageLine(int pageIndex, int line) const;
    const BildListe& pictures() const { return pictureList_; }
    const ArrangerLayout& arranger() const { return arranger_; }
    int32_t QAbstand() const { return arranger_.QAbstand; }
    // The coordinate file read last ("" before).
    const std::string& coordinateFile() const { return coordinateFile_; }

    // The skipped records and failed look-ups of this run, kept for the debug log.
    const std::vector<std::string>& notes() const { return notes_; }
    // Frees the loaded pictures (at the end of the run, before the engine ends).
    void releasePictures();

  private:
    // ReadLine, also telling whether the name was found in NameZuNummer.
    std::string readLine(kit::TextInput& in, int16_t& nummer, bool& known);
    void note(std::string line);
    void writeSummary();
    // One message box naming the pictures not loaded since the last one because each is
    // reached through a link (none: no box).
    void tellRefusedPictures();

    MessageBoxPort& box_;
    PictureLoaderPort& loader_;
    TooltipFontSeam& tooltip_;

    ElementTabelle table_;
    SeitenDaten pageData_;
    SchriftTabelle fonts_;
    NameTables names_;
    BildListe pictureList_;
    ArrangerLayout arranger_;
    std::string coordinateFile_;
    std::vector<std::string> refusedPictures_;
    std::vector<std::string> notes_;
    long notesDropped_ = 0;
};

}  // namespace yx::ui::pages
