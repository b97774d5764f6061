/*
 * Registers a module library found by absolute path in the program folder. With YX_MIT_COM the COM
 * helper calls its registration entry; otherwise the library is loaded and its exported
 * DllRegisterServer is called directly. Each installationBindung call hands out a new registration
 * object.
 */
#include "app/main/installation_bindung.h"

#include "platform/sys/library.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

#ifdef YX_MIT_COM
#include "platform/com/classes.h"
#endif

namespace yx::app {
namespace {

class ModulRegistrierung : public ui::InstallationsDienste {
  public:
    void DllRegisterServer(const std::string& modul) override {
        // Never through the loader's search: only the copy in the program folder counts. A
        // missing library is absorbed.
        const std::string pfad = sys::programFolder() + modul + ".dll";
        if (!sys::resolveLibraryPath(pfad)) {
            sys::debugLog("DllRegisterServer: " + modul + " is not in the program folder");
            return;
        }
#ifdef YX_MIT_COM
        if (!com::callRegisterEntry(pfad, false)) sys::debugLog("DllRegisterServer: " + modul + " failed");
#else
        sys::SharedLibrary lib;
        // A library that exists but fails to load is skipped without a log line.
        if (!lib.load(pfad)) return;
        // The entry's return value is ignored.
        if (auto fn = lib.function<int32_t (*)()>("DllRegisterServer")) fn();
#endif
    }
};

}  // namespace

std::unique_ptr<ui::InstallationsDienste> installationBindung() {
    return std::make_unique<ModulRegistrierung>();
}

}  // namespace yx::app
