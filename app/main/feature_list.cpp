#include "app/main/feature_list.h"

#include <string>

#include "app/main/media_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/playback_binding.h"
#include "app/song/ui/mix_commands.h"
#include "app/visualiser_page/visualiser_page.h"

namespace yx::app {
namespace {

// The visualiser page's take light: the song's record from the mix commands, the answer from
// the visualiser front.
class SongRecord : public visualiser_page::SongRecordPort {
  public:
    explicit SongRecord(const FeatureParts& p) : p_(p) {}
    std::string AnimatorDatei() override {
        const song::ui::MixCommands* c = p_.mixCommands.commands();
        return c ? c->AnimatorDatei : std::string();
    }
    int32_t CheckForSongInfo(const std::string& datei) override {
        return callVisualiserFront(&p_.player.playing().visualiser(), core::animator::CheckForSongInfo,
                                   {com::Value(datei)})
            .value_or(0);
    }

  private:
    FeatureParts p_;
};

}  // namespace

struct FeatureList::Ports {
    explicit Ports(const FeatureParts& p) : songRecord(p) {}
    SongRecord songRecord;
};

FeatureList::FeatureList(const FeatureParts& p) : ports_(std::make_unique<Ports>(p)) {
    made_.push_back(std::make_unique<visualiser_page::VisualiserPage>(p.features, p.scene, ports_->songRecord));
}

FeatureList::~FeatureList() {
    while (!made_.empty()) made_.pop_back();
}

}  // namespace yx::app
