// The object commands of the effect racks and output stage, the time-stretch page, the tools
// and the special edition's style buttons, registered into the dispatcher's table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ui/commands/object_commands.h"
#include "app/ui/commands/rack_ports.h"

namespace yx::ui::commands {

// The loop flags that follow their buttons (page entry sets them again).
struct LoopFlags {
    int16_t EffektLoop = 0, StretchLoop = 0;
};

class RackCommands {
  public:
    // Registers the commands into the table of `commands`; both outlive this object.
    RackCommands(ObjectCommands& commands, RackPort& rack);
    RackCommands(const RackCommands&) = delete;
    RackCommands& operator=(const RackCommands&) = delete;

    LoopFlags loops;

  private:
    void registerEffects();
    void registerStretch();
    void registerTools();

    int32_t& wert(int32_t onr);
    bool on(int32_t onr) { return wert(onr) == 1; }
    void passive(int32_t onr);
    int32_t mask() { return c_.looks.SeitenMaske(); }
    void momentaryPause(int32_t onr);
    // A tool button: "<name> off" while the tool is shown, else "<name> on" over the main page.
    void tool(std::string_view onWord, std::string_view offWord, bool shown);
    void style(int32_t onr);

    ObjectCommands& commands_;
    CommandContext& c_;
    RackPort& rack_;
    int32_t spare_ = 0;
};

// The transpose value of pair k (0..24): k / 3 x 4096 rounded halves to even, plus 80
// above 10, at most the slider's top 32767.
int32_t transposeValue(int32_t k);

}  // namespace yx::ui::commands
