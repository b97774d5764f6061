// The main program's shared system services: the debug log, deleting a file with retries,
// the numbered temporary file names, free space, the system folder, opening a web page and
// the probe for the optional MP3 and decoder libraries. Every service absorbs its own
// failures. The system parts they use come through ServicePlatform, so tests run them on a
// fake clock and a fake file system.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/paths.h"

namespace yx::song {

struct ServicePlatform {
    std::function<int64_t()> now;                               // milliseconds
    std::function<void(int64_t)> pauses;
    std::function<bool(std::string_view)> fileThere;
    std::function<bool(std::string_view)> remove;               // clears the attributes, deletes
    std::function<bool(std::string_view)> folderThere;
    std::function<bool(std::string_view)> makeFolder;
    std::function<sys::DriveType(char)> driveKind;
    std::function<std::optional<uint64_t>(char)> freeBytes;
    std::function<std::string()> tempFolderOf;                      // private temp folder, ends in "\"
    std::function<std::string()> systemFolderOf;                    // "" when unknown
    std::function<bool(const std::vector<std::string>&)> launch; // argv, never a shell string
    // Loads lib by absolute path from the program folder and calls its parameterless entry;
    // false when the library or the entry is missing.
    std::function<bool(std::string_view lib, std::string_view entry)> probe;
    std::function<void(std::string_view)> logFile;               // appends a line to the debug log file
    std::function<void(std::string_view)> warning;                // debug log, when logging is on

    // Bound to the platform layer.
    static ServicePlatform system();
};

class Services {
  public:
    // Refuses a platform without one of the members it calls (kit::UnboundHook names it).
    explicit Services(ServicePlatform p = ServicePlatform::system());

    // Appends text to the debug log in the root's log folder (callers test whether logging is on).
    void LogSchreiben(std::string_view text);
    // Deletes pfad, retrying every 10 ms for at most 800 ms while it stays.
    void DateiLoeschen(std::string_view pfad);
    // folder + "_s_mall" + n + ".tmp" in the private temp folder; an old file of that name
    // is deleted first.
    std::string TempDateiName(int16_t n);
    // Free megabytes on pfad's drive when it is a fixed disk, else 0.
    int32_t FreierPlatzMB(std::string_view pfad);
    void SystemPfadHolen();
    // Opens "http://" + adresse with the desktop's opener. Only host[:port][/path] made of
    // letters, digits and .-_~/%?=&:# is accepted; anything else is refused and logged.
    bool WebSeiteOeffnen(std::string_view adresse);
    // -1 (and Mp3Verfuegbar set) when the MP3 front, zul_kom and bassdec all answer.
    int16_t ZusatzDllsPruefen();
    std::string ExportNameUndRate(std::string_view pfad);

    std::string SystemOrdner;
    int16_t Mp3Verfuegbar = 0;
    int32_t Mp3Rate = 0;

    ServicePlatform& platformSvc() { return p_; }

  private:
    ServicePlatform p_;
};

// Whether adresse may follow "http://" on its way to the desktop's opener.
bool WebAddressValid(std::string_view adresse);

}  // namespace yx::song
