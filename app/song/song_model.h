// The arrangement in memory: tracks of placements on a bar grid, the song header, the
// drum settings and pads that travel with the song, the sample library columns, and the
// change flags. Everything lives in one SongContext, so several songs (and editions) can
// exist side by side.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/edition.h"
#include "app/song/archives.h"

namespace yx::song {

using core::BuildEdition;
using core::Edition;
using core::EditionKind;

// Where a save goes: every write is checked.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual bool writeOut(const void* p, size_t n) = 0;
};

inline constexpr int32_t kTicksPerBar = 128;
inline constexpr int32_t kMaxTick = 127872;      // start of bar 999
inline constexpr int32_t kMaxPlacements = 2500;
inline constexpr int32_t kTrackSlots = 2501;      // the last one is only ever a sentinel
inline constexpr int32_t kDrumFrom = 7200, kDrumTo = 10199;
inline constexpr int32_t kUserFrom = 10200, kUserTo = 12999;
inline constexpr int32_t kGrooveCount = 3001;   // records for 7200 .. 10200

struct Platzierung {
    int32_t Pos = -1;
    int16_t SampleNr = 0;
    int32_t Links = 0;
    int32_t Rechts = 0;
    int16_t Volume = 0;
    bool Markiert = false;  // selected (the clipboard file stores it as -1 / 0)
    bool operator==(const Platzierung&) const = default;
};

struct Spur {
    int32_t Anzahl = 0;
    std::array<Platzierung, kTrackSlots> Slots{};
};

struct MixKopf {
    int32_t Tempo = 140;
    std::vector<int16_t> Pan, Lautstaerke, Mute, Solo;
    std::string Titel, Autor;
};

struct DrumEinstellungen {
    int16_t FilterLed = 0, CutOff = 0, Resonanz = 0, EchoLed = 0, EchoZeit = 0, Feedback = 0;
    uint8_t DistortionLed = 0, Loop = 0;
    int16_t Distortion = 0, DrumVolume = 9967;
    bool operator==(const DrumEinstellungen&) const = default;
};

struct Pad {
    std::string Name;
    int16_t Sample = 0;
    std::string SampleName;
    int16_t Pitch = 0, Pan = 128, Reverse = 0, Volume = 0;
    std::string RenderPath;   // rendered-wave temp path
    std::string Second;      // the second path string
    int16_t Gerendert = 0;
    int16_t Geaendert = 0;
    int32_t Reserved = 0;
    bool operator==(const Pad&) const = default;
};

struct SampleRange {
    std::string Name;
    int32_t Von = 0, Bis = 0;
};

// When a song context's big tables are made (the library's text and number columns, the
// track table): at once, or by makeTables(). The program makes them once its first frame is
// on the screen (24600 library rows of four texts and 2501 placements a track are megabytes
// first touched); nothing reads a row or a track before the start loads the library.
enum class TablesMade { AtOnce, OnRequest };

// The library columns, indexed by sample number 0 .. SampleTabelleMax, allocated once and
// never moved. The engine thread reads a row's Zustand cell by address, so that column is
// written only through setLibraryState (release) and read through zustand (acquire); it is
// made at once, so its cells' addresses hold from the start.
class Bibliothek {
  public:
    explicit Bibliothek(int32_t max, TablesMade when = TablesMade::AtOnce);
    Bibliothek(const Bibliothek&) = delete;
    Bibliothek& operator=(const Bibliothek&) = delete;

    // Sizes the text and number columns for every row; later calls leave them as they are.
    void makeColumns();
    bool columnsMade() const { return !Datei.empty(); }

    int32_t max() const { return max_; }
    // A row that exists: in range, and its columns made.
    bool valid(int32_t n) const { return n >= 0 && n <= max_ && columnsMade(); }
    int16_t zustand(int32_t n) const;
    void setLibraryState(int32_t n, int16_t v);
    int16_t* libraryStateAddress(int32_t n) { return &zustand_[static_cast<size_t>(n)]; }
    // The first row of from..to whose Zustand is 0; 0 when there is none.
    int32_t firstFreeRow(int32_t from, int32_t to) const;
    // Clears a row as a delete does (Datei, Offset, Groesse stay).
    void deleteRow(int32_t n);

    std::vector<std::string> Datei, Name, Name2, Pfad;
    std::vector<int32_t> Takte, Offset, Groesse, Breite;
    std::vector<int16_t> Gruppe, Herkunft;
    // Counts row writes that change how a sample's tile looks (rename, delete, group change,
    // import); drawing caches keyed by sample number compare it to stay fresh.
    uint64_t rowWrites = 0;

  private:
    int32_t max_;
    std::unique_ptr<int16_t[]> zustand_;
};

// The header values of the library state file. Items 4 to 7 and 12 are only carried.
struct LibraryHeader {
    std::string DatenOrdner, LetzterMix;
    bool SchnellHilfe = false;
    std::string KitStempel1, KitStempel2, AltStempel, Kopfwert7;
    std::string KitArchivPfad1, KitArchivPfad2, KitArchivPfad3, ExtraArchivPfad, Kopfwert12;
    std::string Einstellungen;  // the whole program settings store (store A)
};

// The song's parameter store (whole text plus keyed set), as far as the mix files use it.
class MixParameterStore {
  public:
    virtual ~MixParameterStore() = default;
    virtual std::string wholeText() const = 0;
    virtual void setWholeText(std::string text) = 0;
    virtual void SetMixParameter(std::string_view key, std::string_view value) = 0;
};

// Keyed text store: entries key + "#°_#" + value + "%°_%" (Windows-1252 bytes).
class SimpleMixParameterStore : public MixParameterStore {
  public:
    std::string wholeText() const override { return text_; }
    void setWholeText(std::string text) override { text_ = std::move(text); }
    void SetMixParameter(std::string_view key, std::string_view value) override;
    std::string get(std::string_view key) const;

  private:
    std::string text_;
};

// A user message: the text slots it is built from, the composed prompt, title slot, icon.
struct Message {
    std::vector<int> slots;
    std::string text;
    int titleSlot = 0;
    int icon = 0;
};

// A save's sink on an open file (a sys file handle): the file itself.
std::unique_ptr<ByteSink> fileSinkOn(int32_t handle);

// Everything the song side asks of its surroundings. The program's composition fills every
// member but the save sink (which starts as the file itself) and checks them with requireAll
// once it has; the song side then calls them without asking whether they are there.
struct SongServices {
    std::function<std::string(int slot)> textSlot;                    // language texts
    std::function<void(const Message&)> messageBox;                      // message box
    std::function<int32_t(const std::string& path)> waveLength;        // length as 44.1 kHz 16-bit stereo bytes
    // The same length read from a file already open (a sys file handle) of the given size;
    // lets an import look at its file once.
    std::function<int32_t(int32_t handle, int64_t size)> openWaveLength;
    std::function<std::optional<uint64_t>(const std::string& path)> freeBytes;  // 64-bit free space
    std::function<void()> mixDelete;                                // "new mix" without question
    std::function<void(bool on)> hourglass;                             // busy cursor
    std::string creatorText;                                        // creator text written into mixes
    std::function<std::unique_ptr<ByteSink>(int32_t handle)> fileSink = fileSinkOn;  // save sink
};

// Throws kit::UnboundHook "SongServices.<member> is not connected" for the first empty member.
void requireAll(const SongServices& services);

class SongContext {
  public:
    explicit SongContext(const Edition& ed, std::shared_ptr<MixParameterStore> store = nullptr,
                         TablesMade tables = TablesMade::AtOnce);
    // Makes the track table and the library columns once; later calls leave them as they are.
    void makeTables();

    const Edition& ed() const { return ed_; }
    // The special edition's style: the base tempo and the bar constants follow it
    // (core::SetSpeed); other editions keep theirs.
    void setStyle(int16_t style);

    // Track operations.
    int32_t PlatzierungEinfuegen(int32_t t, int32_t tick, int32_t sample);
    int16_t PlatzierungLoeschen(int32_t t, int32_t n);
    int32_t PlatzierungAn(int32_t t, int32_t tick) const;
    int32_t PlatzierungGenau(int32_t t, int32_t tick) const;
    int32_t ErstePlatzierungNach(int32_t t, int32_t tick) const;
    int32_t PlatzierungAbZeit(int32_t t, int32_t tick) const;
    void PlatzMachen(int32_t t, int32_t n);
    void LueckeSchliessen(int32_t t, int32_t n);
    void SpurenLeeren();
    void AlleSpurenNeu();
    int32_t MixLaengeSekunden() const;
    void MixEndeBerechnen();
    void SampleBereicheSetzen();
    void TempPfadSetzen(std::string_view path);

    // A sample's length in ticks: its bars times 128 (0 for an empty row).
    int32_t lengthTicks(int32_t sample) const;
    bool trackValid(int32_t t) const { return t >= 0 && t <= ed_.SpurenMax && static_cast<size_t>(t) < Spuren.size(); }
    // Which kit entry (10..16) holds a sample number; -1 for none.
    int kitFrom(int32_t sample) const;

    Edition ed_;
    std::vector<Spur> Spuren;
    std::vector<int16_t> SpurNeu;
    std::vector<int32_t> NextEvent;   // the sequencer's next-event tick per track
    bool MixGeaendert = false;
    bool DrumSpurGeaendert = false;
    int16_t DrumWarnung = 0;
    int32_t MixEnde = 0;
    MixKopf Header;
    DrumEinstellungen Drums;
    std::array<Pad, 18> PadTabelle{};
    std::array<SampleRange, 21> SampleBereiche{};
    std::vector<std::array<int16_t, 16>> GrooveZellen;
    std::string TempOrdner;
    std::string currentMixFile;  // the current mix file, with its folder and extension (empty: none)
    Bibliothek library;
    bool BibliothekGeaendert = false;
    LibraryHeader LibHeader;
    ArchiveTable Archive;
    std::string WindowsOrdner = "c:\\WINDOWS\\";   // holds the state file
    std::string YaxoOrdner = "c:\\Yaxo\\";         // holds "zul\" with the archives and the shipped index
    int32_t TaktBreite = 128;              // pixels per bar, from the layout
    std::string MixWavesOrdner = "c:\\MIXWAVES\\";
    std::string LetzterImportOrdner;
    std::shared_ptr<MixParameterStore> Store;
    SongServices svc;
};

// The first empty entry of the drum and groove range, or 0 when every entry is taken.
int32_t freeGrooveEntry(const SongContext& ctx);

// Sends a message through the context's sink (text slots composed with extra pieces).
void sendMessage(SongContext& ctx, const Message& m);

}  // namespace yx::song
