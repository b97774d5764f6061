#include "app/main/installation_binding.h"

#include "app/ui/install/component_install.h"
#include "platform/sys/library.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

#include "platform/com/classes.h"

namespace yx::app {
namespace {

class ModuleRegistration : public ui::InstallationServices {
  public:
    explicit ModuleRegistration(const core::Edition& ed) : ed_(ed) {}

    // "register" or "unregister": one pass over the component list.
    void KomponentenInstallieren(const std::string& pass) override {
        ui::install::ComponentInstaller installer(sys::programFolder(), sys::systemFolder());
        installer.KomponentenInstallieren(ed_, pass == "unregister");
        for (const std::string& line : installer.log) sys::debugLog("install: " + line);
    }

    void DllRegisterServer(const std::string& moduleHandle) override {
        // Never through the loader's search: only the copy in the program folder counts. A
        // missing library is absorbed.
        const std::string path = sys::programFolder() + moduleHandle + ".dll";
        if (!sys::resolveLibraryPath(path)) {
            sys::debugLog("DllRegisterServer: " + moduleHandle + " is not in the program folder");
            return;
        }
        if (!com::callRegisterEntry(path, false)) sys::debugLog("DllRegisterServer: " + moduleHandle + " failed");
    }

  private:
    const core::Edition& ed_;
};

}  // namespace

std::unique_ptr<ui::InstallationServices> installationBinding(const core::Edition& ed) {
    return std::make_unique<ModuleRegistration>(ed);
}

}  // namespace yx::app
