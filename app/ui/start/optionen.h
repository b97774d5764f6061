// The program's own command-line options. Everything else, joined by single spaces, is the
// command line the program sees (`Kommandozeile`).
//
//   --root DIR          DIR is drive C:; the program folder is C:\Yaxo\Yaxo\.
//   --title TEXT        the application title, which chooses the edition
//   --library-root DIR  the sample library root (the path service's CD drive)
//   --headless          headless windows and sound
//   --exit-after MS     close the window after MS ms (smoke runs)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yx::ui {

struct Optionen {
    std::optional<std::string> rootFolder, titel, bibliothekWurzel;
    bool headless = false;
    int64_t beendenNachMs = 0;
    std::string kommandozeile;
    std::string fehler;  // not empty: the options cannot be used
};

Optionen OptionenLesen(const std::vector<std::string>& argumente);
// The root implied by the executable's folder: <X>/Yaxo/Yaxo (any case) gives X.
std::optional<std::string> WurzelAusProgrammOrdner(const std::string& nativeOrdner);
// The single-instance lock's name for a root.
std::string InstanzNameFuer(const std::string& rootFolder);
const char* Aufruf();

}  // namespace yx::ui
