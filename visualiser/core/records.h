// Record files (".yxa"): the visual state stamped with the song's play time, written while
// the user plays the visualiser and replayed when the song plays again.
//
// An entry is keyword and value lines ("Time", ms, "FX", motion, "Style", letter, ...)
// ended by an empty line; a line "end" ends the file for every reader. Files are written
// with LF; readers take CR LF too. Records are user data: a value that does not read is
// skipped with its keyword, lines longer than kMaxRecordLine are cut there, positions clamp
// to 0..4095, and nothing is trusted about the file's size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/files.h"

namespace yx::vis {

inline constexpr size_t kMaxRecordLine = 4096;

// Result codes of cleaning and merging.
inline constexpr int32_t kRecordReplaceFailed = -1;
inline constexpr int32_t kRecordFirstUnreadable = -8;
inline constexpr int32_t kRecordSecondUnreadable = -9;
inline constexpr int32_t kRecordDestinationFailed = -10;

enum class RecordClick { None, Left, Right };

// The state an entry writes.
struct RecordValues {
    int motion = 1;
    int style = 1;
    bool stereoscope = false;
    char colourKey = 'S';
    int32_t fade = 4000;
    double pace = 1.0;
    std::string picture;  // empty: no picture chosen since the previous entry
    RecordClick click = RecordClick::None;
    int32_t clickX = 0, clickY = 0;  // the click's motion centre, 1/4096
};

// The style's record letter (styles 0..7: Z Q W E R A S D); -1 for an unknown letter.
char styleLetter(int style);
int styleOfLetter(char letter);

// The entry's lines, ending with its empty line.
std::string formatRecordEntry(int64_t timeMs, const RecordValues& values);

// What one entry asks for; a value that did not read leaves its field empty.
struct RecordEntry {
    std::optional<int> motion;
    std::optional<int> style;
    std::optional<bool> stereoscope;
    std::optional<char> colourKey;
    std::optional<int32_t> fade;
    std::optional<double> pace;
    std::optional<std::string> picture;  // only a non-empty value
    RecordClick click = RecordClick::None;
    int32_t clickX = 0, clickY = 0;
    bool complete = false;  // ended by its empty line (or between entries), not inside a value
};

// A record's text beyond this is not read: playback stops there, and a record that long is
// not cleaned or merged (rewriting it would cut it).
inline constexpr size_t kMaxRecordBytes = size_t(32) << 20;

// Reads a record line by line. The file is read whole (up to kMaxRecordBytes) when it is
// opened, so reading and rewinding touch no file.
class RecordReader {
  public:
    RecordReader() = default;
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;
    RecordReader(RecordReader&&) = default;
    RecordReader& operator=(RecordReader&&) = default;

    bool open(std::string_view windowsPath);
    void close();
    bool isOpen() const { return open_; }
    // Back to the record's first line.
    void rewind();
    // Reads up to the next "Time" line and gives the time after it; nullopt when "end" or
    // the file's end comes first. An entry whose time does not read is passed over.
    std::optional<int64_t> readNextTime();
    // The entry after the time line just read.
    RecordEntry readEntry();

  private:
    bool readLine(std::string& out);
    std::string text_;
    size_t at_ = 0;
    bool open_ = false, ended_ = false;
};

// Writes entries; every entry reaches the file at once.
class RecordWriter {
  public:
    RecordWriter() = default;
    ~RecordWriter() { close(); }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    bool open(std::string_view windowsPath);  // created or truncated
    void close();
    bool isOpen() const { return file_ != 0; }
    bool write(int64_t timeMs, const RecordValues& values);
    // Entries already formatted (formatRecordEntry).
    bool write(std::string_view entries);

  private:
    sys::FileHandle file_ = 0;
};

// The entries of a whole record in memory: each time with its lines after the time line.
struct IndexedEntry {
    int64_t time = 0;
    std::string body;  // the lines after the time line, each ended by LF
};
std::optional<std::vector<IndexedEntry>> readRecordIndex(std::string_view windowsPath);
std::vector<IndexedEntry> indexRecordText(std::string_view text);

// The entries that survive cleaning: each one whose every later entry has a larger time
// (of equal times the later survives), in file order.
std::vector<IndexedEntry> cleanEntries(std::vector<IndexedEntry> entries);
// Late replaces the span of early that it covers: early before late's first time, late,
// early after late's last time.
std::vector<IndexedEntry> mergeEntries(const std::vector<IndexedEntry>& early, const std::vector<IndexedEntry>& late);

// How a record is written to its file (tests inject failures).
using RecordWrite = std::function<bool(sys::FileHandle, std::string_view bytes)>;
bool plainRecordWrite(sys::FileHandle file, std::string_view bytes);

// Cleans the file in place through an atomic replace: 0; -8 when it cannot be read; -1
// when the replace fails, which leaves the file as it was and no temporary behind.
int32_t cleanRecordFile(std::string_view windowsPath, const RecordWrite& write = plainRecordWrite);
// Writes the merge of two (cleaned) records to destination: 0; -8 or -9 when early or
// late cannot be read; -10 when the destination is one of them or cannot be written.
int32_t mergeRecordFiles(std::string_view early, std::string_view late, std::string_view destination,
                         const RecordWrite& write = plainRecordWrite);

}  // namespace yx::vis
