// The tile drawing of the sample list over the drawing library zul32cl1.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "app/song/ui/sample_list_ports.h"
#include "platform/gui/draw/gdi.h"

namespace yx::song::ui {

// Keeps the picture of every tile it drew (up to kKeptTiles and kKeptBytes, a few pages'
// worth; beyond that it starts afresh) and puts a kept picture back into the library's tile
// context while nothing it depends on changed: the name lines, the texture set and look, the
// width and the selection are its key; the context, its tile height and its looks (fonts,
// textures, text colour) are dropped whole through useContext and looksChanged. Without a
// context every tile is drawn afresh.
class LibraryTileDrawing : public TileDrawing {
  public:
    static constexpr size_t kKeptTiles = 512, kKeptBytes = size_t{16} << 20;

    LibraryTileDrawing() = default;
    LibraryTileDrawing(const LibraryTileDrawing&) = delete;
    LibraryTileDrawing& operator=(const LibraryTileDrawing&) = delete;
    ~LibraryTileDrawing() override;

    // The library's tile context (what GFX_SampleInit returned, 0: none).
    void useContext(gdi::HDC tileDc);
    // The library's looks changed (textures, fonts, colours): every kept picture goes.
    void looksChanged();
    size_t keptTiles() const { return kept_.size(); }

    void drawTile(int32_t set, int32_t index, int32_t width, const std::string& name, const std::string& name2,
                  bool selected) override;

  private:
    using Key = std::tuple<int32_t, int32_t, int32_t, bool, std::string, std::string>;
    using KeyView = std::tuple<int32_t, int32_t, int32_t, bool, std::string_view, std::string_view>;
    struct Picture {
        gdi::SurfacePtr surface;
        gdi::HDC dc = 0;
    };
    void forgetAll();

    gdi::HDC tileDc_ = 0;
    std::map<Key, Picture, std::less<>> kept_;
    size_t keptBytes_ = 0;  // looked up without copying the names
};

}  // namespace yx::song::ui
