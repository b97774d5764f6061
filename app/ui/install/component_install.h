// Self-installation of the shared components: each component file is copied from the
// program folder into the system folder when the copy there is missing or older, and the
// controls and servers just copied are registered there. The registration tool always runs
// from the program folder, by argument vector, and is waited for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/edition.h"
#include "platform/sys/files.h"

namespace yx::ui::install {

// One row of the component list: the name the list gives, the file of ours behind it (empty:
// nothing of ours stands behind it, the row is skipped like a missing source), whether a
// copy is registered, and the editions it belongs to (empty: all).
struct Component {
    const char* name;
    const char* file;
    bool registers;
    std::vector<core::EditionKind> editions;
};

// The rows in the order of handling.
const std::vector<Component>& ComponentList();

// What a pass touches; the defaults are the system services.
struct InstallPorts {
    // Copies the open source's bytes into the open temporary target; false when it could not.
    std::function<bool(sys::FileHandle source, sys::FileHandle target)> copyContent;
    // Runs the registration tool on a library (waited for); false when it could not start
    // or failed.
    std::function<bool(const std::string& tool, const std::string& library, bool unregister)> registration;
    // Calls a library's own DllRegisterServer / DllUnregisterServer in place.
    std::function<bool(const std::string& library, bool unregister)> registerEntry;
};
InstallPorts systemPorts();

class ComponentInstaller {
  public:
    // quelle and ziel are Windows folders ending in "\".
    ComponentInstaller(std::string InstallQuelle, std::string SystemOrdner, InstallPorts ports = systemPorts());

    // KomponentenInstallieren: one pass over the list and the edition's module library.
    void KomponentenInstallieren(const core::Edition& ed, bool AbmeldeDurchgang);
    void KomponenteKopieren(const std::string& name);
    void KomponenteRegistrieren(const std::string& name, bool AbmeldeDurchgang);
    // True when it copied quelle over ziel.
    bool KopiereWennNeuer(const std::string& quelle, const std::string& ziel);

    // What the passes did, in order ("copy x", "register x", "unregister x", "entry x").
    std::vector<std::string> log;

  private:
    std::string source_, system_;
    InstallPorts ports_;
};

// The modification time as the rule compares it: date yyyymmdd and time hhnnss (local time).
struct Stamp {
    int32_t date = 0, time = 0;
};
Stamp stampOf(uint64_t filetime);

}  // namespace yx::ui::install
