// The pan knobs' strips read through the pages' graphics folder files: opened beneath the
// graphics folder, and a strip reached through a link named in the pages' next message box.
#pragma once

#include <functional>
#include <string>

#include "app/playback/control_ports.h"
#include "app/ui/pages/graphics_pictures.h"

namespace yx::app {

class GraphicsFiles : public playback::GraphicsFilesPort {
  public:
    explicit GraphicsFiles(ui::pages::GraphicsFolderPictures& pictures) : pictures_(pictures) {}
    bool readBeneath(const std::string& path, const std::function<bool(const std::string& opened)>& read) override {
        const ui::pages::GraphicsFolderPictures::HandedFile file = pictures_.hand(path);
        return !file.path.empty() && read(file.path);
    }

  private:
    ui::pages::GraphicsFolderPictures& pictures_;
};

}  // namespace yx::app
