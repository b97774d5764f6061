/*
 * Tracks, and later removes, what interrupted exports leave behind. noteExportFolder records each
 * folder an export writes into, in a CRLF list file in the private temp folder that holds at most
 * 32 entries. createExportSound makes the export's sound file in that same temp folder. At start,
 * removeExportLeftovers reads the list and drops folders that no longer exist. It then deletes
 * part files in the remaining folders and export sounds in the temp folder, but only those written
 * before the FILETIME cutoff that fileTimeNow supplies.
 */
#include "app/song/services/export_leftovers.h"

#include <algorithm>
#include <chrono>

#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace {

// The export sound: this prefix, 8 random hex digits (createTempFile's), this extension.
constexpr std::string_view kSoundPrefix = "export";
constexpr std::string_view kSoundExtension = ".wav";
constexpr size_t kSoundDigits = 8;
// The list of folders exports wrote into, in the private temp folder; the oldest go first.
constexpr std::string_view kFolderList = "export-folders";
constexpr size_t kMostFolders = 32;
constexpr uint64_t kFiletimeUnixEpoch = 116444736000000000ull;  // 1970-01-01 as a FILETIME

bool isExportSoundName(std::string_view name) {
    // The name must be exactly 17 characters: export, then 8 lowercase hex digits, then .wav.
    // Upper-case digits or any other length do not match.
    if (name.size() != kSoundPrefix.size() + kSoundDigits + kSoundExtension.size() ||
        name.substr(0, kSoundPrefix.size()) != kSoundPrefix || name.substr(name.size() - kSoundExtension.size()) != kSoundExtension)
        return false;
    return name.substr(kSoundPrefix.size(), kSoundDigits).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string listPath() {
    std::string path = sys::tempFolder();
    // An unknown temp folder gives an empty path, which makes both reading and writing the list do
    // nothing.
    if (!path.empty()) path += kFolderList;
    return path;
}

std::vector<std::string> notedFolders() {
    std::vector<std::string> folders;
    const std::string path = listPath();
    if (path.empty()) return folders;
    const std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(path);
    if (!bytes) return folders;
    for (const std::string& line : kit::split(std::string(bytes->begin(), bytes->end()), "\r\n"))
        if (!kit::trim(line).empty()) folders.push_back(line);
    return folders;
}

void keepFolders(const std::vector<std::string>& folders) {
    const std::string path = listPath();
    if (path.empty()) return;
    std::string text;
    for (const std::string& f : folders) text += f + "\r\n";
    // An empty list is written only over an existing file, so no empty list file is ever created.
    if (text.empty() && !sys::fileExists(path)) return;
    if (!sys::writeWorkFileAtomicIfChanged(path, text.data(), text.size()))
        sys::debugLog("export: the list of export folders could not be written");
}

// Removes the files of `folder` that `ours` names and that were last written before `before`.
void sweep(const std::string& folder, bool (*ours)(std::string_view), uint64_t before, std::vector<std::string>& removed) {
    // folder must end in a backslash, because the listing pattern and the deleted paths are built
    // by plain concatenation.
    for (const sys::DirEntry& e : sys::listFolder(folder + "*")) {
        // Files written at or after before are left alone, so a cutoff taken at start spares what
        // this run writes. A delete that fails is skipped silently.
        if (!e.isFile() || !ours(e.name) || e.writeTime >= before) continue;
        if (sys::deleteFile(folder + e.name)) {
            removed.push_back(folder + e.name);
            sys::debugLog("start: removed what an earlier run's export left: " + folder + e.name);
        }
    }
}

}  // namespace

std::optional<std::string> createExportSound() {
    return sys::createTempFile(kSoundPrefix, kSoundExtension);
}

void noteExportFolder(std::string_view folder) {
    const std::string f = sys::withTrailingBackslash(folder);
    std::vector<std::string> folders = notedFolders();
    // A folder already listed, compared without regard to case, leaves the file untouched.
    if (std::any_of(folders.begin(), folders.end(), [&](const std::string& n) { return kit::equalText(n, f); })) return;
    folders.push_back(f);
    // Past 32 entries the oldest are dropped from the front: with 33 noted, the first one goes.
    if (folders.size() > kMostFolders) folders.erase(folders.begin(), folders.end() - kMostFolders);
    keepFolders(folders);
}

std::vector<std::string> removeExportLeftovers(uint64_t before) {
    std::vector<std::string> removed;
    std::vector<std::string> kept;
    for (const std::string& folder : notedFolders()) {
        if (!sys::folderExists(folder)) continue;  // gone: no longer worth a look
        kept.push_back(folder);
        sweep(folder, [](std::string_view n) { return sys::isPartFileName(n); }, before, removed);
    }
    // The list is rewritten with only the folders still present, before the temp folder is swept.
    keepFolders(kept);
    if (const std::string temp = sys::tempFolder(); !temp.empty()) sweep(temp, isExportSoundName, before, removed);
    return removed;
}

uint64_t fileTimeNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // Nanoseconds since 1970 divided by 100 give FILETIME ticks, shifted by the 1601-to-1970
    // offset. At the Unix epoch the result is exactly kFiletimeUnixEpoch.
    return kFiletimeUnixEpoch + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

}  // namespace yx::song
