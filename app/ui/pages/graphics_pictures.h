// The pictures of the graphics folder (the pages' backgrounds and looks, the splash and the
// info picture, slider knobs): the folder may have been copied in from elsewhere, so a picture
// inside it is opened beneath it, and the loader reads that very file. A picture reached
// through a symbolic link below the folder loads nothing and is told to the user once a run.
// Paths outside the graphics folder go to the loader as they are.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/core/layout.h"
#include "app/ui/pages/page_ports.h"

namespace yx::ui::pages {

// The notice naming pictures left out because each is a link (the program has no text of its
// own for it); the names follow it, one a line.
inline constexpr const char* kPictureIsALink =
    "A picture of the program's pages was not loaded because it is a symbolic link, which may lead outside the "
    "graphics folder. The page is shown without it:";

class GraphicsFolderPictures : public PictureLoaderPort {
  public:
    // `layout` gives the graphics folder at each load (it is set once the start has read it).
    GraphicsFolderPictures(PictureLoaderPort& loader, const core::Layout& layout, MessageBoxPort& box);

    // A file of the graphics folder as a reader that takes a path may be handed it: `path`
    // names the file opened beneath the folder, held open while this lives. Empty when a link
    // lies on its way (noted for the user); the path itself when the file is missing or lies
    // outside the graphics folder.
    class HandedFile {
      public:
        HandedFile(std::string path, int32_t held) : path(std::move(path)), held_(held) {}
        ~HandedFile();
        HandedFile(const HandedFile&) = delete;
        HandedFile& operator=(const HandedFile&) = delete;
        const std::string path;

      private:
        const int32_t held_;  // the file handle, 0 for none
    };
    HandedFile hand(const std::string& path);

    LoadedPicture ALoad(const std::string& path) override;
    void AClose(int32_t hdc) override { loader_.AClose(hdc); }

    // One message box naming the pictures refused since the last one (none: no box). For a
    // point where a box may come up: after a page switch, after the splash.
    void tellRefused();

  private:
    PictureLoaderPort& loader_;
    const core::Layout& layout_;
    MessageBoxPort& box_;
    std::set<std::string> refusedSeen_;  // lower-cased; each told once a run
    std::vector<std::string> refusedUntold_;
};

}  // namespace yx::ui::pages
