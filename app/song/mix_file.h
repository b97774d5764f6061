// Mix files: the saved song with its header, mixer values, parameter store, pads, drum
// settings, tracks and optionally embedded user samples. One writer, a reader for the
// current generation, one for the previous, the first-generation title reader, and the
// small info readers of the open dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/song/song_model.h"
#include "platform/sys/files.h"

namespace yx::song {

inline constexpr uint32_t kEndeMarke = 0x018A7AA9;
inline constexpr uint16_t kMixTextGrenze = 16540;   // a mix string this long or longer reads as empty

// Bytes to read from, with random access: a file or a memory block.
class ByteQuelle {
  public:
    virtual ~ByteQuelle() = default;
    virtual uint64_t byteSize() const = 0;
    // Reads up to n bytes at offset; returns the count read (short only at the end).
    virtual size_t lesenAb(uint64_t offset, void* buf, size_t n) = 0;
};

class SpeicherQuelle : public ByteQuelle {
  public:
    explicit SpeicherQuelle(std::vector<uint8_t> data) : data_(std::move(data)) {}
    SpeicherQuelle(const uint8_t* p, size_t n) : data_(p, p + n) {}
    uint64_t byteSize() const override { return data_.size(); }
    size_t lesenAb(uint64_t offset, void* buf, size_t n) override;

  private:
    std::vector<uint8_t> data_;
};

class DateiQuelle : public ByteQuelle {
  public:
    // Opens a Windows path for shared reading; offen() tells whether that worked.
    explicit DateiQuelle(std::string_view path);
    ~DateiQuelle() override;
    DateiQuelle(const DateiQuelle&) = delete;
    DateiQuelle& operator=(const DateiQuelle&) = delete;
    bool offen() const { return h_ != 0; }
    uint64_t byteSize() const override { return groesse_; }
    size_t lesenAb(uint64_t offset, void* buf, size_t n) override;

  private:
    sys::FileHandle h_ = 0;
    uint64_t groesse_ = 0;
    // Read-ahead window: the readers take a file field by field.
    std::vector<uint8_t> fenster_;
    uint64_t fensterAb_ = 0;
};

// Where a save goes: every write is checked.
class ByteSenke {
  public:
    virtual ~ByteSenke() = default;
    virtual bool schreiben(const void* p, size_t n) = 0;
};

class SpeicherSenke : public ByteSenke {
  public:
    bool schreiben(const void* p, size_t n) override;
    std::vector<uint8_t> dataBytes;
};

class DateiSenke : public ByteSenke {
  public:
    explicit DateiSenke(sys::FileHandle h) : h_(h) {}
    bool schreiben(const void* p, size_t n) override;

  private:
    sys::FileHandle h_;
};

// How a read ended, beside the -1/0 result.
enum class LeseStatus { Vollstaendig, Teilweise, Abgelehnt, Fehlt };

struct LeseErgebnis {
    int16_t ergebnis = 0;  // -1 read to its end marker, 0 otherwise
    LeseStatus status = LeseStatus::Fehlt;
};

// The writer. Writes into the sink; the embedded samples are read from their files.
// False when a string is too long for the format, a sample file fails to read mid-copy,
// or the sink refuses a write.
bool mixSchreibenNach(SongContext& ctx, ByteSenke& senke, int16_t mitSamples);
// Saves to path through an exclusively created sibling that is renamed over the target,
// so a failed save leaves the old file byte-identical. -1 written, 0 failed.
int16_t MixDateiSchreiben(SongContext& ctx, std::string_view path, int16_t mitSamples);


LeseErgebnis MixDateiLesen(SongContext& ctx, std::string_view path, std::string_view ordner);
LeseErgebnis MixDateiLesen(SongContext& ctx, ByteQuelle& quelle, std::string_view ordner);
LeseErgebnis AlteMixDateiLesen(SongContext& ctx, std::string_view path, std::string_view ordner);
LeseErgebnis AlteMixDateiLesen(SongContext& ctx, ByteQuelle& quelle, std::string_view ordner);

// Sequential reading over a source: a failed read sets kaputt() and yields zeros.
class MixLeser {
  public:
    explicit MixLeser(ByteQuelle& q, uint64_t pos = 0) : q_(q), pos_(pos) {}
    bool bytes(void* p, size_t n);
    uint8_t u8();
    int16_t i16();
    uint16_t u16();
    int32_t i32();
    uint32_t u32();
    std::string text(size_t n);
    uint64_t pos() const { return pos_; }
    void setPos(uint64_t p) { pos_ = p; }
    uint64_t rest() const { return pos_ >= q_.byteSize() ? 0 : q_.byteSize() - pos_; }
    bool kaputt() const { return kaputt_; }
    void setKaputt() { kaputt_ = true; }
    ByteQuelle& quelle() { return q_; }

  private:
    ByteQuelle& q_;
    uint64_t pos_;
    bool kaputt_ = false;
};

std::string MixTextLesen(MixLeser& r);
// Appends the mix string form of text; false when it is too long to read back.
bool MixTextSchreiben(std::vector<uint8_t>& out, std::string_view text);
// First-generation string: mixForm for the second identifier 2568.
std::string nex(MixLeser& r, bool mixForm);
// The title of a first-generation file (identifiers 2567 to 2570).
std::string ersteGenerationTitel(ByteQuelle& q);

// Extracts the embedded samples at the 1-based position into ordner. Fills the name map
// (stored path, case-insensitive -> file name inside ordner). False when the list is damaged.
struct EinbettungsKarte {
    std::vector<std::pair<std::string, std::string>> eintraege;
    const std::string* finden(std::string_view gespeicherterPfad) const;
};
bool MixSamplesAuspacken(SongContext& ctx, ByteQuelle& q, uint64_t position, std::string_view ordner,
                         EinbettungsKarte& karte);

// Info readers of the open dialog.
std::string MixTitelLesen(std::string_view path);
std::string MixAutorLesen(std::string_view path);
std::string MixFormatName(std::string_view path);
std::string MixTitelLesen(ByteQuelle& q);
std::string MixAutorLesen(ByteQuelle& q);
std::string MixFormatName(ByteQuelle& q);
std::string mixFormatNameVonId(uint16_t id);

// File services.
int32_t DateiLaenge(std::string_view path);
int32_t FreierPlatz(const SongContext& ctx, std::string_view path);
std::string OhneEndung(std::string_view path);
std::string Endung(std::string_view path);
template <class List> void SammlungLeeren(List& list) { list.clear(); }

// True only for an existing regular file (never a device, FIFO or folder).
bool istRegulaereDatei(std::string_view path);

// The library-row core of a sample import: reuse by path, then by names, then a free row
// of the user range. Returns the row, 0 when nothing was imported (zuKurz tells that the
// file was too short to be a sample, which the caller reports).
int16_t SampleImportieren(SongContext& ctx, std::string pfad, std::string name, std::string name2,
                          int16_t herkunft, int16_t gruppe, bool* zuKurz = nullptr);

}  // namespace yx::song
