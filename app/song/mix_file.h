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

inline constexpr uint32_t kEndMarker = 0x018A7AA9;
inline constexpr uint16_t kMixTextLimit = 16540;   // a mix string this long or longer reads as empty

// Bytes to read from, with random access: a file or a memory block.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t byteSize() const = 0;
    // Reads up to n bytes at offset; returns the count read (short only at the end).
    virtual size_t readFrom(uint64_t offset, void* buf, size_t n) = 0;
};

class StoreSource : public ByteSource {
  public:
    explicit StoreSource(std::vector<uint8_t> data) : data_(std::move(data)) {}
    StoreSource(const uint8_t* p, size_t n) : data_(p, p + n) {}
    uint64_t byteSize() const override { return data_.size(); }
    size_t readFrom(uint64_t offset, void* buf, size_t n) override;

  private:
    std::vector<uint8_t> data_;
};

class FileSource : public ByteSource {
  public:
    // Opens a Windows path for shared reading; isOpen() tells whether that worked.
    explicit FileSource(std::string_view path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    bool isOpen() const { return h_ != 0; }
    uint64_t byteSize() const override { return size_; }
    size_t readFrom(uint64_t offset, void* buf, size_t n) override;

  private:
    sys::FileHandle h_ = 0;
    uint64_t size_ = 0;
    // Read-ahead window: the readers take a file field by field.
    std::vector<uint8_t> window_;
    uint64_t windowFrom_ = 0;
};

class StoreSink : public ByteSink {
  public:
    bool writeOut(const void* p, size_t n) override;
    std::vector<uint8_t> dataBytes;
};

class FileSink : public ByteSink {
  public:
    explicit FileSink(sys::FileHandle h) : h_(h) {}
    bool writeOut(const void* p, size_t n) override;

  private:
    sys::FileHandle h_;
};

// How a read ended, beside the -1/0 result.
enum class ReadStatus { Complete, Partial, Refused, Missing };

struct ReadResult {
    bool reachedEnd = false;  // read to its end marker
    ReadStatus status = ReadStatus::Missing;
};

// The writer. Writes into the sink; the embedded samples are read from their files.
// False when a string is too long for the format, a sample file fails to read mid-copy,
// or the sink refuses a write.
bool writeMixTo(SongContext& ctx, ByteSink& sinkRef, int16_t mitSamples);
// Saves to path through an exclusively created sibling that is renamed over the target,
// so a failed save leaves the old file byte-identical. True when written.
bool MixDateiSchreiben(SongContext& ctx, std::string_view path, int16_t mitSamples);


ReadResult MixDateiLesen(SongContext& ctx, std::string_view path, std::string_view ordner);
ReadResult MixDateiLesen(SongContext& ctx, ByteSource& quelle, std::string_view ordner);
ReadResult AlteMixDateiLesen(SongContext& ctx, std::string_view path, std::string_view ordner);
ReadResult AlteMixDateiLesen(SongContext& ctx, ByteSource& quelle, std::string_view ordner);

// Sequential reading over a source: a failed read sets broken() and yields zeros.
class MixReader {
  public:
    explicit MixReader(ByteSource& q, uint64_t pos = 0) : q_(q), pos_(pos) {}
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
    bool broken() const { return broken_; }
    void setBroken() { broken_ = true; }
    ByteSource& quelle() { return q_; }

  private:
    ByteSource& q_;
    uint64_t pos_;
    bool broken_ = false;
};

std::string MixTextLesen(MixReader& r);
// Appends the mix string form of text; false when it is too long to read back.
bool MixTextSchreiben(std::vector<uint8_t>& out, std::string_view text);
// First-generation string: mixForm for the second identifier 2568.
std::string nex(MixReader& r, bool mixForm);
// The title of a first-generation file (identifiers 2567 to 2570).
std::string firstGenerationTitle(ByteSource& q);

// Extracts the embedded samples at the 1-based position into ordner. Fills the name map
// (stored path, case-insensitive -> file name inside ordner). False when the list is damaged.
struct EmbeddingMap {
    std::vector<std::pair<std::string, std::string>> entryList;
    const std::string* locate(std::string_view savedPath) const;
};
bool MixSamplesAuspacken(SongContext& ctx, ByteSource& q, uint64_t position, std::string_view ordner,
                         EmbeddingMap& nameMap);

// Info readers of the open dialog.
std::string MixTitelLesen(std::string_view path);
std::string MixAutorLesen(std::string_view path);
std::string MixFormatName(std::string_view path);
std::string MixTitelLesen(ByteSource& q);
std::string MixAutorLesen(ByteSource& q);
std::string MixFormatName(ByteSource& q);
std::string mixFormatNameOfId(uint16_t id);
// Whether this edition's readers open the mix (its own format, an earlier one it reads, a
// Rilo3 mix in the Rilo4 edition); the open dialog lists every mix, and marks the others.
bool MixFormatReadable(const Edition& ed, std::string_view path);
bool MixFormatReadable(const Edition& ed, ByteSource& q);

// File services.
int32_t DateiLaenge(std::string_view path);
int32_t FreierPlatz(const SongContext& ctx, std::string_view path);
std::string OhneEndung(std::string_view path);
std::string Endung(std::string_view path);
template <class List> void SammlungLeeren(List& list) { list.clear(); }

// True only for an existing regular file (never a device, FIFO or folder).
bool isRegularFile(std::string_view path);

// The library-row core of a sample import: reuse by path, then by names, then a free row
// of the user range. Returns the row, 0 when nothing was imported (tooShort tells that the
// file was too short to be a sample, rangeFull that no row of the user range was free; the
// caller reports both). Every sample gets at least one bar.
int16_t SampleImportieren(SongContext& ctx, std::string pfad, std::string name, std::string name2,
                          int16_t herkunft, int16_t gruppe, bool* tooShort = nullptr, bool* rangeFull = nullptr);

}  // namespace yx::song
