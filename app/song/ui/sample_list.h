// The sample list of the sound-group page: the built order of each group's entries, the
// sort modes, the tile layout and drawing of up to five rows, scrolling, clicks on tiles,
// the context menu, rename and delete, and the rubber-band selection of tiles.
//
// Everything runs on the user-interface thread. The list reads and writes the library
// columns of a SongContext; all drawing and every question goes through the ports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/element_ids.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list_ports.h"

namespace yx::song::ui {

inline constexpr int kSlots = 18;
inline constexpr int kMaxTiles = 700;
inline constexpr int kShownRows = 5;

// Layout constants from the element table.
struct ListGeometry {
    int32_t areaX = 0, areaY = 0, areaWidth = 0;  // element 2
    int32_t gap = 0;                              // element 3: ZielY
    int32_t tileHeight = 0;                       // element 3: Hoehe (ZeilenHoehe)
    int32_t layoutX = 0, layoutY = 0;             // page offset in the window
};

// The three texture sets the start-up loads (groups 1..12, 13 and up, the drum range).
struct TextureSets {
    int32_t groups = 1, extended = 2, drums = 3;
};

// What the list draws on, asks and starts: all of it exists before the list is made.
struct SampleListPorts {
    ListWindow& window;
    TileDrawing& tiles;
    ListSliders& sliders;
    ListDialogs& dialogs;
    ListMenus& menus;
    ListSession& session;
};

// The slot (1..18) of a group page n (0..17), and the group of a slot.
int slotOfPage(int page);
int16_t groupOfSlot(int slot);

// A row is a saved take when its path names a file directly inside one of the work folders
// under the install root (letter case ignored, ".." refused).
bool isTakePath(std::string_view pfad, std::string_view installWurzel);

// The key prefix of the Hyper tool's sounds for the edition.
std::string HyperPraefix(const Edition& ed);

class SampleList {
  public:
    SampleList(SongContext& ctx, SampleListPorts ports);

    void setGeometry(const ListGeometry& g) { geo_ = g; }
    const ListGeometry& geometry() const { return geo_; }
    void setTextureSets(const TextureSets& s) { sets_ = s; }
    void setInstallRoot(std::string root) { installWurzel_ = std::move(root); }
    // The element table changed the bar width: widths of every row follow.
    void setBarWidth(int32_t barWidth);
    SongContext& songContext() { return ctx_; }

    // Order and sort.
    void SampleListeAufbauen(int16_t n = 0);
    void sorting(int16_t modus);
    void AlleListenSortieren(int16_t art);
    void ListeSortieren(int16_t art);
    void GrooveListeAktualisieren();

    // Layout and drawing.
    void SButt(int n);
    void SampleListeZeichnen(int n);
    void SampleToHdc(int32_t snum, int sel);
    void SampleEintragZeichnen(int32_t sample, int32_t x, int32_t y, bool markiert, int32_t drawnWidth);
    bool SampleEintragTreffer(int32_t x, int32_t y, int32_t ex, int32_t ey, int32_t sample) const;

    // Scrolling.
    void ListeNachOben();
    void ListeHoch();
    void ListeRunter();
    void SetVScroll();
    void ScrollRepeatUp();    // auto-repeat kind 3
    void ScrollRepeatDown();  // auto-repeat kind 4
    void sliderMoved(int32_t value);
    // The timer's step: brings ErsteZeile to ZielZeile.
    void timerTick();

    // Selection, clicks and the menu.
    void SampleAuswahlLeeren();
    int16_t SampleKlick(int Button, int Shift, int32_t x, int32_t y);
    void SampleKontextMenue(int32_t x, int32_t y);
    void menuItem(std::string_view name);
    void SelSa(int shift, int32_t sx, int32_t sy, int32_t sb, int32_t sh);

    // Rename and delete.
    void msgname();
    void msgok(std::string_view text1, std::string_view text2);
    void imloe();

    // State other parts read and set.
    std::vector<int16_t> SampleListeRoh;  // positions 1..SampleTabelleMax
    std::vector<int16_t> SampleListe;
    std::array<int32_t, kSlots + 1> SlotEnde{};
    std::array<int16_t, kSlots + 1> SlotZaehler{};
    int16_t SortierModus = 1;

    std::array<int16_t, kMaxTiles> KachelSample{};
    std::array<int16_t, kMaxTiles> KachelX{};
    std::array<int16_t, kMaxTiles> KachelY{};
    std::array<int16_t, kMaxTiles> KachelAuswahl{};
    std::array<int32_t, kMaxTiles> tileWidth{};  // drawn width of each tile
    int32_t KachelAnzahl = 0;
    bool AuswahlVorhanden = false;
    int16_t AuswahlZeile = 0;

    int32_t ErsteZeile = 0;
    int32_t ZielZeile = 0;
    int16_t ZeilenAnzahl = 1;
    bool WeitereZeilen = false;
    int currentPage = 0;

    int32_t VorhoerSample = 0;
    bool VorhoerAnfrage = false;
    int32_t ListeGedruecktSample = 0;
    bool highlightCurrent = false;  // the current sample is shown in the selected look

    int32_t RahmenX = 0, RahmenY = 0, RahmenBreite = 0, RahmenHoehe = 0;
    bool ZiehMehrfach = false;

  private:
    void sortSlot(int slot, int16_t art);
    bool shownOnPage(int32_t sample, int page, bool logDamage);
    bool deletable(int32_t sample) const;
    bool isTake(int32_t sample) const;
    bool pathInUseElsewhere(int32_t sample) const;
    int32_t removePlacements(int32_t sample);
    void clearRow(int32_t sample);
    int32_t drawnWidth(int32_t sample) const;

    SongContext& ctx_;
    SampleListPorts ports_;
    ListGeometry geo_;
    TextureSets sets_;
    std::string installWurzel_ = "c:\\";
    // The tile in the context: sample, look and the library's write count when drawn.
    int32_t cachedSample_ = -1;
    int cachedSel_ = 0;
    uint64_t cachedWrites_ = 0;
    std::vector<bool> damageLogged_;

  public:
    // The rows of the page last laid out: which entries are shown, the row of each and each
    // row's indent. Kept while everything it was worked out from is unchanged (see the key),
    // so a redraw costs the drawn rows only.
    struct RowLayout {
        struct Key {
            int page = -1, slot = 0;
            int16_t sortMode = 0;
            int32_t areaX = 0, areaWidth = 0, gap = 0;
            int32_t barWidth = 0, maxSampleBars = 0;
            core::EditionKind art{};
            int16_t styleNumber = 0;
            uint64_t rowWrites = 0, orderWrites = 0;
            bool operator==(const Key&) const = default;
        };
        Key key;
        bool valid = false;
        std::vector<int32_t> shown;       // samples in visiting order
        std::vector<int32_t> rowOf;       // row of each shown entry
        std::vector<int32_t> firstEntry;  // index into shown of each row's first entry
        std::vector<int32_t> indent;      // each row's indent from the area's left
    };
    // Drops the kept rows: for callers that write the library columns or the order without
    // going through the list or the library's row writes.
    void layoutChanged() { layout_.valid = false; }

  private:
    const RowLayout& rowLayout(int page, int slot);

    RowLayout layout_;
    uint64_t orderWrites_ = 0;  // counts changes of the built and displayed order
};

}  // namespace yx::song::ui
