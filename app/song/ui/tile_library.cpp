/*
 * Draws the sample list's tiles through the drawing library and keeps a copy of each drawn tile's
 * pixels, keyed by set, index, width, selection and both name lines. drawTile first looks for a
 * kept picture and blits it into the library's tile context. Otherwise it calls the library and
 * copies the result into a surface of its own. useContext, looksChanged and the destructor all go
 * through forgetAll, which deletes every kept DC and resets the byte count.
 */
#include "app/song/ui/tile_library.h"

#include <algorithm>

#include "outside/zul32cl1/zul32cl1.h"

namespace yx::song::ui {

LibraryTileDrawing::~LibraryTileDrawing() { forgetAll(); }

void LibraryTileDrawing::useContext(gdi::HDC tileDc) {
    forgetAll();
    tileDc_ = tileDc;
}

void LibraryTileDrawing::looksChanged() { forgetAll(); }

void LibraryTileDrawing::forgetAll() {
    for (auto& [key, picture] : kept_) gdi::deleteDC(picture.dc);
    kept_.clear();
    keptBytes_ = 0;
}

void LibraryTileDrawing::drawTile(int32_t set, int32_t index, int32_t width, const std::string& name,
                                  const std::string& name2, bool selected) {
    // The tile context is the drawing library's, made by the start (runtime state): none, no tile.
    const gdi::SurfacePtr tiles = tileDc_ ? gdi::dcSurface(tileDc_) : nullptr;
    const int32_t height = tiles ? tiles->height : 0;
    // A kept picture is looked up only when the context has a surface and the tile fits in its
    // width; in any other case the library draws.
    if (height > 0 && width > 0 && width <= tiles->width) {
        if (auto it = kept_.find(KeyView{set, index, width, selected, name, name2}); it != kept_.end()) {
            // The copy is clamped to the smaller of the two heights, so it never reads past the
            // kept surface.
            gdi::bitBlt(tileDc_, 0, 0, width, std::min(height, it->second.surface->height), it->second.dc, 0, 0,
                        gdi::SRCCOPY);
            return;
        }
    }
    // A zero result from the library means nothing was drawn, so nothing is kept.
    if ((selected ? GFX_SampleZeichneSel : GFX_SampleZeichne)(set, index, width, name.c_str(), name2.c_str(), 0, 0) == 0)
        return;
    // The library may have grown its surface for this tile: the context's size is read again.
    const gdi::SurfacePtr drawn = tileDc_ ? gdi::dcSurface(tileDc_) : nullptr;
    if (!drawn || drawn->height <= 0 || width > drawn->width) return;
    const size_t bytes = size_t{3} * static_cast<size_t>(width) * static_cast<size_t>(drawn->height);
    // Passing either bound drops the whole store, not one picture: the 513th distinct tile empties
    // the map and is then kept alone.
    if (kept_.size() >= kKeptTiles || keptBytes_ + bytes > kKeptBytes) forgetAll();
    // A tile larger than the whole byte budget is drawn but never kept.
    if (bytes > kKeptBytes) return;
    Picture p;
    p.surface = gdi::makeSurface(width, drawn->height, 24);
    p.dc = gdi::createSurfaceDC(p.surface);
    if (!p.dc) return;
    gdi::bitBlt(p.dc, 0, 0, width, drawn->height, tileDc_, 0, 0, gdi::SRCCOPY);
    kept_.emplace(Key{set, index, width, selected, name, name2}, std::move(p));
    keptBytes_ += bytes;
}

}  // namespace yx::song::ui
