#include "app/visualiser_page/visualiser_feature.h"

namespace yx::visualiser_page {

VisualiserFeature::VisualiserFeature(const VisualiserParts& p)
    : host_(p.host),
      plug_(p.hostSlot.connect([this]() -> playback::VisualiserHostCalls& { return host_; })),
      commands_(p.commands, host_, p.host.front, p.host.page, p.scene.state().escGuard),
      page_(p.features, p.scene, p.songRecord) {
    // The take's names follow the mix the program has when the feature is made.
    host_.chooseRecordNames();
}

}  // namespace yx::visualiser_page
