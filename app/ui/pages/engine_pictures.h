// The picture loader port over the engine's exports ALoad and AClose.
#pragma once

#include <memory>

#include "app/ui/pages/page_ports.h"

namespace yx::ui::pages {

std::unique_ptr<PictureLoaderPort> enginePictureLoader();

}  // namespace yx::ui::pages
