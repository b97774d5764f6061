/*
 * Builds and hands out the engine's temp file names. setUp derives the five names from the
 * platform's temp folder and probes that folder with a small write. setWorkFolder only stores a
 * folder; chooseFolder later decides, at most once, whether to move the record, player and third
 * names into a fresh private subfolder of it, and returns a record size limit for whichever drive
 * the record name ends up on. Once handOut has given out one of those three names, chooseFolder no
 * longer moves them.
 */
#include "engine/temp_files.h"

#include <algorithm>
#include <array>

#include "engine/platform_bundle.h"
#include "platform/sys/paths.h"

namespace yx::engine {
namespace {

constexpr const char* kBaseNames[5] = {"zul32pa.tmp", "zul32pb.tmp", "zul32pc.tmp", "zul32p0.tmp", "zul32pz.tmp"};
constexpr size_t kLongestName = 11;  // "zul32pa.tmp"

}  // namespace

void EngineTempFiles::clear() {
    tempFolder_.clear();
    workFolder_.clear();
    for (auto& n : names_) n.clear();
}

bool EngineTempFiles::setUp(EnginePlatform& p) {
    std::string folder = sys::withTrailingBackslash(p.tempFolder());
    for (auto& n : names_) n.clear();
    // Also rejects a folder that would push the longest base name past kMaxTempNameChars: a
    // 209-character folder plus 11 gives 220, which is refused.
    if (folder.empty() || folder.size() > kTempFolderChars || folder.size() + kLongestName > kMaxTempNameChars) {
        p.debugLog("engine: no usable temp folder");
        tempFolder_.clear();
        return false;
    }
    tempFolder_ = folder;
    // The result is not checked; the probe below decides whether the folder is usable.
    p.createFolder(tempFolder_);
    for (int i = 0; i < 5; ++i) names_[i] = tempFolder_ + kBaseNames[i];
    // moveDecided_ is not reset here, so once a move has been decided, rebuilding the names with a
    // later setUp never moves them again.
    moved_ = false;
    // The folder must take a file: write 8 bytes and read the size back.
    static constexpr std::array<uint8_t, 8> kProbe{};
    // A missing size or a size of zero counts as a failed probe.
    const bool ok = p.writeFile(names_[kRecord], kProbe) && p.fileSize(names_[kRecord]).value_or(0) > 0;
    if (!ok) p.debugLog("engine: temp folder not writable: " + tempFolder_);
    return ok;
}

bool EngineTempFiles::setWorkFolder(EnginePlatform& p, std::string_view folder) {
    std::string f = sys::withTrailingBackslash(folder);
    // The +1 leaves room for the terminator, so at most 247 characters fit, counting the appended
    // backslash.
    if (f.size() + 1 > kWorkFolderBuffer) {
        p.debugLog("engine: work folder too long, kept the old one");
        return false;
    }
    workFolder_ = f;
    return true;
}

int EngineTempFiles::driveOf(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return -1;
    // OR-ing with 0x20 lowercases an ASCII letter, so "C:\x" and "c:\x" both give 2.
    const char c = char(path[0] | 0x20);
    return (c >= 'a' && c <= 'z') ? c - 'a' : -1;
}

int64_t EngineTempFiles::recordLimitFor(int32_t freeMb) {
    // An unknown drive also arrives here as 0, because freeOf returns 0 for it. 0 is read as 60,
    // 1..7 as 0, and anything above 1500 as 1500; then 5 MB is taken off. For example, 100 gives
    // 95 x 1048576 = 99614720 bytes, and 3 gives -5242880.
    int64_t f = freeMb;
    if (freeMb == 0) f = 60;
    else if (freeMb >= 1 && freeMb <= 7) f = 0;
    return (std::min<int64_t>(f, 1500) - 5) * 1048576;
}

int64_t EngineTempFiles::chooseFolder(EnginePlatform& p) {
    auto freeOf = [&](std::string_view path) {
        const int d = driveOf(path);
        return d < 0 ? 0 : p.freeMegabytes(d);
    };
    int32_t a = freeOf(names_[kRecord]);
    if (!workFolder_.empty() && !moveDecided_) {
        const int32_t w = freeOf(workFolder_);
        // Moves when the work drive has more than 35 MB free, unless the current drive has more
        // than 25 MB and the work drive leads it by 50 MB or less. For example, a = 100, w = 140
        // stays; w = 200 moves; a = 20, w = 40 moves.
        if (w > 35 && !(a > 25 && int64_t(w) - 50 <= a)) {
            moveDecided_ = true;
            if (handedOut_) {
                p.debugLog("engine: temp names already in use, not moved");
            } else if (auto sub = p.createPrivateSubfolder(workFolder_, "zultmp");
                       sub && sub->size() + 9 <= kMaxTempNameChars) {
                names_[kRecord] = *sub + "zul01.tmp";
                names_[kPlayer] = *sub + "zul02.tmp";
                names_[kThird] = *sub + "zul03.tmp";
                moved_ = true;
                // The limit is then taken from the work drive's free room.
                a = w;
            } else {
                p.debugLog("engine: no private folder in the work folder, temp names not moved");
            }
        } else {
            moveDecided_ = true;
        }
    }
    return recordLimitFor(a);
}

std::string EngineTempFiles::lettered(int32_t n) const {
    if (tempFolder_.empty()) return {};
    // Lettered names always use the temp folder, even after a move.
    return tempFolder_ + "zul32p" + char('a' + n) + ".tmp";
}

std::string EngineTempFiles::handOut(int32_t which) {
    switch (which) {
        // 20 maps to the third slot. Other values, including 2 and 4, fall through to lettered
        // names, and lettered(4) is "zul32pe.tmp", not the kLast name.
        case 0: case 1: case 20: {
            const std::string& n = names_[which == 0 ? kRecord : which == 1 ? kPlayer : kThird];
            // An empty name does not count as handed out, so asking before setUp does not block a
            // later move.
            if (!n.empty()) handedOut_ = true;
            return n;
        }
        default: break;
    }
    if (which < 0 || which > 25) return {};
    return lettered(which);
}

}  // namespace yx::engine
