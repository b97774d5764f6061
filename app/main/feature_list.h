// The program's features, each made by one line of feature_list.cpp: a feature joins the
// parts it needs (the feature registry, the page switch) when made and leaves them when it
// goes, so the list is made after those parts and goes before them. The ports a feature
// asks of the program are answered here, next to its line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/feature.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/scene/page_scene.h"

namespace yx::app {

class MixCommandsBinding;
class PlaybackBinding;

// What the features are made with; every part outlives the list.
struct FeatureParts {
    core::FeatureRegistry& features;
    ui::scene::PageScene& scene;
    PlaybackBinding& player;
    MixCommandsBinding& mixCommands;
    ui::commands::ObjectCommands& commands;  // the dispatcher's table of element commands
};

// What the features that need the player but no page of their own are made with.
struct PlayerFeatureParts {
    PlaybackBinding& player;
    core::FeatureRegistry& features;
    ui::commands::ObjectCommands& commands;  // the dispatcher, with its table of element commands
    // Whether the page of this bit is shown.
    std::function<bool(int32_t bit)> pageShown;
    // Adds a feature's view on a page to the page switch (PageScene::addView).
    std::function<core::Connection(ui::scene::ViewOnPage)> addView;
};

// The features that need only the player and the dispatcher (the drum pads, the wave editor): each plugs what it makes into the player's slots. The list of features makes them
// with the rest; a composition of the player without the pages (a test's) makes them alone.
class PlayerFeatures {
  public:
    explicit PlayerFeatures(const PlayerFeatureParts& parts);
    ~PlayerFeatures();
    PlayerFeatures(const PlayerFeatures&) = delete;
    PlayerFeatures& operator=(const PlayerFeatures&) = delete;

  private:
    // Made in the order of the list, gone in the reverse order.
    std::vector<std::shared_ptr<void>> made_;
};

class FeatureList {
  public:
    explicit FeatureList(const FeatureParts& parts);
    ~FeatureList();
    FeatureList(const FeatureList&) = delete;
    FeatureList& operator=(const FeatureList&) = delete;

  private:
    struct Ports;
    std::unique_ptr<Ports> ports_;
    // Made in the order of the list, gone in the reverse order.
    std::vector<std::shared_ptr<void>> made_;
    std::unique_ptr<PlayerFeatures> playerFeatures_;
};

}  // namespace yx::app
