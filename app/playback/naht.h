// A seam: the place where a later subsystem plugs into the start-up and the main loop.
// Until it is filled, each operation does nothing, and the first use of each name writes
// one line to the debug log (when logging is on), so a log shows what is still missing.
// A recorder, when set, receives every no-op call in order (tests read the whole start-up
// or shut-down sequence from it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yx::playback {

class Aufzeichnung {
  public:
    void eintragen(std::string zeile) { zeilen_.push_back(std::move(zeile)); }
    const std::vector<std::string>& zeilen() const { return zeilen_; }
    void leeren() { zeilen_.clear(); }

  private:
    std::vector<std::string> zeilen_;
};

class Naht {
  public:
    explicit Naht(std::string_view bereich) : bereich_(bereich) {}
    virtual ~Naht() = default;
    void aufzeichnungSetzen(Aufzeichnung* a) { aufzeichnung_ = a; }
    Aufzeichnung* aufzeichnung() const { return aufzeichnung_; }

  protected:
    // Records "name" (or "name(detail)") and logs the name's first use.
    void aufruf(std::string_view name, std::string_view detail = {}) const;

  private:
    std::string bereich_;
    Aufzeichnung* aufzeichnung_ = nullptr;
};

// Logs "<bereich>: <name> not connected" once per process and name, when logging is on.
void ersteNutzungMelden(std::string_view bereich, std::string_view name);

}  // namespace yx::playback
