/*
 * Reads, writes and rewrites record files. Each entry is a "Time" line, a millisecond time, then
 * keyword and value lines closed by a blank line; a line "end" stops reading. formatRecordEntry
 * builds entry text that RecordWriter appends. RecordReader holds a whole file, capped at
 * kMaxRecordBytes, in memory and walks it line by line: readNextTime finds an entry's time, then
 * readEntry takes its keyword pairs. indexRecordText splits whole text into timed entries with raw
 * bodies. cleanEntries and mergeEntries reorder those entries, and entriesText rebuilds them for
 * writing through sys::atomicReplace.
 */
#include "visualiser/core/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/sys/paths.h"

namespace yx::vis {

namespace {

// Indexed by style number 0..7; styleLetter and styleOfLetter convert through this table in both
// directions.
constexpr char kStyleLetters[] = "ZQWERASD";
constexpr size_t kReadBlock = 16384;

std::string_view withoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// A decimal integer, blanks around it allowed; nullopt when the line holds anything else.
std::optional<int64_t> readInteger(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // std::from_chars accepts a leading '-' but not '+', so a '+' is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole trimmed text must be the number: empty text, trailing characters or a value
    // outside int64 give nullopt.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<double> readNumber(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Infinities and NaN are refused, so later scaling and clamping work on finite values.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Positions are 1/4096 of the frame side, so they are held to 0..4095.
int32_t clampPosition(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, 4095)); }

// Applies one keyword and its value to the entry; unreadable values are skipped.
void takeValue(RecordEntry& e, std::string_view key, std::string_view value) {
    if (key == "FX") {
        // "Y" stands for motion 10; numbers count only within 0..10, and anything else leaves the
        // entry's motion unchanged.
        const auto v = value == "Y" ? std::optional<int64_t>(10) : readInteger(value);
        if (v && *v >= 0 && *v <= 10) e.motion = int(*v);
    } else if (key == "Style") {
        const int s = value.size() == 1 ? styleOfLetter(value[0]) : -1;
        if (s >= 0) e.style = s;
    } else if (key == "Colour") {
        // Only the first character is the colour key; the rest of the line is ignored.
        if (!value.empty()) e.colourKey = value[0];
    } else if (key == "Fade") {
        const auto v = readInteger(value);
        if (v && *v >= 0 && *v <= 1'000'000) e.fade = int32_t(*v);
    } else if (key == "Pace") {
        // Record pace is the host value; it is divided by 1000 into internal units and held to
        // -8..8: "2500" becomes 2.5, "9000" becomes 8.
        if (const auto v = readNumber(value)) e.pace = std::clamp(*v / 1000.0, -8.0, 8.0);
    } else if (key == "Stereoscope") {
        // Any value other than exactly "On" turns the stereoscope off.
        e.stereoscope = value == "On";
    } else if (key == "Picture") {
        if (!value.empty()) e.picture = std::string(value);
    } else if (key == "Leftmouse" || key == "Rightmouse") {
        // The value is "x y" split at the first blank; extra blanks before y are trimmed by
        // readInteger, so "100  200" still reads.
        const size_t blank = value.find(' ');
        if (blank == std::string_view::npos) return;
        const auto x = readInteger(value.substr(0, blank));
        const auto y = readInteger(value.substr(blank + 1));
        if (!x || !y) return;
        // The click kind and position change only when both coordinates read.
        e.click = key == "Leftmouse" ? RecordClick::Left : RecordClick::Right;
        e.clickX = clampPosition(*x);
        e.clickY = clampPosition(*y);
    }
}

// Splits text into lines (LF or CR LF), each cut at kMaxRecordLine.
template <class Fn>
void forEachLine(std::string_view text, Fn fn) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A final line without a newline is still delivered; text ending in '\n' gives no trailing
        // empty line, because the loop stops at the end.
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = withoutCr(text.substr(at, end - at));
        if (line.size() > kMaxRecordLine) line = line.substr(0, kMaxRecordLine);
        // The callback returning false stops the walk, which is how "end" ends indexing.
        if (!fn(line)) return;
        at = end + 1;
    }
}

// The record's bytes, read in blocks up to one byte past kMaxRecordBytes whatever size the
// file claims (so a longer one shows as longer); nullopt when it cannot be opened.
std::optional<std::string> readRecordText(std::string_view windowsPath) {
    const sys::FileHandle f =
        sys::fileOpen(windowsPath, sys::kRead, sys::kShareReadWrite | sys::kShareDelete, sys::Disposition::OpenExisting);
    if (!f) return std::nullopt;
    std::string text;
    for (;;) {
        const size_t have = text.size();
        if (have > kMaxRecordBytes) break;
        // The total never exceeds kMaxRecordBytes + 1, so callers can tell an over-long file by
        // its size alone.
        const size_t want = std::min(kReadBlock, kMaxRecordBytes + 1 - have);
        text.resize(have + want);
        const int64_t n = sys::fileRead(f, text.data() + have, want);
        text.resize(have + size_t(std::max<int64_t>(n, 0)));
        if (n < int64_t(want)) break;
    }
    sys::fileClose(f);
    return text;
}

std::string entryText(const IndexedEntry& e) {
    // The time is written back as a plain integer, so "+05" becomes "5" and blank lines between
    // "Time" and the number are dropped; the body already holds its own line ends and closing
    // blank line.
    std::string out = "Time\n" + std::to_string(e.time) + "\n";
    out += e.body;
    return out;
}

std::string entriesText(const std::vector<IndexedEntry>& entries) {
    size_t n = 0;
    // The reserve estimates each entry's body plus 32 bytes for its "Time" header.
    for (const IndexedEntry& e : entries) n += e.body.size() + 32;
    std::string out;
    out.reserve(n);
    for (const IndexedEntry& e : entries) out += entryText(e);
    return out;
}

bool samePath(std::string_view a, std::string_view b) {
    const auto na = sys::toNative(a), nb = sys::toNative(b);
    if (!na || !nb) return false;
    std::error_code ec;
    // equivalent needs both paths to exist; otherwise the weakly canonical forms are compared, and
    // any conversion failure counts as different.
    if (std::filesystem::equivalent(*na, *nb, ec)) return true;
    return std::filesystem::weakly_canonical(*na, ec) == std::filesystem::weakly_canonical(*nb, ec) && !ec;
}

}  // namespace

// Styles outside 0..7 are written as 'Q', the letter of style 1.
char styleLetter(int style) { return style >= 0 && style < 8 ? kStyleLetters[style] : 'Q'; }

int styleOfLetter(char letter) {
    for (int i = 0; i < 8; ++i)
        if (kStyleLetters[i] == letter) return i;
    return -1;
}

std::string formatRecordEntry(int64_t timeMs, const RecordValues& v) {
    char pace[32];
    // The internal pace goes back to host units with six significant digits: 2.5 becomes "2500".
    std::snprintf(pace, sizeof pace, "%.6g", v.pace * 1000.0);
    std::string out;
    out.reserve(128 + v.picture.size());
    out += "Time\n" + std::to_string(timeMs) + "\n";
    out += "FX\n" + std::to_string(v.motion) + "\n";
    out += "Style\n";
    out += styleLetter(v.style);
    out += "\nStereoscope\n";
    out += v.stereoscope ? "On\n" : "Off\n";
    out += "Colour\n";
    out += v.colourKey;
    out += "\nFade\n" + std::to_string(v.fade) + "\n";
    out += "Pace\n";
    out += pace;
    // The picture line is always written; an empty value reads back as no change.
    out += "\nPicture\n" + v.picture + "\n";
    if (v.click != RecordClick::None) {
        out += v.click == RecordClick::Left ? "Leftmouse\n" : "Rightmouse\n";
        // Click positions are clamped on writing as they are on reading, so the entry always reads
        // back.
        out += std::to_string(clampPosition(v.clickX)) + " " + std::to_string(clampPosition(v.clickY)) + "\n";
    }
    // The blank line closes the entry for readEntry and indexRecordText.
    out += "\n";
    return out;
}

// ---- reader ----

bool RecordReader::open(std::string_view windowsPath) {
    // Any previous text is released first, so a failed open leaves the reader closed.
    close();
    std::optional<std::string> text = readRecordText(windowsPath);
    if (!text) return false;
    // An over-long record is cut to kMaxRecordBytes here, while readRecordIndex refuses one.
    if (text->size() > kMaxRecordBytes) text->resize(kMaxRecordBytes);
    text_ = std::move(*text);
    open_ = true;
    return true;
}

void RecordReader::close() {
    text_.clear();
    // shrink_to_fit releases the held text's memory, not just its contents.
    text_.shrink_to_fit();
    at_ = 0;
    open_ = ended_ = false;
}

// Rewinding keeps the text, so replay can restart without reading the file again.
void RecordReader::rewind() {
    at_ = 0;
    ended_ = false;
}

bool RecordReader::readLine(std::string& out) {
    out.clear();
    if (!open_ || ended_) return false;
    if (at_ >= text_.size()) {
        ended_ = true;
        return false;
    }
    const size_t stop = text_.find('\n', at_);
    const size_t end = stop == std::string::npos ? text_.size() : stop;
    // One character more than the line limit is copied, so a line of exactly kMaxRecordLine
    // characters followed by '\r' still loses only the '\r'.
    out.assign(text_, at_, std::min(end - at_, kMaxRecordLine + 1));
    // The position moves past the newline, or to the end when there is none.
    at_ = stop == std::string::npos ? text_.size() : stop + 1;
    if (!out.empty() && out.back() == '\r') out.pop_back();
    if (out.size() > kMaxRecordLine) out.resize(kMaxRecordLine);
    return true;
}

std::optional<int64_t> RecordReader::readNextTime() {
    std::string line;
    for (;;) {
        // Lines before the next "Time" are skipped; an "end" among them ends the record for good.
        while (readLine(line) && line != "Time") {
            if (line == "end") {
                ended_ = true;
                return std::nullopt;
            }
        }
        if (line != "Time") return std::nullopt;
        // Blank lines between "Time" and its number are passed over.
        while (readLine(line) && line.empty()) {
        }
        if (ended_ && line.empty()) return std::nullopt;
        if (line == "end") {
            ended_ = true;
            return std::nullopt;
        }
        // An unreadable time loops back to look for the next "Time".
        if (const auto t = readInteger(line)) return *t;
        // An unreadable time: this entry is passed over.
    }
}

// Reads keyword and value pairs up to a blank line; complete is false only when a keyword has no
// value line after it.
RecordEntry RecordReader::readEntry() {
    RecordEntry e;
    std::string key, value;
    for (;;) {
        if (!readLine(key)) {
            e.complete = true;  // the stream ended between entries
            return e;
        }
        if (key.empty()) {
            e.complete = true;
            return e;
        }
        if (!readLine(value)) return e;  // the file ends after a keyword
        // Unknown keywords and unreadable values leave the entry unchanged.
        takeValue(e, key, value);
    }
}

// ---- writer ----

bool RecordWriter::open(std::string_view windowsPath) {
    close();
    // CreateAlways starts an empty file, replacing any existing record.
    file_ = sys::fileOpen(windowsPath, sys::kWrite, sys::kShareRead | sys::kShareDelete, sys::Disposition::CreateAlways);
    return file_ != 0;
}

void RecordWriter::close() {
    if (file_) sys::fileClose(file_);
    file_ = 0;
}

bool RecordWriter::write(int64_t timeMs, const RecordValues& values) { return write(formatRecordEntry(timeMs, values)); }

bool RecordWriter::write(std::string_view entries) {
    if (!file_) return false;
    // The write counts only when every byte was written.
    return sys::fileWrite(file_, entries.data(), entries.size()) == int64_t(entries.size());
}

// ---- whole records ----

std::vector<IndexedEntry> indexRecordText(std::string_view text) {
    std::vector<IndexedEntry> entries;
    enum { Seeking, TimeLine, Body } at = Seeking;
    forEachLine(text, [&](std::string_view line) {
        if (line == "end") return false;
        // A "Time" line in any state starts a new entry, even inside a body.
        if (line == "Time") {
            at = TimeLine;
            return true;
        }
        if (at == TimeLine) {
            if (line.empty()) return true;
            if (const auto t = readInteger(line)) {
                entries.push_back({*t, {}});
                at = Body;
            } else {
                at = Seeking;  // an unreadable time passes its entry over
            }
            return true;
        }
        // Lines before the first readable time are dropped; body lines, including blank
        // separators, are kept as they stand.
        if (at == Body) {
            std::string& body = entries.back().body;
            body.append(line);
            body.push_back('\n');
        }
        return true;
    });
    return entries;
}

std::optional<std::vector<IndexedEntry>> readRecordIndex(std::string_view windowsPath) {
    const std::optional<std::string> text = readRecordText(windowsPath);
    // Unlike RecordReader::open, an over-long file is refused rather than cut.
    if (!text || text->size() > kMaxRecordBytes) return std::nullopt;
    return indexRecordText(*text);
}

std::vector<IndexedEntry> cleanEntries(std::vector<IndexedEntry> entries) {
    // An entry survives when every later one has a larger time: a walk from the end with
    // the smallest later time.
    std::vector<bool> keep(entries.size());
    int64_t smallestLater = std::numeric_limits<int64_t>::max();
    // Times 0, 100, 50, 200 keep 0, 50 and 200: 100 is dropped because 50 comes later. Of equal
    // times only the last survives, since the test is strict.
    for (size_t k = entries.size(); k-- > 0;) {
        keep[k] = entries[k].time < smallestLater;
        smallestLater = std::min(smallestLater, entries[k].time);
    }
    std::vector<IndexedEntry> out;
    for (size_t k = 0; k < entries.size(); ++k)
        if (keep[k]) out.push_back(std::move(entries[k]));
    return out;
}

std::vector<IndexedEntry> mergeEntries(const std::vector<IndexedEntry>& early, const std::vector<IndexedEntry>& late) {
    // With late empty, i and j stay at the end and the result is early unchanged.
    size_t i = early.size(), j = early.size();
    if (!late.empty()) {
        const int64_t first = late.front().time, last = late.back().time;
        i = 0;
        while (i < early.size() && early[i].time < first) ++i;
        j = i;
        while (j < early.size() && !(early[j].time > last)) ++j;
    }
    std::vector<IndexedEntry> out(early.begin(), early.begin() + std::ptrdiff_t(i));
    out.insert(out.end(), late.begin(), late.end());
    out.insert(out.end(), early.begin() + std::ptrdiff_t(j), early.end());
    return out;
}

bool plainRecordWrite(sys::FileHandle file, std::string_view bytes) {
    return sys::fileWrite(file, bytes.data(), bytes.size()) == int64_t(bytes.size());
}

int32_t cleanRecordFile(std::string_view windowsPath, const RecordWrite& write) {
    auto entries = readRecordIndex(windowsPath);
    // The file is rewritten only when it could be read whole; the cleaned text goes to the
    // caller's write function through sys::atomicReplace.
    if (!entries) return kRecordFirstUnreadable;
    const std::string text = entriesText(cleanEntries(std::move(*entries)));
    const bool ok = sys::atomicReplace(windowsPath, [&](sys::FileHandle f) { return write(f, text); });
    return ok ? 0 : kRecordReplaceFailed;
}

int32_t mergeRecordFiles(std::string_view early, std::string_view late, std::string_view destination,
                         const RecordWrite& write) {
    // The first source is checked before the second, so when both are unreadable the result is
    // kRecordFirstUnreadable.
    const auto a = readRecordIndex(early);
    if (!a) return kRecordFirstUnreadable;
    const auto b = readRecordIndex(late);
    if (!b) return kRecordSecondUnreadable;
    // A destination that is the same file as either source is refused before anything is written.
    if (samePath(destination, early) || samePath(destination, late)) return kRecordDestinationFailed;
    const std::string text = entriesText(mergeEntries(*a, *b));
    const bool ok = sys::atomicReplace(destination, [&](sys::FileHandle f) { return write(f, text); });
    return ok ? 0 : kRecordDestinationFailed;
}

}  // namespace yx::vis
