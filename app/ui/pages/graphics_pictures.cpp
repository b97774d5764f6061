/*
 * Routes each picture path through hand before the wrapped loader sees it. A path under the
 * graphics folder is opened beneath that folder, and the loader is given the reopened handle's
 * path while the handle stays open. A path refused because a link lies on its way loads nothing
 * and is queued in refusedUntold_, which tellRefused later shows in one message box.
 */
#include "app/ui/pages/graphics_pictures.h"

#include <cerrno>

#include "app/core/message_box.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::ui::pages {

GraphicsFolderPictures::GraphicsFolderPictures(PictureLoaderPort& loader, const core::Layout& layout,
                                               MessageBoxPort& box)
    : loader_(loader), layout_(layout), box_(box) {}

GraphicsFolderPictures::HandedFile::~HandedFile() {
    if (held_) sys::fileClose(held_);
}

GraphicsFolderPictures::HandedFile GraphicsFolderPictures::hand(const std::string& path) {
    const std::string& folder = layout_.GrafikPfad;
    // The prefix test ignores case on both sides; an empty GrafikPfad counts as outside, so every
    // path then goes to the loader unchanged.
    const bool inside = !folder.empty() && kit::lcase(path).starts_with(kit::lcase(folder));
    if (!inside) return {path, 0};
    const sys::FileHandle held =
        sys::fileOpenBeneath(folder, path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (held) return {sys::fileReopenPath(held), held};
    if (!sys::refusedBeneath(errno)) return {path, 0};  // missing: the reader fails as ever
    sys::debugLog("pictures: '" + path + "' not loaded: it is reached through a link");
    if (refusedSeen_.insert(kit::lcase(path)).second) refusedUntold_.push_back(path);
    return {std::string(), 0};
}

LoadedPicture GraphicsFolderPictures::ALoad(const std::string& path) {
    // The HandedFile lives until this return, so the held handle stays open for the whole loader
    // call and closes in its destructor afterwards.
    const HandedFile file = hand(path);
    return file.path.empty() ? LoadedPicture{} : loader_.ALoad(file.path);
}

void GraphicsFolderPictures::tellRefused() {
    if (refusedUntold_.empty()) return;
    std::string text = kPictureIsALink;
    for (const std::string& p : refusedUntold_) text += "\r\n" + p;
    refusedUntold_.clear();
    box_.MeldungsBox(text, static_cast<int>(core::kExclamationOk), box_.programTitle());
}

}  // namespace yx::ui::pages
