// The element commands of the pad and groove matrix pages, plugged into the dispatcher's
// table: the pads, their effect switches, reverse and output buttons, the drum effects'
// switches and swing, the matrix's loop play, metronome and bar clearing. They leave the
// table with this object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/connection.h"
#include "app/ui/commands/object_commands.h"

namespace yx::drum_pads {

// What the pad and matrix commands ask of the drums and the song's settings.
class DrumCommandPort {
  public:
    virtual ~DrumCommandPort() = default;
    virtual void CalcDrum(int32_t pad) = 0;
    virtual void DrumPlay(std::string_view modus) = 0;
    virtual void DrumStop() = 0;
    virtual void DrumNeuberechnung() = 0;
    virtual void SetTaktLeds(int32_t bar) = 0;
    // The 17 step values of a bar of the groove matrix become 0.
    virtual void clearMatrixBar(int32_t bar) = 0;
    virtual bool drumMachineRuns() = 0;
    // The pad becomes the last struck pad.
    virtual void setLastPad(int32_t pad) = 0;
    virtual void SetMixParameter(const std::string& key, const std::string& value) = 0;
};

class DrumPadCommands {
  public:
    // Plugs the rows into the table of `commands`; both outlive this object.
    DrumPadCommands(ui::commands::ObjectCommands& commands, DrumCommandPort& drums);
    DrumPadCommands(const DrumPadCommands&) = delete;
    DrumPadCommands& operator=(const DrumPadCommands&) = delete;

    // -1 while the matrix's loop button plays the grooves, else 0 (page entry sets it again).
    int16_t MatrixLoop = 0;

  private:
    void strikePad(int32_t onr);
    void matrixLoop();
    void metronome();
    bool on(int32_t onr) { return commands_.wert(onr) == 1; }

    ui::commands::ObjectCommands& commands_;
    ui::commands::CommandContext& c_;
    DrumCommandPort& drums_;
    std::vector<core::Connection> rows_;
};

}  // namespace yx::drum_pads
