/*
 * Builds the feature's parts in member order: the host first, then each plug handing its slot a
 * getter for a member, then the commands and sliders on the host's ports, and the page last. The
 * key pass answers false until the page shows. Once it shows, the key pass polls the host's
 * visualiser changes and claims the pass.
 */
#include "app/visualiser_page/visualiser_feature.h"

namespace yx::visualiser_page {

VisualiserFeature::VisualiserFeature(const VisualiserParts& p)
    : host_(p.host),
      plug_(p.plugTake([this]() -> playback::SongTakeRecorder& { return host_; })),
      onForm_(p.front),
      onFormPlug_(p.plugAnimatorForm([this]() -> playback::FormControl& { return onForm_; })),
      video_(p.front, p.scene, [&program = p.host.program] { return program.animatorFolder(); }),
      videoPlug_(p.plugVideoExport([this]() -> song::ui::VideoExportPort& { return video_; })),
      keyPassPlug_(p.plugKeyPass([this] {
          if (!page_.shown()) return false;
          host_.AnimatorZustandAbfragen();
          return true;
      })),
      commands_(p.features, p.commands, host_, p.host.front, p.host.page, p.scene.state().escGuard),
      sliders_(p.plugSlider, p.host.front, p.host.program),
      page_(p.features, p.scene, p.songRecord, [this] { return host_.recording(); }) {}

}  // namespace yx::visualiser_page
