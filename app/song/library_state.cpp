/*
 * Reads and writes the library state text: a header of quoted items, then one record per library
 * row in use, mostly one field per CRLF line. parseState applies records one by one and stops at
 * the first that does not parse, marking the result damaged at that record's byte offset;
 * BibliothekLaden then keeps a numbered copy of the file. LibraryText writes the same layout back,
 * and BibliothekSpeichern replaces the file atomically in fixed-size pieces. FirstEntries and
 * KitStempelLesen read only the first items of a file.
 */
#include "app/song/library_state.h"

#include <algorithm>
#include <array>
#include <limits>

#include "app/song/song_model.h"
#include "platform/kit/text_input.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::song {
namespace {

constexpr size_t kWritePiece = 16384;  // bytes per write of the saver

// Quotes a text, doubling each quote inside it: a"b becomes "a""b".
void textItem(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Formats right to left into the end of buf; negating through uint64_t keeps the most negative
// int64 exact. E.g. -305 fills 5, 0, 3, then the sign.
void num(std::string& out, int64_t n) {
    char buf[24];
    char* e = buf + sizeof buf;
    char* p = e;
    const bool neg = n < 0;
    uint64_t u = neg ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg) *--p = '-';
    out.append(p, static_cast<size_t>(e - p));
}

void rowIndex(std::string& out) {
    out += "\r\n";
}

// Looks for "[r2]" with the r in either case, e.g. "Kick[R2]" matches; names shorter than four
// characters never do.
bool containsR2(std::string_view name) {
    for (size_t i = 0; i + 4 <= name.size(); ++i)
        if (name[i] == '[' && (name[i + 1] == 'r' || name[i + 1] == 'R') && name[i + 2] == '2' && name[i + 3] == ']')
            return true;
    return false;
}

// A whole number in [lo, hi]: blanks, an optional minus sign, digits. Anything else (also
// an empty item) does not parse.
bool wholeNumber(std::string_view t, int64_t lo, int64_t hi, int64_t& out) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    bool neg = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        neg = t.front() == '-';
        t.remove_prefix(1);
    }
    // At most 12 digits, so v stays far below the int64 limit before the range test.
    if (t.empty() || t.size() > 12) return false;
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (neg) v = -v;
    // E.g. " -7 " within int16_t limits gives -7, while "1e3" fails on the e.
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

class Reader {
  public:
    explicit Reader(std::string bytes) : in_(std::move(bytes)) {}

    // Swaps the parsed text out, so field_ reuses the caller's old buffer for the next field.
    bool text(std::string& out) {
        field_.text.clear();
        if (!in_.readField(field_)) return false;
        out.swap(field_.text);
        return true;
    }
    template <typename T>
    bool number(T& out) {
        if (!in_.readField(field_)) return false;
        int64_t v = 0;
        // The range is the target type's own, e.g. "40000" fails for an int16_t.
        if (!wholeNumber(field_.text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) return false;
        out = static_cast<T>(v);
        return true;
    }
    bool wholeRow(std::string& out) { return in_.lineInput(out).isOk(); }
    size_t position() const { return in_.position(); }
    // Only blanks and line ends remain.
    bool atEnd() const { return in_.onlyBlanksLeft(); }

  private:
    kit::TextInput in_;
    kit::TextInput::Field field_;
};

// One record as read; it is reused across rows, and its strings are moved into the library after
// each.
struct Record {
    int16_t nr = 0, zustand = 0, gruppe = 0, herkunft = 0;
    std::string fileText, name, name2, pfad, rest;
    int32_t offset = 0, byteSize = 0, takte = 0;
    std::array<int16_t, 16> cellList{};
};

void readHeader(Reader& r, LibraryHeader& k) {
    std::string t;
    // An empty item keeps the header's current value rather than clearing it.
    auto take = [&](std::string& ziel) {
        if (!r.text(t)) return false;
        if (!t.empty()) ziel = t;
        return true;
    };
    // A header that runs out returns early, leaving the remaining fields as they were and
    // reporting nothing.
    if (!take(k.DatenOrdner) || !take(k.LetzterMix)) return;
    if (!r.text(t)) return;
    // Any other text leaves SchnellHilfe unchanged.
    if (t == "#TRUE#") k.SchnellHilfe = true;
    if (t == "#FALSE#") k.SchnellHilfe = false;
    for (std::string* ziel : {&k.KitStempel1, &k.KitStempel2, &k.AltStempel, &k.Kopfwert7, &k.KitArchivPfad1,
                              &k.KitArchivPfad2, &k.KitArchivPfad3, &k.ExtraArchivPfad, &k.Kopfwert12, &k.Einstellungen})
        if (!take(*ziel)) return;
    (void)r.text(t);  // the section word, not checked
}

LoadResult parseState(SongContext& ctx, std::string bytes) {
    LoadResult res;
    res.status = LoadStatus::Complete;
    Reader r(std::move(bytes));
    readHeader(r, ctx.LibHeader);
    Bibliothek& b = ctx.library;
    Record s;
    while (!r.atEnd()) {
        // start is the record's first byte, reported as errorOffset if any field of it fails.
        const size_t start = r.position();
        const bool ok = [&] {
            if (!r.number(s.nr) || s.nr < 1 || s.nr > b.max()) return false;
            if (!r.number(s.zustand) || !r.text(s.fileText) || !r.number(s.offset) || !r.number(s.byteSize) ||
                !r.text(s.name) || !r.text(s.name2) || !r.number(s.takte) || !r.number(s.gruppe))
                return false;
            const bool drum = s.nr >= kDrumFrom && s.nr <= kDrumTo;
            // A drum row named with [r2] has its cell line taken whole as text and its cells left
            // as they are; other drum rows read 16 numbers, and other rows a path.
            if (drum && containsR2(s.name)) {
                if (!r.wholeRow(s.rest)) return false;
            } else if (drum) {
                for (int16_t& z : s.cellList)
                    if (!r.number(z)) return false;
            } else if (!r.text(s.pfad)) {
                return false;
            }
            // herkunft and a last text item close every record.
            return r.number(s.herkunft) && r.text(s.rest);
        }();
        if (!ok) {
            res.status = LoadStatus::Damaged;
            res.errorOffset = start;
            // Rows before the bad record stay applied; nothing after it is read.
            break;
        }
        const int32_t i = s.nr;
        b.Datei[i] = std::move(s.fileText);
        b.Offset[i] = s.offset;
        b.Groesse[i] = s.byteSize;
        b.Name[i] = std::move(s.name);
        b.Name2[i] = std::move(s.name2);
        b.Takte[i] = s.takte;
        b.Gruppe[i] = s.gruppe;
        b.Herkunft[i] = s.herkunft;
        if (i >= kDrumFrom && i <= kDrumTo) {
            // An [r2] drum row gets an empty path, and its groove cells keep what they held.
            if (containsR2(b.Name[i]))
                b.Pfad[i].clear();
            else if (static_cast<size_t>(i - kDrumFrom) < ctx.GrooveZellen.size())
                ctx.GrooveZellen[static_cast<size_t>(i - kDrumFrom)] = s.cellList;
        } else {
            b.Pfad[i] = std::move(s.pfad);
        }
        // The state is set after the fields; a state of 0 leaves the row out of the next write.
        b.setLibraryState(i, s.zustand);
        ++res.lineList;
    }
    return res;
}

// "<pfad>.damaged-N" with the first N that is free.
std::string storeCopy(std::string_view pfad) {
    // Tries .damaged-1 up to .damaged-999; an empty result means every name was taken or the copy
    // failed.
    for (int n = 1; n < 1000; ++n) {
        std::string ziel = std::string(pfad) + ".damaged-" + std::to_string(n);
        if (sys::fileExists(ziel)) continue;
        return sys::copyFile(pfad, ziel, true) ? ziel : std::string();
    }
    return {};
}

}  // namespace

LoadResult LibraryFromText(SongContext& ctx, std::string bytes) {
    return parseState(ctx, std::move(bytes));
}

LoadResult BibliothekLaden(SongContext& ctx, std::string_view pfad) {
    auto bytes = sys::readWholeFile(pfad);
    if (!bytes) {
        sys::debugLog("library: cannot read " + std::string(pfad));
        // An unreadable file leaves the library untouched and returns a default result.
        return {};
    }
    LoadResult res = parseState(ctx, std::string(bytes->begin(), bytes->end()));
    if (res.status == LoadStatus::Damaged) {
        res.copyPath = storeCopy(pfad);
        sys::debugLog("library: " + std::string(pfad) + " does not parse at byte " + std::to_string(res.errorOffset) +
                      "; " + std::to_string(res.lineList) + " rows read; copy: " +
                      (res.copyPath.empty() ? std::string("none") : res.copyPath));
    }
    return res;
}

std::string LibraryText(SongContext& ctx) {
    const LibraryHeader& k = ctx.LibHeader;
    Bibliothek& b = ctx.library;
    std::string out;
    // Reserves 4096 bytes plus 16 per row, e.g. 4096 + 21500 * 16 = 348096 for 21500 rows.
    out.reserve(4096 + static_cast<size_t>(b.max()) * 16);
    for (const std::string* t : {&k.DatenOrdner, &k.LetzterMix}) {
        textItem(out, *t);
        rowIndex(out);
    }
    out += k.SchnellHilfe ? "#TRUE#" : "#FALSE#";
    rowIndex(out);
    for (const std::string* t : {&k.KitStempel1, &k.KitStempel2, &k.AltStempel, &k.Kopfwert7, &k.KitArchivPfad1,
                                 &k.KitArchivPfad2, &k.KitArchivPfad3, &k.ExtraArchivPfad, &k.Kopfwert12,
                                 &k.Einstellungen}) {
        textItem(out, *t);
        rowIndex(out);
    }
    // The section word, which readHeader reads without checking.
    textItem(out, "[SAMPLES]");
    rowIndex(out);
    for (int32_t i = 1; i <= b.max(); ++i) {
        const int16_t z = b.zustand(i);
        // Rows in state 0 are skipped entirely.
        if (z == 0) continue;
        // A row with a path is written, and left in the library, with offset 0.
        if (!b.Pfad[i].empty()) b.Offset[i] = 0;
        num(out, i), rowIndex(out);
        num(out, z), rowIndex(out);
        textItem(out, b.Datei[i]), rowIndex(out);
        num(out, b.Offset[i]), rowIndex(out);
        num(out, b.Groesse[i]), rowIndex(out);
        textItem(out, b.Name[i]), rowIndex(out);
        textItem(out, b.Name2[i]), rowIndex(out);
        num(out, b.Takte[i]), rowIndex(out);
        num(out, b.Gruppe[i]), rowIndex(out);
        if (i >= kDrumFrom && i <= kDrumTo) {
            const size_t g = static_cast<size_t>(i - kDrumFrom);
            // The 16 cells go on one line joined by commas; a row past the end of GrooveZellen
            // writes zeros.
            for (int c = 0; c < 16; ++c) {
                num(out, g < ctx.GrooveZellen.size() ? ctx.GrooveZellen[g][static_cast<size_t>(c)] : 0);
                if (c < 15) out += ',';
            }
        } else {
            textItem(out, b.Pfad[i]);
        }
        rowIndex(out);
        num(out, b.Herkunft[i]), rowIndex(out);
        // An empty last item, read back into rest.
        textItem(out, ""), rowIndex(out);
    }
    return out;
}

bool writeToFile(sys::FileHandle h, const char* dataBytes, size_t n) {
    // A short write counts as failure.
    return sys::fileWrite(h, dataBytes, n) == static_cast<int64_t>(n);
}

kit::Status BibliothekSpeichern(SongContext& ctx, std::string_view pfad, const FileWriter& writeOut) {
    const std::string text = LibraryText(ctx);
    // A fresh root has no Windows folder yet.
    const std::string ordner = sys::folderOf(pfad);
    if (!ordner.empty() && !sys::folderExists(ordner)) sys::createFolderTree(ordner);
    const bool ok = sys::atomicReplace(pfad, [&](sys::FileHandle h) {
        // E.g. a 40000-byte text goes out as 16384, 16384 and 7232 bytes; the first failed piece
        // aborts the replace.
        for (size_t pos = 0; pos < text.size(); pos += kWritePiece) {
            const size_t n = std::min(kWritePiece, text.size() - pos);
            if (!writeOut(h, text.data() + pos, n)) return false;
        }
        return true;
    });
    if (!ok) {
        sys::debugLog("library: saving " + std::string(pfad) + " failed; the previous file is kept");
        return kit::Status::failed("library state not saved");
    }
    return kit::Status::ok();
}

// Returns up to n items from the file's start; fewer when the file is short, none when it cannot
// be read.
std::vector<std::string> FirstEntries(std::string_view path, int n) {
    std::vector<std::string> out;
    auto bytes = sys::readWholeFile(path);
    if (!bytes) return out;
    kit::TextInput in(std::string(bytes->begin(), bytes->end()));
    std::string t;
    while (static_cast<int>(out.size()) < n && in.input(t)) out.push_back(t);
    return out;
}

bool KitStempelLesen(SongContext& ctx, std::string_view pfad) {
    const auto e = FirstEntries(pfad, 5);
    // Items 3 and 4, counted from 0, become the kit stamps when not empty; true only if five items
    // were read.
    if (e.size() > 3 && !e[3].empty()) ctx.LibHeader.KitStempel1 = e[3];
    if (e.size() > 4 && !e[4].empty()) ctx.LibHeader.KitStempel2 = e[4];
    return e.size() == 5;
}

}  // namespace yx::song
