#include "app/ui/pages/picture_list.h"

#include <cerrno>

#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::ui::pages {

std::optional<std::string> BildListe::pictureFile(std::string_view name, const core::Layout& layout) {
    // The trailing "." tells the path service the name has no extension.
    return sys::confinedJoin(layout.GrafikPfad, std::string(name) + layout.LayoutBuchstabe + ".");
}

int16_t BildListe::LadepublicBild(std::string_view name, const core::Layout& layout, PictureLoaderPort& loader) {
    const std::optional<std::string> file = pictureFile(name, layout);
    if (!file) return -1;
    std::string path = kit::lcase(*file);
    // Only the entries in use are searched; the compare ignores case and padding blanks.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (kit::equalText(kit::trim(entries_[i].fileName), path)) return static_cast<int16_t>(i);
    if (static_cast<int32_t>(entries_.size()) >= kMaxEntries) return -1;
    PictureEntry e;
    e.fileName = path;
    const sys::FileHandle held = sys::fileOpenBeneath(layout.GrafikPfad, *file, sys::kRead, sys::kShareReadWrite,
                                                      sys::Disposition::OpenExisting);
    if (held) {
        e.picture = loader.ALoad(sys::fileReopenPath(held));
        sys::fileClose(held);
    } else {
        // A missing picture goes to the loader by name and fails there as ever.
        e.refusedAsLink = sys::refusedBeneath(errno);
        if (!e.refusedAsLink) e.picture = loader.ALoad(path);
    }
    entries_.push_back(std::move(e));
    return static_cast<int16_t>(entries_.size() - 1);
}

void BildListe::closeAll(PictureLoaderPort& loader) {
    for (const PictureEntry& e : entries_)
        if (e.picture.hdc != 0) loader.AClose(e.picture.hdc);
    entries_.clear();
}

}  // namespace yx::ui::pages
