#include "app/main/installation_binding.h"

#include "platform/sys/library.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

#ifdef YX_WITH_COM
#include "platform/com/classes.h"
#endif

namespace yx::app {
namespace {

class ModuleRegistration : public ui::InstallationServices {
  public:
    void DllRegisterServer(const std::string& moduleHandle) override {
        // Never through the loader's search: only the copy in the program folder counts. A
        // missing library is absorbed.
        const std::string pfad = sys::programFolder() + moduleHandle + ".dll";
        if (!sys::resolveLibraryPath(pfad)) {
            sys::debugLog("DllRegisterServer: " + moduleHandle + " is not in the program folder");
            return;
        }
#ifdef YX_WITH_COM
        if (!com::callRegisterEntry(pfad, false)) sys::debugLog("DllRegisterServer: " + moduleHandle + " failed");
#else
        sys::SharedLibrary lib;
        if (!lib.load(pfad)) return;
        if (auto fn = lib.function<int32_t (*)()>("DllRegisterServer")) fn();
#endif
    }
};

}  // namespace

std::unique_ptr<ui::InstallationServices> installationBinding() {
    return std::make_unique<ModuleRegistration>();
}

}  // namespace yx::app
