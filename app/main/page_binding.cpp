#include "app/main/page_binding.h"

#ifdef YX_WITH_PAGE_PICTURES
#include "app/ui/pages/engine_pictures.h"
#endif
#ifdef YX_WITH_SONG
#include "app/song/song_model.h"
#endif

namespace yx::app {

namespace {

std::unique_ptr<ui::pages::PictureLoaderPort> pictureLoader() {
#ifdef YX_WITH_PAGE_PICTURES
    return ui::pages::enginePictureLoader();
#else
    return std::make_unique<ui::pages::NoPictureLoader>();
#endif
}

}  // namespace

PageBinding::PageBinding(ui::StartContext& k, SongTables& songTables)
    : k_(k), songTables_(songTables), box_(k), pictures_(pictureLoader()), context_(box_, *pictures_, tooltip_) {}

void PageBinding::layoutConstants() {
    const ui::pages::ArrangerLayout& arranger = context_.layoutConstants(k_.config.layout);
#ifdef YX_WITH_SONG
    if (song::SongContext* song = songTables_.context()) song->TaktBreite = arranger.TaktBreite;
#else
    (void)arranger;
#endif
}

std::optional<int> PageBinding::elementNamed(std::string_view name) const {
    const std::optional<int16_t> n = context_.elementNamed(name);
    return n ? std::optional<int>(*n) : std::nullopt;
}

void PageBinding::setHilfe(int element, std::string_view text) {
    if (ui::pages::ElementEintrag* e = context_.elements().at(element)) e->Hilfe = std::string(text);
}

std::unique_ptr<PageBinding> pageBinding(ui::StartContext& k, SongTables& songTables) {
    return std::make_unique<PageBinding>(k, songTables);
}

}  // namespace yx::app
