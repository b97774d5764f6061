// The skin cache files beside the skin: the application record with the scene table, the
// bitmap table and the element table, each restored at a later start instead of parsing
// the XML again while every file still carries the skin file's last-write time.
//
// Layout (little-endian): "YXSC", format version, kind (1 application, 2 bitmaps,
// 3 elements), the table's last index; then the records field by field in the order of
// their definition. Long, Single and picture fields take 4 bytes (picture fields are
// written as 0), strings a 4-byte length and their bytes, name lists a count and the names,
// text tables their dimension count (0 when not allocated, else 2), then per dimension the
// element count and lower bound, then every cell column by column.
#include <algorithm>
#include <bit>
#include <cstring>

#include "modules/skin/procedure_trace.h"
#include "modules/skin/skin_store.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::skin {
namespace {

constexpr char kMagic[4] = {'Y', 'X', 'S', 'C'};
constexpr uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 16;
enum class CacheKind : uint32_t { Application = 1, Bitmaps = 2, Elements = 3 };

// ---- the records' fields, in the order of their definition, for writer and reader alike ----
template <class Io, class A>
void visitApplication(Io& io, A& a) {
    io(a.title), io(a.textpath), io(a.skinfile), io(a.quicktipfont), io(a.quicktipfontsize), io(a.quicktipbackcolor),
        io(a.quicktipforecolor);
}

template <class Io, class S>
void visitScene(Io& io, S& s) {
    io(s.name), io(s.path), io(s.started), io(s.firstelements), io(s.secondelements), io(s.lastelements),
        io(s.windowname), io(s.mask), io(s.width), io(s.top), io(s.height), io(s.left), io(s.inifile);
}

template <class Io, class B>
void visitBitmap(Io& io, B& b) {
    io(b.scene), io(b.subtyp), io(b.name), io(b.font), io(b.size), io(b.color), io(b.alignment), io(b.style),
        io(b.orientation), io(b.text), io(b.left), io(b.top), io(b.width), io(b.height), io(b.path), io(b.loaded),
        io(b.handle), io(b.pixels), io(b.rowbytes);
}

template <class Io, class E>
void visitElement(Io& io, E& e) {
    io(e.name), io(e.scene), io(e.subtyp), io(e.quicktip), io(e.quicktipwait), io(e.cursor), io(e.state),
        io(e.resizeleft), io(e.resizetop), io(e.patternx), io(e.patterny), io(e.clickmask), io(e.active),
        io(e.passive), io(e.passiverollover), io(e.activerollover), io(e.left), io(e.top), io(e.width), io(e.height),
        io(e.functionname), io(e.functionvalue), io(e.shortcuts), io(e.pointerposition), io(e.phases),
        io(e.defaultphase), io(e.min), io(e.max), io(e.med), io(e.pointermin), io(e.pointermax), io(e.pointermed),
        io(e.orientation), io(e.pointerwidth), io(e.pointerheight), io(e.uppercurve), io(e.lowercurve), io(e.values),
        io(e.radiogroup), io(e.direction), io(e.startwert), io(e.persistent), io(e.behave), io(e.order),
        io(e.pressposition), io(e.reserved1), io(e.reserved2), io(e.fadestart), io(e.scrollercornerlt),
        io(e.scrollercornerrb), io(e.scrollerbackground), io(e.scrollerheadlt), io(e.scrollerheadrb),
        io(e.scrollerhead), io(e.grabposition), io(e.scrollheadminsize), io(e.specialindex);
}

// The least bytes a record can take: every field at least 4.
struct FieldBytes {
    std::size_t bytes = 0;
    template <class T>
    void operator()(const T&) { bytes += 4; }
};
template <class R, class Visit>
std::size_t leastBytes(Visit visit) {
    FieldBytes c;
    R r;
    visit(c, r);
    return c.bytes;
}

class CacheWriter {
  public:
    explicit CacheWriter(CacheKind kind, std::size_t lastIndex) {
        // Byte by byte: GCC 12 at -O1 misreads a range insert into the empty vector as an overflow.
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(kMagic[i]));
        u32(kVersion);
        u32(static_cast<uint32_t>(kind));
        u32(static_cast<uint32_t>(lastIndex));
    }
    void operator()(const Long& v) { u32(static_cast<uint32_t>(v)); }
    void operator()(const float& v) { u32(std::bit_cast<uint32_t>(v)); }
    void operator()(const std::intptr_t&) { u32(0); }  // picture fields never outlive the process
    void operator()(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void operator()(const NameList& l) {
        u32(static_cast<uint32_t>(l.size()));
        for (const std::string& s : l) (*this)(s);
    }
    void operator()(const TextTable& t) {
        if (!t.allocated()) return u32(0);
        u32(2);
        u32(3), u32(0);  // rows 0..2
        u32(static_cast<uint32_t>(t.columns.size())), u32(0);
        for (const auto& column : t.columns)
            for (const std::string& cell : column) (*this)(cell);
    }
    // Caches lie in the skin's folders below the module folder; a link there is replaced.
    bool save(std::string_view folder, std::string_view path) const {
        return sys::writeFileAtomicBeneath(folder, path, out_.data(), out_.size());
    }

  private:
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> out_;
};

// A whole file in a buffer of its own size: a cache is large and read once, straight
// through, so it is not grown piece by piece.
// Read from beneath the module folder, never through a link.
std::optional<std::vector<uint8_t>> readCacheFile(std::string_view folder, std::string_view path) {
    sys::FileHandle f =
        sys::fileOpenBeneath(folder, path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (!f) return std::nullopt;
    std::optional<std::vector<uint8_t>> out;
    auto size = sys::fileSize(f);
    if (!size || *size > (uint64_t{1} << 30)) {
        // Not sized up front: the platform's growing read decides.
        sys::fileClose(f);
        return sys::readFileBeneath(folder, path);
    }
    {
        std::vector<uint8_t> bytes(static_cast<std::size_t>(*size));
        std::size_t got = 0;
        int64_t r = 0;
        while (got < bytes.size() && (r = sys::fileRead(f, bytes.data() + got, bytes.size() - got)) > 0)
            got += static_cast<std::size_t>(r);
        bytes.resize(got);
        // Whatever the file gained since its size was taken is read too, as a whole-file read would.
        uint8_t more[1 << 12];
        while (r >= 0 && (r = sys::fileRead(f, more, sizeof more)) > 0) bytes.insert(bytes.end(), more, more + r);
        if (r >= 0) out = std::move(bytes);
    }
    sys::fileClose(f);
    return out;
}

// Reads a whole cache file; every count and length is checked against the bytes left
// before anything is sized from it, and the first fault stops the reading.
class CacheReader {
  public:
    // Loads the file and checks the header; lastIndex is the table's checked last index.
    bool open(std::string_view folder, std::string_view path, CacheKind kind, std::size_t leastRecordBytes,
              std::size_t extraBytes) {
        auto bytes = readCacheFile(folder, path);
        if (!bytes) return false;
        data_ = std::move(*bytes);
        return header(data_.data(), data_.size(), kind, leastRecordBytes, extraBytes, lastIndex);
    }
    static bool header(const uint8_t* p, std::size_t n, CacheKind kind, std::size_t leastRecordBytes,
                       std::size_t extraBytes, std::size_t& lastIndex) {
        if (n < kHeaderBytes || std::memcmp(p, kMagic, 4) != 0) return false;
        if (le32(p + 4) != kVersion || le32(p + 8) != static_cast<uint32_t>(kind)) return false;
        uint32_t last = le32(p + 12);
        if (last > 0x7FFFFFFFu) return false;
        // Records 0..last at their least size must fit in what follows the header.
        uint64_t least = (uint64_t{last} + 1) * leastRecordBytes + extraBytes;
        if (least > n - kHeaderBytes) return false;
        lastIndex = last;
        return true;
    }
    void operator()(Long& v) {
        uint32_t u = 0;
        if (u32(u)) v = static_cast<Long>(u);
    }
    void operator()(float& v) {
        uint32_t u = 0;
        if (u32(u)) v = std::bit_cast<float>(u);
    }
    void operator()(std::intptr_t& v) {
        uint32_t u = 0;
        u32(u);
        v = 0;
    }
    void operator()(std::string& s) {
        uint32_t len = 0;
        if (!u32(len)) return;
        if (len > left()) return fail();
        s.assign(reinterpret_cast<const char*>(data_.data() + pos_), len);
        pos_ += len;
    }
    void operator()(NameList& l) {
        uint32_t count = 0;
        if (!u32(count)) return;
        if (count > left() / 4) return fail();
        l.assign(count, std::string());
        for (std::string& s : l) (*this)(s);
    }
    void operator()(TextTable& t) {
        uint32_t dims = 0;
        if (!u32(dims)) return;
        if (dims == 0) return t.columns.clear();
        uint32_t rows = 0, rowBase = 0, columns = 0, columnBase = 0;
        if (dims != 2 || !u32(rows) || !u32(rowBase) || !u32(columns) || !u32(columnBase)) return fail();
        if (rows != 3 || rowBase != 0 || columnBase != 0 || columns == 0 || columns > left() / 12) return fail();
        t.columns.assign(columns, {});
        for (auto& column : t.columns)
            for (std::string& cell : column) (*this)(cell);
    }
    bool ok() const { return ok_; }
    // The whole file was read and nothing was out of bounds.
    bool complete() const { return ok_ && pos_ == data_.size(); }
    std::size_t lastIndex = 0;

  private:
    static uint32_t le32(const uint8_t* p) {
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    std::size_t left() const { return data_.size() - pos_; }
    void fail() { ok_ = false; }
    bool u32(uint32_t& v) {
        if (!ok_ || left() < 4) {
            ok_ = false;
            return false;
        }
        v = le32(data_.data() + pos_);
        pos_ += 4;
        return true;
    }
    std::vector<uint8_t> data_;
    std::size_t pos_ = kHeaderBytes;
    bool ok_ = true;
};

const std::size_t kSceneBytes = leastBytes<SkinSzene>([](auto& io, auto& r) { visitScene(io, r); });
const std::size_t kApplicationBytes = leastBytes<SkinApplikation>([](auto& io, auto& r) { visitApplication(io, r); });
const std::size_t kBitmapBytes = leastBytes<SkinBitmap>([](auto& io, auto& r) { visitBitmap(io, r); });
const std::size_t kElementBytes = leastBytes<SkinElement>([](auto& io, auto& r) { visitElement(io, r); });

// Reads records 0..last of a table into `out`; false (out unchanged) on any fault.
template <class R, class Visit>
bool readTable(CacheReader& in, std::vector<R>& out, Visit visit) {
    std::vector<R> table(in.lastIndex + 1);
    for (R& r : table) {
        visit(in, r);
        if (!in.ok()) return false;
    }
    if (!in.complete()) return false;
    out = std::move(table);
    return true;
}

// The path with its last `n` characters replaced.
std::string replaceTail(std::string_view path, std::size_t n, std::string_view by) {
    std::string out(path.substr(0, path.size() - std::min(n, path.size())));
    out += by;
    return out;
}

bool headerOk(std::string_view folder, std::string_view path, CacheKind kind, std::size_t leastRecordBytes,
              std::size_t extraBytes) {
    sys::FileHandle f = sys::fileOpenBeneath(folder, path, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    if (!f) return false;
    uint8_t head[kHeaderBytes];
    bool ok = sys::fileRead(f, head, sizeof head) == static_cast<int64_t>(sizeof head);
    auto size = sys::fileSize(f);
    sys::fileClose(f);
    std::size_t last = 0;
    // The header against the file's real size: its count must fit in the bytes it holds.
    return ok && size &&
           CacheReader::header(head, static_cast<std::size_t>(std::min<uint64_t>(*size, SIZE_MAX)), kind,
                               leastRecordBytes, extraBytes, last);
}

}  // namespace

std::string SkinStore::rawPathOf(std::string_view pfad) { return replaceTail(pfad, 3, "raw"); }

std::string SkinStore::applicationCachePath() const {
    if (!SkinApp[1].skinfile.empty() && !AppPfad.empty()) return rawPathOf(AppPfad + "\\" + SkinApp[1].skinfile);
    return DatenPfad.empty() ? std::string() : rawPathOf(DatenPfad);
}

namespace {
std::string tableCachePath(std::string_view dataPath, Long skinWidth, std::string_view kind) {
    if (dataPath.size() < 4) return {};
    std::string width = std::to_string(skinWidth);
    std::string resolution = width + ".xml";
    std::size_t cut = kit::equalText(kit::right(dataPath, static_cast<long>(resolution.size())), resolution)
                          ? resolution.size()
                          : 4;  // no resolution part: the extension alone goes
    return replaceTail(dataPath, cut, std::string(kind) + width + ".raw");
}
}  // namespace

std::string SkinStore::bitmapCachePath() const { return tableCachePath(DatenPfad, SkinBreite, "bi"); }
std::string SkinStore::elementCachePath() const { return tableCachePath(DatenPfad, SkinBreite, "bu"); }

bool SkinStore::CompareFileTimeFileTime(std::string_view datei1, std::string_view datei2) {
    const ProcedureTrace trace("CompareFileTimeFileTime");
    auto a = sys::fileWriteTime(datei1), b = sys::fileWriteTime(datei2);
    constexpr uint64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns in UTC
    return a && b && *a / kTicksPerSecond == *b / kTicksPerSecond;
}

void SkinStore::WriteFileTimeFileTime(std::string_view quelle, std::string_view ziel) {
    const ProcedureTrace trace("WriteFileTimeFileTime");
    if (auto t = sys::fileWriteTime(quelle)) (void)sys::setFileWriteTime(ziel, *t);
}

bool SkinStore::CheckDbFiles(std::string_view anwendungsDatei, const std::vector<SkinSzene>& szenen) const {
    const ProcedureTrace trace("CheckDbFiles");
    const std::string elements = elementCachePath(), bitmaps = bitmapCachePath();
    // A cache shipped as a link is never used (the descriptions are read and the cache
    // written afresh in its place); the user learns why.
    noteIfLinked(moduleFolderOf(elements), elements);
    noteIfLinked(moduleFolderOf(bitmaps), bitmaps);
    auto cachesUsable = [&] {
        return headerOk(moduleFolderOf(elements), elements, CacheKind::Elements, kElementBytes, 0) &&
               headerOk(moduleFolderOf(bitmaps), bitmaps, CacheKind::Bitmaps, kBitmapBytes, 0);
    };
    bool r = false;
    for (std::size_t i = 1; i < szenen.size(); ++i) {
        // Without its description the scene can only come from the caches, if they are sound.
        if (!sys::fileExists(szenen[i].path)) return cachesUsable();
        r = CompareFileTimeFileTime(anwendungsDatei, szenen[i].path);
        if (!r) break;
    }
    if (r) r = sys::fileExists(elements) && CompareFileTimeFileTime(anwendungsDatei, elements);
    if (r) r = sys::fileExists(bitmaps) && CompareFileTimeFileTime(anwendungsDatei, bitmaps);
    return r && cachesUsable();
}

bool SkinStore::WriteApplicationToBin(std::string_view pfad, const SkinApplikation (&anwendung)[2],
                                      const std::vector<SkinSzene>& szenen) {
    const ProcedureTrace trace("WriteApplicationToBin");
    if (pfad.empty() || szenen.empty()) return false;
    CacheWriter out(CacheKind::Application, szenen.size() - 1);
    visitApplication(out, anwendung[0]);
    visitApplication(out, anwendung[1]);
    for (const SkinSzene& s : szenen) visitScene(out, s);
    bool ok = out.save(moduleFolderOf(pfad), pfad);
    sys::debugLog(std::string("WriteApplicationToBin: ") + std::string(pfad) + (ok ? "" : " (not written)"));
    return ok;
}

bool SkinStore::ReadRawApplicationFile(std::string_view pfad, SkinApplikation (&anwendung)[2],
                                       std::vector<SkinSzene>& szenen) {
    const ProcedureTrace trace("ReadRawApplicationFile");
    CacheReader in;
    SkinApplikation apps[2];
    std::vector<SkinSzene> scenes;
    bool ok = in.open(moduleFolderOf(pfad), pfad, CacheKind::Application, kSceneBytes, 2 * kApplicationBytes);
    if (ok) {
        visitApplication(in, apps[0]);
        visitApplication(in, apps[1]);
        ok = in.ok() && readTable(in, scenes, [](CacheReader& io, SkinSzene& s) { visitScene(io, s); });
    }
    if (!ok) {
        sys::debugLog("ReadRawApplicationFile: unusable cache " + std::string(pfad));
        CacheVeraltet = true;
        return false;
    }
    // Its files are read and rewritten (the scene ini files, the cache itself): a cache whose
    // paths leave the skin's folder is refused whole.
    if (!applicationPathsConfined(apps, scenes, sys::folderOf(pfad))) {
        sys::debugLog("ReadRawApplicationFile: refused cache with paths outside the skin folder " + std::string(pfad));
        CacheVeraltet = true;
        return false;
    }
    anwendung[0] = std::move(apps[0]);
    anwendung[1] = std::move(apps[1]);
    szenen = std::move(scenes);
    if (szenen.empty()) szenen.resize(1);
    SzenenCollection.clear();
    for (std::size_t i = 1; i < szenen.size(); ++i) (void)SzenenCollection.add(static_cast<Long>(i), szenen[i].name);
    CacheVeraltet = !CheckDbFiles(pfad, szenen);
    sys::debugLog("ReadRawApplicationFile: " + std::string(pfad));
    return true;
}

bool SkinStore::WriteBitmapsToBin(std::string_view pfad, const std::vector<SkinBitmap>& tabelle) {
    const ProcedureTrace trace("WriteBitmapsToBin");
    if (pfad.empty() || tabelle.empty()) return false;
    CacheWriter out(CacheKind::Bitmaps, tabelle.size() - 1);
    for (const SkinBitmap& b : tabelle) {
        // A picture never outlives the process: every record is written as not loaded.
        SkinBitmap unloaded = b;
        unloaded.loaded = 0;
        visitBitmap(out, unloaded);
    }
    return out.save(moduleFolderOf(pfad), pfad);
}

bool SkinStore::ReadBinToBitmaps(std::string_view pfad, std::vector<SkinBitmap>& tabelle) {
    const ProcedureTrace trace("ReadBinToBitmaps");
    CacheReader in;
    std::vector<SkinBitmap> table;
    if (!in.open(moduleFolderOf(pfad), pfad, CacheKind::Bitmaps, kBitmapBytes, 0)) {
        noteIfLinked(moduleFolderOf(pfad), pfad);
        return false;
    }
    if (!readTable(in, table, [](CacheReader& io, SkinBitmap& b) {
            visitBitmap(io, b);
            b.loaded = 0;  // no picture outlives the process, whatever a damaged cache says
        }))
        return false;
    // Picture paths stay inside the graphics folder, as the description reader keeps them.
    for (const SkinBitmap& b : table)
        if (!b.path.empty() && !sys::confinedJoin(pictureFolder(), b.path, true)) {
            sys::debugLog("ReadBinToBitmaps: refused cache with a picture outside the graphics folder " +
                          std::string(pfad));
            return false;
        }
    tabelle = std::move(table);
    fillBitmapCollection(BitmapCollection, Bitmaps);
    return true;
}

bool SkinStore::WriteButtonsToBin(std::string_view pfad, const std::vector<SkinElement>& tabelle) {
    const ProcedureTrace trace("WriteButtonsToBin");
    if (pfad.empty() || tabelle.empty()) return false;
    sys::debugLog("WriteButtonsToBin: " + std::string(pfad));
    CacheWriter out(CacheKind::Elements, tabelle.size() - 1);
    for (const SkinElement& e : tabelle) visitElement(out, e);
    return out.save(moduleFolderOf(pfad), pfad);
}

bool SkinStore::ReadBinToButtons(std::string_view pfad, std::vector<SkinElement>& tabelle) {
    const ProcedureTrace trace("ReadBinToButtons");
    sys::debugLog("ReadBinToButtons: " + std::string(pfad));
    CacheReader in;
    if (!in.open(moduleFolderOf(pfad), pfad, CacheKind::Elements, kElementBytes, 0)) {
        noteIfLinked(moduleFolderOf(pfad), pfad);
        return false;
    }
    if (!readTable(in, tabelle, [](CacheReader& io, SkinElement& e) { visitElement(io, e); }))
        return false;
    // A name already in its scene's list stays once: the tick paints each entry.
    for (std::size_t i = 1; i < tabelle.size(); ++i) addToPaintList(tabelle[i]);
    fillButtonCollection(ButtonCollection, Buttons);
    InitButtons(tabelle);
    return true;
}

void SkinStore::InitButtons(std::vector<SkinElement>& tabelle) {
    const ProcedureTrace trace("InitButtons");
    // The completion works on Buttons, which is the table in practice.
    const std::size_t n = tabelle.size();
    for (std::size_t i = 1; i < n && i < tabelle.size(); ++i) CompleteElement(static_cast<Long>(i));
}

void SkinStore::LadeApplikation(std::string_view skinPath) {
    const ProcedureTrace trace("LadeApplikation");
    const std::string skin(skinPath);
    const std::string cache = rawPathOf(skinPath);
    linkedSeen_.clear();
    linkedUntold_.clear();
    const bool cacheThere = sys::fileExists(cache), skinThere = sys::fileExists(skin);
    if (cacheThere && skinThere) {
        if (CompareFileTimeFileTime(skin, cache)) {
            sys::debugLog("LadeApplikation: cache " + cache);
            if (ReadRawApplicationFile(cache, SkinApp, Szenen)) return;
            // A damaged or refused cache falls back to the description, and the scenes are
            // read from their descriptions too, which writes every cache afresh.
            ReadXmlApplicationFile(skin);
            CacheVeraltet = true;
            return;
        }
        sys::debugLog("LadeApplikation: stamped cache, description " + skin);
        WriteFileTimeFileTime(skin, cache);
        ReadXmlApplicationFile(skin);
    } else if (skinThere) {
        sys::debugLog("LadeApplikation: description " + skin);
        ReadXmlApplicationFile(skin);
    } else {
        sys::debugLog("LadeApplikation: cache " + cache);
        ReadRawApplicationFile(cache, SkinApp, Szenen);
    }
}

bool SkinStore::applicationPathsConfined(const SkinApplikation (&anwendung)[2], const std::vector<SkinSzene>& szenen,
                                         std::string_view skinFolder) const {
    // What the cache makes the module write stays in the skin's own folder, where the cache
    // lies: the cache's own name (beside the skin file it names) and the scene ini files. A
    // cache copied in with one skin thus cannot rewrite another skin's files, nor the
    // program's.
    auto inSkinFolder = [&](const std::string& path) { return sys::confinedPath(skinFolder, path, true).has_value(); };
    for (const SkinApplikation& a : anwendung) {
        for (const std::string* relative : {&a.skinfile, &a.textpath})
            if (!relative->empty() && !sys::confinedJoin(AppPfad, *relative, true)) return false;
        if (!a.skinfile.empty() && !AppPfad.empty() && !inSkinFolder(AppPfad + "\\" + a.skinfile)) return false;
    }
    for (const SkinSzene& s : szenen) {
        for (const std::string* path : {&s.path, &s.inifile, &s.mask})
            if (!path->empty() && !sys::confinedPath(AppPfad, *path, true)) return false;
        if (!s.inifile.empty() && !inSkinFolder(s.inifile)) return false;
    }
    return true;
}

}  // namespace yx::skin
