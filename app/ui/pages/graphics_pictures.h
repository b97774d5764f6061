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
