// Processes and the desktop shell: starting programs by argument vector, opening
// documents and web addresses with the desktop's opener, the user's name, memory figures,
// and the single-instance guard with its "come forward" request.
//
// Nothing here builds or parses a shell command line: every argument reaches the child
// exactly as given.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yx::sys {

enum class SpawnMode { NoWait, Wait };

struct SpawnResult {
    bool started = false;
    pid_t pid = 0;
    // With SpawnMode::Wait: the child's exit code, or 128 + signal number when a signal
    // ended it. -1 otherwise.
    int exitCode = -1;
    std::string error;  // why it did not start (or could not be waited for)
};

// Starts nativeProgram (an absolute or relative native path; no search of PATH) with
// args as argv[1..]. workingFolder (native) is the child's current folder when not empty;
// ours never changes. The child gets standard input, output and error and no other open
// file of ours. Children started with NoWait are reaped at later calls.
SpawnResult spawnProgram(const std::string& nativeProgram, const std::vector<std::string>& args,
                         SpawnMode mode = SpawnMode::NoWait, const std::string& workingFolder = {});

// A program named the Windows way ("c:\Yaxo\Yaxo\r_yaxo3d.exe", "REGSVR32.EXE") resolved
// through the path service: the file itself, else the same name without ".exe". Only an
// existing executable file is returned.
std::optional<std::string> resolveProgram(std::string_view windowsPath);

// Opens a web address (http, https, mailto) or a document (a Windows path of an existing
// file or folder that is not a program or a launcher file) with the desktop's opener, without waiting. In
// headless mode (setHeadless(true) or the environment variable YX_HEADLESS set to anything but "" or "0") the
// request is only recorded. False when the target is refused or cannot start.
bool openWithDesktop(std::string_view target, std::string* error = nullptr);
void setHeadless(bool on);
bool headless();
// What openWithDesktop was asked to open (web addresses as given, documents as native
// paths), oldest first, in headless mode only.
std::vector<std::string> recordedOpenRequests();
void clearRecordedOpenRequests();

// The logged-on user's name as Windows-1252 text ("" when unknown).
std::string userName();

// The system memory status figures, in bytes (load in percent of physical memory in use).
// The page file is the kernel's commit limit; the virtual figures are this process's
// address space.
struct MemoryStatus {
    uint32_t loadPercent = 0;
    uint64_t totalPhysical = 0, availablePhysical = 0;
    uint64_t totalPageFile = 0, availablePageFile = 0;
    uint64_t totalVirtual = 0, availableVirtual = 0;
};
std::optional<MemoryStatus> memoryStatus();
// The physical and page-file figures from the text of /proc/meminfo (virtual ones stay 0).
std::optional<MemoryStatus> parseMemInfo(std::string_view meminfo);

// Single-instance guard. The lock is a file "<name>.lock" in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the private temp folder) held with flock for as long as the
// process runs (or until releaseSingleInstance). Beside it a FIFO "<name>.raise" carries
// "come forward" requests from later instances to the first one.
enum class InstanceState { First, AlreadyRunning, Failed };
// name: letters, digits, "_", "-" and "." only (anything else is replaced by "_").
InstanceState acquireSingleInstance(std::string_view name);
void releaseSingleInstance();
// From a later instance: asks the running one to come forward. False when none listens.
bool requestRaise(std::string_view name);
// In the first instance: true when at least one request arrived since the last poll.
bool pollRaiseRequest();
// The folder the guard uses (native).
std::string runtimeFolder();

}  // namespace yx::sys
