// The tool modules (Hyper, the robot voice, scratch, the vocoder) as features of the main
// loop: each ticks its module loop while active, ends its module and releases its object at
// shut-down; while shown, the scratch tool takes the main window's keys (it plays by keys)
// and the quit keys close a tool's window before they ask whether to quit. Their places in
// the tick, input and shut-down orders are the table in tools.cpp.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "app/core/feature.h"
#include "app/playback/playback_services.h"

namespace yx::playback {

class ToolFeature final : public core::Feature,
                          public core::OnSwitch,
                          public core::OnTick,
                          public core::OnKey,
                          public core::OnCommand,
                          public core::OnShutDown,
                          public core::OnRelease {
  public:
    // The seam is looked up at each call: the composition root may replace it.
    ToolFeature(Tool tool, std::function<PlaybackServices&()> seam) : tool_(tool), seam_(std::move(seam)) {}

    std::string_view name() const override { return toolName(tool_); }
    Tool tool() const { return tool_; }
    void tick() override { seam_().MainLoop(tool_); }
    void activated() override { shown_ = true; }
    void deactivated() override { shown_ = false; }
    // Every key while shown goes to a tool that plays by keys and is its own: a quit key then
    // closes this tool only, and asks no quit question even when the key closed it already.
    bool key(const core::KeyEvent& e) override;
    // The quit keys' word closes the tool's window while it is shown.
    bool command(std::string_view word) override;
    // Ends the module when its automation object exists ("HyperEnd" / YaxoEnd).
    void shutDown() override {
        if (objectCreated_) seam_().QuitTool(tool_);
    }
    // Drops the module object and unloads its host window.
    void release() override {
        if (!objectCreated_) return;
        seam_().ReleaseTool(tool_);
        objectCreated_ = false;
    }

    bool objectCreated() const { return objectCreated_; }
    void markObjectCreated() { objectCreated_ = true; }

  private:
    Tool tool_;
    std::function<PlaybackServices&()> seam_;
    bool objectCreated_ = false;
    bool shown_ = false;
};

// The four tool features, registered in their orders.
class ToolSet {
  public:
    ToolSet(core::FeatureRegistry& registry, std::function<PlaybackServices&()> seam);
    ToolFeature& operator[](Tool t) { return tools_[static_cast<size_t>(t)]; }
    const ToolFeature& operator[](Tool t) const { return tools_[static_cast<size_t>(t)]; }
    bool active(Tool t) const { return registry_.active((*this)[t]); }
    void activate(Tool t) { registry_.activate((*this)[t]); }
    void deactivate(Tool t) { registry_.deactivate((*this)[t]); }

  private:
    core::FeatureRegistry& registry_;
    std::array<ToolFeature, 4> tools_;
};

// The tools' places in the loop and shut-down orders.
core::FeatureOrder toolOrder(Tool t);

}  // namespace yx::playback
