// Extraction of the user samples embedded in a mix. Names come from the file, so each is
// reduced to a bare file name and confined to the extraction folder.
#include <algorithm>

#include "app/song/mix_file.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace {

constexpr size_t kStueck = 1 << 20;  // large pieces: the copy is bound by the disk

bool nameZulaessig(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == ':' || c == 0x7F) return false;
    return true;
}

// Whether the file at ziel holds exactly the size bytes at pos of the source.
bool inhaltGleich(const std::string& ziel, ByteQuelle& q, uint64_t pos, uint64_t byteSize) {
    DateiQuelle f(ziel);
    if (!f.offen() || f.byteSize() != byteSize) return false;
    std::vector<uint8_t> a(kStueck), b(kStueck);
    for (uint64_t o = 0; o < byteSize;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kStueck, byteSize - o));
        if (q.lesenAb(pos + o, a.data(), n) != n || f.lesenAb(o, b.data(), n) != n) return false;
        if (!std::equal(a.begin(), a.begin() + static_cast<long>(n), b.begin())) return false;
        o += n;
    }
    return true;
}

bool datenSchreiben(const std::string& ziel, ByteQuelle& q, uint64_t pos, uint64_t byteSize) {
    sys::FileHandle h = sys::fileOpen(ziel, sys::kWrite, sys::kShareNone, sys::Disposition::CreateNew);
    if (h == 0) return false;
    std::vector<uint8_t> puffer(kStueck);
    bool ok = true;
    for (uint64_t o = 0; ok && o < byteSize;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kStueck, byteSize - o));
        ok = q.lesenAb(pos + o, puffer.data(), n) == n &&
             sys::fileWrite(h, puffer.data(), n) == static_cast<int64_t>(n);
        o += n;
    }
    ok = sys::fileClose(h) && ok;
    if (!ok) sys::deleteFile(ziel);
    return ok;
}

// The file that receives (or already holds) the data: the name itself, else name0.ext,
// name1.ext, ... ; a file with equal content is reused.
std::optional<std::string> zielAblegen(const std::string& ordner, const std::string& name, ByteQuelle& q,
                                       uint64_t pos, uint64_t byteSize) {
    // Stem and extension come from the name only, never from the folder part.
    size_t punkt = name.rfind('.');
    std::string stamm = punkt == std::string::npos ? name : name.substr(0, punkt);
    std::string endung = punkt == std::string::npos ? "" : name.substr(punkt);
    for (int k = -1; k < 10000; ++k) {
        std::string kandidat = k < 0 ? name : stamm + std::to_string(k) + endung;
        auto ziel = sys::confinedJoin(ordner, kandidat);
        if (!ziel) return std::nullopt;
        if (sys::fileExists(*ziel)) {
            if (inhaltGleich(*ziel, q, pos, byteSize)) return kandidat;
            continue;
        }
        if (datenSchreiben(*ziel, q, pos, byteSize)) return kandidat;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

const std::string* EinbettungsKarte::finden(std::string_view gespeicherterPfad) const {
    for (const auto& [pfad, fileText] : eintraege)
        if (kit::equalText(pfad, gespeicherterPfad)) return &fileText;
    return nullptr;
}

bool MixSamplesAuspacken(SongContext& ctx, ByteQuelle& q, uint64_t position, std::string_view ordnerIn,
                         EinbettungsKarte& karte) {
    if (ctx.dienste.hourglass) ctx.dienste.hourglass(true);
    karte.eintraege.clear();
    std::string ordner = sys::withTrailingBackslash(ordnerIn);
    if (!sys::folderExists(ordner)) sys::createFolderTree(ordner);
    int32_t freeSpace = FreierPlatz(ctx, ordner);
    MixLeser r(q, position == 0 ? 0 : position - 1);
    int32_t n = r.i32();
    bool intakt = !r.kaputt() && n >= 0;
    for (int32_t i = 0; intakt && i < n; ++i) {
        std::string pfad = MixTextLesen(r);
        int32_t byteSize = r.i32();
        if (r.kaputt() || byteSize < 0 || static_cast<uint64_t>(byteSize) > r.rest()) {
            intakt = false;
            break;
        }
        if (byteSize > freeSpace) {
            Meldung m;
            m.slots = {217};
            m.text = ctx.dienste.textSlot ? ctx.dienste.textSlot(217) : "";
            m.titelSlot = 218;
            meldungSenden(ctx, m);
            break;
        }
        uint64_t dataBytes = r.pos();
        r.setPos(dataBytes + static_cast<uint64_t>(byteSize));
        std::string name = sys::fileNameOf(pfad);
        if (!nameZulaessig(name)) {
            sys::debugLog("mix load: embedded sample name refused: " + pfad);
            continue;
        }
        auto gewaehlt = zielAblegen(ordner, name, q, dataBytes, static_cast<uint64_t>(byteSize));
        if (!gewaehlt) continue;
        if (!karte.finden(pfad)) karte.eintraege.emplace_back(pfad, *gewaehlt);
    }
    if (ctx.dienste.hourglass) ctx.dienste.hourglass(false);
    return intakt;
}

}  // namespace yx::song
