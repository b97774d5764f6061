// Feeds arbitrary bytes to the four page description readers. The input is split at form
// feeds into "pkonst", "fonts", "seiten" and the coordinate file (a missing part is empty);
// the first byte picks the layout class. Besides memory safety it checks that every stored
// object number, picture index and font lies within its table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/ui/pages/page_context.h"
#include "app/ui/pages/testing/recording_page_ports.h"

namespace {

class SilentBox : public yx::ui::pages::MessageBoxPort {
  public:
    int MeldungsBox(const std::string&, int, const std::string&) override { return 1; }
    std::string programTitle() const override { return "Yaxo"; }
};

class FakePictures : public yx::ui::pages::PictureLoaderPort {
  public:
    yx::ui::pages::LoadedPicture ALoad(const std::string& path) override {
        return {path.size() % 3 == 0 ? 0 : static_cast<int32_t>(path.size()), 8, 8, 0, 0};
    }
    void AClose(int32_t) override {}
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::ui::pages;
    std::string_view all(reinterpret_cast<const char*>(data), size);
    static const int32_t kWidths[] = {640, 800, 1024, 1152, 1280, 1600};
    yx::core::Layout layout;
    layout.LayoutBreite = kWidths[all.empty() ? 0 : static_cast<uint8_t>(all[0]) % 6];
    layout.Umrechnungsfaktor = layout.LayoutBreite / 32;
    layout.SchriftIndex = all.empty() ? 0 : static_cast<uint8_t>(all[0]) % 10;
    layout.GrafikPfad = "c:\\yaxo\\yaxo\\grafikj\\";
    layout.LayoutBuchstabe = "J";
    if (!all.empty()) all.remove_prefix(1);
    std::string_view parts[4];
    for (int i = 0; i < 4; ++i) {
        const size_t cut = i < 3 ? all.find('\f') : std::string_view::npos;
        parts[i] = all.substr(0, cut);
        all = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
    }

    SilentBox box;
    FakePictures pictures;
    RecordingTooltipFontSeam tooltip;
    PageContext pages(box, pictures, tooltip);
    pages.readPkonst(parts[0]);
    pages.readFonts(parts[1], layout);
    pages.SzenenEinlesen(parts[2], layout);
    pages.readCoordinateText(parts[3], layout);
    pages.layoutConstants(layout);

    const ElementTabelle& table = pages.elements();
    check(table.HoechsteObjektNummer() >= 0 && table.HoechsteObjektNummer() <= kHighestObject);
    const int32_t pictureCount = pages.pictures().BildAnzahl();
    for (int32_t onr = 0; onr <= kHighestObject; ++onr) {
        const ElementEintrag& e = *table.at(onr);
        check(e.BildSatz == 0 || e.BildSatz == 1);
        // -1: a picture name refused (outside the graphics folder) or a full list.
        check(e.Bild == -1 || e.Bild == 0 || (e.Bild >= 0 && e.Bild < pictureCount));
        check(e.Typ >= 0 && e.Typ <= 10);
        check(e.GruppenArt >= 0 && e.GruppenArt <= 3);
    }
    // The pictures a page file names lie in the graphics folder.
    for (int page = 0; page < kPageIndexes; ++page)
        for (int line = 0; line < kPagePictureLines; ++line) {
            const std::string name = pages.pageLine(page, line);
            check(name.empty() || BildListe::pictureFile(name, layout).has_value());
        }
    for (int32_t i = 0; i < pictureCount; ++i)
        check(pages.pictures().at(i)->fileName.rfind("c:\\yaxo\\yaxo\\grafikj\\", 0) == 0);
    const auto& names = pages.names().NameZuNummer;
    for (long i = 1; i <= names.count(); ++i) {
        const NumberEntry* n = names.item(i);
        check(n && n->number >= 0 && n->number <= kHighestObject);
    }
    check(pages.fonts().count() >= SchriftTabelle::kAlwaysPresent && pages.fonts().count() <= SchriftTabelle::kMaxFonts);
    check(pages.fonts().fontsRead() <= pages.fonts().count());
    return 0;
}
