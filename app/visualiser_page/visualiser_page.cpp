/*
 * Makes the visualiser page a feature of the program. Construction joins the feature registry and
 * the page scene, and the destructor leaves both in reverse order. When the switch reaches step
 * kShownStep, the page draws the eight picture names and the take light from the song record port,
 * switches the visualiser's view on and activates the feature. Leaving the page, or closing the
 * view, sends the off word, and leaving also deactivates the feature.
 */
#include "app/visualiser_page/visualiser_page.h"

#include <string>

#include "app/core/command_words.h"
#include "app/core/edition.h"
#include "app/core/element_ids.h"

namespace yx::visualiser_page {
namespace {

using core::Element;
using core::elementNumber;

// The file-name part of a path ("\" or "/" separated).
std::string fileNamePart(const std::string& path) {
    // Cuts after the last backslash or slash: "C:\pics\a.bmp" gives "a.bmp", and a path with
    // neither is kept whole.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

VisualiserPage::VisualiserPage(core::FeatureRegistry& features, ui::scene::PageScene& scene,
                               SongRecordPort& songRecord, std::function<bool()> takeRuns)
    : features_(features), scene_(scene), songRecord_(songRecord), takeRuns_(std::move(takeRuns)) {
    features_.add(*this);
    scene_.addPage(*this);
}

VisualiserPage::~VisualiserPage() {
    scene_.removePage(*this);
    features_.remove(*this);
}

int32_t VisualiserPage::bit() const { return core::pageBitNumber(core::PageBit::Visualiser); }

int32_t VisualiserPage::button() const { return elementNumber(Element::VisualiserButton); }

bool VisualiserPage::claims(const core::KeyEvent& e) {
    const core::Edition& edition = scene_.edition();
    // F1 is claimed only in the Vimsa and Kolbo editions, and only while the page shows or
    // takeRuns reports a take.
    return e.vk == kHelpKey && (edition.Vimsa() || edition.Kolbo()) && (shown() || takeRuns_());
}

void VisualiserPage::closeView() { scene_.services().WerkzeugBefehl(core::tool_word::AnimatorOff); }

// The page keeps the song and the effects playing: the visualiser draws what sounds.
void VisualiserPage::choose(ui::scene::PageScene& scene, int32_t) {
    scene.chooseMainPage(button(), bit(), std::nullopt);
}

void VisualiserPage::switchedIn(ui::scene::PageScene& scene, int32_t number) {
    // Draws only at step kShownStep; every other step of the switch passes.
    if (number == kShownStep) shown(scene);
}

void VisualiserPage::leftOut(ui::scene::PageScene& scene) {
    scene.services().WerkzeugBefehl(core::tool_word::AnimatorOff);
    features_.deactivate(*this);
}

void VisualiserPage::shown(ui::scene::PageScene& scene) {
    ui::draw::ElementDrawing& drawing = scene.drawing();
    ui::scene::SceneServices& services = scene.services();
    for (int32_t i = 1; i <= 8; ++i)
        drawing.Textanzeige("BildNamen", fileNamePart(services.GetEinstellung("bild" + std::to_string(i))), i - 1);
    if (scene.edition().Rilo3() || scene.edition().Special())
        for (int32_t b = elementNumber(Element::PictureFirst); b <= elementNumber(Element::PictureLast); ++b)
            drawing.Plotaktiv2(b);
    drawing.BlendFertig();
    scene.setStatusText();
    drawing.updateWindow();
    // The view is switched on only after the page is drawn, and the feature is activated after it.
    services.WerkzeugBefehl(core::tool_word::AnimatorOn);
    features_.activate(*this);
    // The take light: the song carries a record of the user's visual actions.
    if (songRecord_.CheckForSongInfo(songRecord_.AnimatorDatei()) == 1) {
        scene.setWert(elementNumber(Element::VisualiserRecordExists), 2);
        drawing.Plotaktiv2(elementNumber(Element::VisualiserRecordExists));
    } else {
        scene.setWert(elementNumber(Element::VisualiserRecordExists), 0);
    }
    drawing.BlendFertig();
}

}  // namespace yx::visualiser_page
