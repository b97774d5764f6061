// BildListe: the small pictures (slider knobs and the like) loaded once by name and kept for
// the whole run. Entries are found again by their lower-cased path, so the same name in
// another letter case loads once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/layout.h"
#include "app/ui/pages/page_ports.h"

namespace yx::ui::pages {

struct PictureEntry {
    std::string fileName;  // lower-cased path as loaded
    LoadedPicture picture;
    // Not loaded because a symbolic link lies on its way below the graphics folder.
    bool refusedAsLink = false;
};

class BildListe {
  public:
    static constexpr int32_t kMaxEntries = 32767;  // indexes are 16-bit

    int16_t BildAnzahl() const { return static_cast<int16_t>(entries_.size()); }
    // Null outside 0 .. BildAnzahl - 1.
    const PictureEntry* at(int32_t index) const {
        return index >= 0 && index < static_cast<int32_t>(entries_.size()) ? &entries_[static_cast<size_t>(index)]
                                                                           : nullptr;
    }

    // The file of a picture named in a page file: GrafikPfad + name + LayoutBuchstabe + ".",
    // or nullopt when the name would leave the graphics folder (a separator, "..", a drive).
    static std::optional<std::string> pictureFile(std::string_view name, const core::Layout& layout);

    // The index of the picture GrafikPfad + name + LayoutBuchstabe: found among the entries
    // in use, or appended and loaded. The file is opened beneath the graphics folder and the
    // loader reads that very file, so a link there is never followed (the entry then says
    // refusedAsLink). A picture that does not load keeps its entry (device context 0). -1
    // when the list is full or the name is refused (pictureFile).
    int16_t LadepublicBild(std::string_view name, const core::Layout& layout, PictureLoaderPort& loader);

    // Frees every loaded picture and empties the list (the end of the run).
    void closeAll(PictureLoaderPort& loader);

  private:
    std::vector<PictureEntry> entries_;
};

}  // namespace yx::ui::pages
