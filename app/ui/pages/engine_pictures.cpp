#include "app/ui/pages/engine_pictures.h"

#include <cstring>

#include "engine/zul32d5.h"

namespace yx::ui::pages {

namespace {

class EnginePictures : public PictureLoaderPort {
  public:
    LoadedPicture ALoad(const std::string& path) override {
        PictureSlotRecord r{};
        // The record holds a name of up to 219 characters; a longer path does not load.
        if (path.size() >= sizeof r.fileName) return {};
        std::memcpy(r.fileName, path.data(), path.size());
        ::ALoad(&r);
        if (r.hdc == 0) return {};
        return LoadedPicture{r.hdc, r.width, r.height, r.bits, r.colors};
    }
    void AClose(int32_t hdc) override { ::AClose(hdc); }
};

}  // namespace

std::unique_ptr<PictureLoaderPort> enginePictureLoader() {
    return std::make_unique<EnginePictures>();
}

}  // namespace yx::ui::pages
