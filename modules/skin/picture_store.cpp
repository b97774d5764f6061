// The bitmap store: the pictures of the shown scenes, loaded once per path and shared by
// every record naming that path, and the scenes' target copies that the cross-fades draw
// into. Each picture is counted by the records holding it and freed with the last.
#include <algorithm>
#include <cerrno>

#include "modules/skin/procedure_trace.h"
#include "modules/skin/skin_store.h"
#include "outside/loadimage/loadimage.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::skin {
namespace {

// Calls one export of the linked picture loader and widens its outputs.
template <class Export>
void callLoader(Export load, const std::string& file, Long& width, Long& height, Long& rowBytes,
                std::intptr_t& pixel, std::intptr_t& handle) {
    int32_t w = 0, h = 0, stride = 0, dc = 0;
    intptr_t bits = 0;
    load(file.c_str(), &w, &h, &stride, &bits, &dc);
    width = w, height = h, rowBytes = stride, pixel = bits, handle = dc;
}

bool sameScene(const SkinBitmap& b, const std::string& szene) { return kit::equalText(b.scene, szene); }

// The record's number when it lies in `table`, else 0.
Long numberIn(const std::vector<SkinBitmap>& table, const SkinBitmap& b) {
    if (table.empty() || &b < table.data() || &b >= table.data() + table.size()) return 0;
    return static_cast<Long>(&b - table.data());
}

// "bmp", "jpg" or something else, by the last three characters.
enum class PictureKind { Bmp, Jpeg, Other };
PictureKind kindOf(const std::string& path) {
    std::string ext = kit::right(path, 3);
    if (kit::equalText(ext, "bmp")) return PictureKind::Bmp;
    if (kit::equalText(ext, "jpg")) return PictureKind::Jpeg;
    return PictureKind::Other;
}

}  // namespace

void LinkedPictureLoader::LoadRGBBitmap(const std::string& file, Long& width, Long& height, Long& rowBytes,
                                  std::intptr_t& pixel, std::intptr_t& handle) {
    callLoader(::LoadRGBBitmap, file, width, height, rowBytes, pixel, handle);
}
void LinkedPictureLoader::LoadRGBJPEG(const std::string& file, Long& width, Long& height, Long& rowBytes,
                                std::intptr_t& pixel, std::intptr_t& handle) {
    callLoader(::LoadRGBJPEG, file, width, height, rowBytes, pixel, handle);
}
void LinkedPictureLoader::CloseRGB(std::intptr_t handle) { ::CloseRGB(static_cast<int32_t>(handle)); }

int SkinStore::pictureHolders(std::intptr_t handle) const {
    auto it = pictureHolders_.find(handle);
    return it == pictureHolders_.end() ? 0 : it->second;
}

void SkinStore::holdPicture(std::intptr_t handle) {
    if (handle != 0) ++pictureHolders_[handle];
}

void SkinStore::releasePicture(std::intptr_t handle) {
    auto it = pictureHolders_.find(handle);
    if (it == pictureHolders_.end()) return;  // never counted: not ours to free
    if (--it->second > 0) return;
    pictureHolders_.erase(it);
    loader_.CloseRGB(handle);
}

const SkinBitmap* SkinStore::sharePicture(SkinBitmap& b, const std::vector<SkinBitmap>& table, Long n) {
    if (n < 0 || n >= static_cast<Long>(table.size())) return nullptr;
    const SkinBitmap& first = table[static_cast<std::size_t>(n)];
    if (&first == &b) return nullptr;
    if (b.loaded == 1 && b.handle == first.handle) return nullptr;  // already shares it
    if (b.loaded == 1) releasePicture(b.handle);
    b.handle = first.handle;
    b.pixels = first.pixels;
    b.rowbytes = first.rowbytes;
    b.loaded = 1;
    holdPicture(b.handle);
    return &first;
}

void SkinStore::loadPictureFile(SkinBitmap& b, Long& w, Long& h) {
    // The picture is opened beneath the graphics folder (never through a link shipped with the
    // skin) and the loader reads that very file.
    const sys::FileHandle held = sys::fileOpenBeneath(pictureFolder(), pictureFolder() + b.path, sys::kRead, sys::kShareReadWrite,
                                                      sys::Disposition::OpenExisting);
    // A missing picture goes to the loader by name, which fails as for any missing file; one
    // reached through a link is not read at all.
    const int openError = errno;
    const bool missing = !held && openError == ENOENT;
    const std::string file = held ? sys::fileReopenPath(held) : missing ? pictureFolder() + b.path : std::string();
    if (file.empty()) {
        sys::debugLog("skin: picture refused, it leads out of its folder: " + b.path);
        noteLinked(pictureFolder() + b.path, openError);
    }
    switch (kindOf(b.path)) {  // an empty name fails in the loader as a missing file does
        case PictureKind::Bmp: loader_.LoadRGBBitmap(file, w, h, b.rowbytes, b.pixels, b.handle); break;
        case PictureKind::Jpeg: loader_.LoadRGBJPEG(file, w, h, b.rowbytes, b.pixels, b.handle); break;
        case PictureKind::Other: break;  // nothing is loaded, yet the record counts as loaded
    }
    if (held) sys::fileClose(held);
    holdPicture(b.handle);
}

void SkinStore::LoadAllBitmaps(const std::string& szene, std::vector<SkinBitmap>& tabelle) {
    const ProcedureTrace trace("LoadAllBitmaps");
    LoadBitmaps(szene, tabelle);
}

void SkinStore::LoadBitmaps(const std::string& szene, std::vector<SkinBitmap>& tabelle) {
    const ProcedureTrace trace("LoadBitmaps");
    for (std::size_t i = 1; i < tabelle.size(); ++i)
        if (sameScene(tabelle[i], szene)) LoadSource(tabelle[i]);
}

void SkinStore::LoadSource(SkinBitmap& b) {
    const ProcedureTrace trace("LoadSource");
    if (const Long* n = SourcePathCollection.item(b.path)) {
        if (const SkinBitmap* first = sharePicture(b, Bitmaps, *n)) {
            if (b.height == 0) b.height = first->height;
            if (b.width == 0) b.width = first->width;
        }
        return;
    }
    if (b.loaded != 0 || b.path.empty()) return;
    Long w = 0, h = 0;
    loadPictureFile(b, w, h);
    if (b.height == 0) b.height = h;
    if (b.width == 0) b.width = w;
    // The record's own number: a name can stand in several scenes, a record only once.
    Long n = numberIn(Bitmaps, b);
    if (n == 0)
        if (const Long* byName = BitmapCollection.item(b.name)) n = *byName;
    (void)SourcePathCollection.add(n, b.path);
    b.loaded = 1;
}

void SkinStore::UnLoadAllBitmaps(const std::string& szene, std::vector<SkinBitmap>& tabelle) {
    const ProcedureTrace trace("UnLoadAllBitmaps");
    UnLoadBitmaps(szene, tabelle);
}

void SkinStore::UnLoadBitmaps(const std::string& szene, std::vector<SkinBitmap>& tabelle) {
    const ProcedureTrace trace("UnLoadBitmaps");
    for (std::size_t i = 1; i < tabelle.size(); ++i)
        if (sameScene(tabelle[i], szene)) UnLoadSource(tabelle[i]);
}

void SkinStore::UnLoadSource(SkinBitmap& b) {
    const ProcedureTrace trace("UnLoadSource");
    if (b.loaded != 1) return;
    releasePicture(b.handle);
    b.loaded = 0;
    b.pixels = 0;
    b.handle = 0;
    b.rowbytes = 0;
    if (BitmapCollection.exists(b.name)) (void)BitmapCollection.remove(b.name);
    if (SourcePathCollection.exists(b.path)) (void)SourcePathCollection.remove(b.path);
    // A target's path is forgotten too, so targets made again load the picture anew.
    if (TargetPathCollection.exists(b.path)) (void)TargetPathCollection.remove(b.path);
}

void SkinStore::MakeTargetBitmaps(const std::string& szene) {
    const ProcedureTrace trace("MakeTargetBitmaps");
    for (std::size_t i = 1; i < Buttons.size(); ++i) {
        const std::string& q = Buttons[i].passiverollover;
        if (q.empty()) continue;
        const Long* n = BitmapCollection.item(q);
        if (!n || *n < 1 || *n >= static_cast<Long>(Bitmaps.size())) continue;
        const SkinBitmap& source = Bitmaps[static_cast<std::size_t>(*n)];
        if (kit::inStr(1, source.path, "+.bmp", kit::Compare::Text) > 0) continue;
        if (!sameScene(source, szene)) continue;
        SkinBitmap target = source;
        // The copy owns nothing of the source's picture; it loads its own.
        target.loaded = 0;
        target.handle = 0;
        target.pixels = 0;
        target.rowbytes = 0;
        TargetBitmaps.push_back(std::move(target));
    }
}

void SkinStore::indexTargetPaths() {
    TargetPathCollection.clear();
    for (std::size_t i = 1; i < TargetBitmaps.size(); ++i) {
        const SkinBitmap& t = TargetBitmaps[i];
        if (t.loaded == 1 && !t.path.empty() && !TargetPathCollection.exists(t.path))
            (void)TargetPathCollection.add(static_cast<Long>(i), t.path);
    }
}

void SkinStore::LoadAllTargetBitmaps(const std::string& szene, std::vector<SkinBitmap>& ziele) {
    const ProcedureTrace trace("LoadAllTargetBitmaps");
    if (&ziele == &TargetBitmaps) {
        // The scene's earlier targets go first, so the name index finds the new ones.
        std::size_t kept = 1;
        for (std::size_t i = 1; i < TargetBitmaps.size(); ++i) {
            if (sameScene(TargetBitmaps[i], szene)) {
                if (TargetBitmaps[i].loaded == 1) releasePicture(TargetBitmaps[i].handle);
                continue;
            }
            if (kept != i) TargetBitmaps[kept] = std::move(TargetBitmaps[i]);
            ++kept;
        }
        TargetBitmaps.resize(kept);
        indexTargetPaths();
    }
    MakeTargetBitmaps(szene);
    fillBitmapCollection(TargetCollection, ziele);
    LoadTargetBitmaps(szene, ziele);
}

void SkinStore::LoadTargetBitmaps(const std::string& szene, std::vector<SkinBitmap>& ziele) {
    const ProcedureTrace trace("LoadTargetBitmaps");
    for (std::size_t i = 1; i < ziele.size(); ++i)
        if (sameScene(ziele[i], szene)) LoadTargetSource(ziele[i]);
}

void SkinStore::LoadTargetSource(SkinBitmap& b) {
    const ProcedureTrace trace("LoadTargetSource");
    if (const Long* n = TargetPathCollection.item(b.path)) {
        (void)sharePicture(b, TargetBitmaps, *n);
        return;
    }
    if (b.loaded != 0 || b.path.empty()) return;
    Long w = 0, h = 0;
    loadPictureFile(b, w, h);
    b.width = w;
    b.height = h;
    Long n = numberIn(TargetBitmaps, b);
    if (n == 0)
        if (const Long* byName = TargetCollection.item(b.name)) n = *byName;
    (void)TargetPathCollection.add(n, b.path);
    b.loaded = 1;
}

void SkinStore::unloadAllPictures() {
    for (auto* table : {&Bitmaps, &TargetBitmaps})
        for (SkinBitmap& b : *table)
            if (b.loaded == 1) {
                releasePicture(b.handle);
                b.loaded = 0;
                b.handle = 0;
                b.pixels = 0;
                b.rowbytes = 0;
            }
    SourcePathCollection.clear();
    TargetPathCollection.clear();
    TargetCollection.clear();
}

}  // namespace yx::skin
