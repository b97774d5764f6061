// The class registry of the program: ProgIDs and class ids mapped to component libraries,
// held in the registry store (HKCR) the way component self-registration writes them.
//
// Creating by ProgID finds the class id and the registered library, loads the library
// with the library loader (only from the program's component folders: the program folder
// and the system folder by default), attaches it to this process and asks its class
// object for an instance. Every failure is a Status; nothing is loaded from a path that
// was not registered under a component folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/component.h"
#include "platform/com/object.h"
#include "platform/sys/process.h"
#include "platform/sys/version.h"

namespace yx::com {

// ---- component folders ----
// Windows or native folders. The default is the program folder and the system folder.
void setComponentFolders(std::vector<std::string> folders);
void addComponentFolder(std::string_view folder);
std::vector<std::string> componentFolders();
// True when the native file lies inside one of the component folders (links resolved).
bool isInComponentFolder(std::string_view nativeFile);

// ---- registration ----
// What the registration tool does: load the library from `path` (Windows or native),
// attach it, and call its DllRegisterServer / DllUnregisterServer.
Status registerLibrary(std::string_view path);
Status unregisterLibrary(std::string_view path);
// Registers a class of this program (or a stand-in whose library registers nothing itself)
// as living in `libraryPath`.
Status registerClass(const ClassInfo& info, std::string_view libraryPath);
Status unregisterClass(const ClassInfo& info);

// Stand-ins for objects the program creates by ProgID that are not components of ours:
// the ProgID is mapped to one of our outside libraries. The known ones:
//   "microsoft.xmldom"             -> xmldom.dll
//   "Scratch_DLL.Hyper"            -> Scratch_DLL.dll
//   "YX_EQUALIZERLib.Yx_equalizer" -> yx_equalizer.ocx
struct StandIn {
    std::string_view progId;
    std::string_view library;
};
const std::vector<StandIn>& knownStandIns();
// Maps every known stand-in to its library in `folder` (a component folder).
Status registerStandIns(std::string_view folder);

// ---- lookup ----
struct RegisteredClass {
    std::string progId, classId, name, library;
    std::string typeLibName, typeLibId;
    std::string dispatchName, dispatchIid, eventsName, eventsIid;
};
// By ProgID or by "{class id}" (case-insensitive).
std::optional<RegisteredClass> findClass(std::string_view progIdOrClassId);
std::vector<RegisteredClass> listClasses();

// ---- creation ----
Status createObject(std::string_view progIdOrClassId, Ref<Object>& out);

// Calls a library's own DllRegisterServer/DllUnregisterServer as the program does when it
// binds them by name (the library is loaded and attached first). Unlike the registration
// tool, which registers what its caller names, the program only loads from its component
// folders.
Status callRegisterEntry(std::string_view path, bool unregister);

// ---- versions ----
// The version record of a library file; nullopt when it has none.
std::optional<sys::Version> libraryFileVersion(std::string_view path);
// The automation form of a version: major, minor (3 digits), revision (3 digits) as one
// number; 1.2.0.391 gives 1002391.
int32_t versionNumber(const sys::Version& v);
// True when the library file's version is newer than the version an object reports, so
// the library must be registered again; a file without a version record compares as
// `floor`.
bool fileIsNewer(int32_t objectVersion, std::string_view libraryPath, int32_t floor = 0);

// ---- the registration tool ----
// Starts the registration tool by argument vector (never through a shell): tool /s [/u]
// library. toolPath is the tool's Windows or native path. With wait, the result holds the
// tool's exit code.
sys::SpawnResult runRegistrationTool(std::string_view toolPath, std::string_view libraryPath, bool unregister,
                                     bool silent = true, bool wait = false);

}  // namespace yx::com
