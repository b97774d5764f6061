// The engine's temp file names and the work folder.
//
// Names start in the user's private temp folder: "zul32pa.tmp" (record), "zul32pb.tmp"
// (player), "zul32pc.tmp" (metronome), "zul32p0.tmp" (third file), "zul32pz.tmp". Other
// letters ("zul32p" + ('a' + n) + ".tmp") name the pads' and previews' files. Once per
// process, setting a work folder on a drive with more room may move the record, player and
// third names into a private subfolder of the work folder as "zul01.tmp", "zul02.tmp",
// "zul03.tmp"; a name already handed out never moves. Every name is at most 219
// characters so that callers' 220-byte buffers hold it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yx::engine {

class EnginePlatform;

inline constexpr size_t kMaxTempNameChars = 219;
inline constexpr size_t kWorkFolderBuffer = 248;  // the work folder with its terminator
inline constexpr size_t kTempFolderChars = 250;

class EngineTempFiles {
public:
    enum Slot { kRecord = 0, kPlayer = 1, kMetronome = 2, kThird = 3, kLast = 4 };

    // Takes the system's temp folder, creates it and builds the five names; probes the
    // folder with an 8-byte file. False (logged) when the probe fails; the names stay and
    // their users fail through their own results.
    bool setUp(EnginePlatform& p);
    void clear();

    // Stores the work folder ("\" appended when missing). False and the old folder kept
    // when it does not fit.
    bool setWorkFolder(EnginePlatform& p, std::string_view folder);
    const std::string& workFolder() const { return workFolder_; }
    const std::string& tempFolder() const { return tempFolder_; }
    const std::string& name(Slot s) const { return names_[s]; }

    // AGetString: 0 record, 1 player, 20 third file, other n in 0..25 the lettered name.
    // Empty for any other n.
    std::string handOut(int32_t which);

    // The temp folder choice; returns the record size limit in bytes.
    int64_t chooseFolder(EnginePlatform& p);
    bool moved() const { return moved_; }

    // Record size limit for a drive with `a` free megabytes.
    static int64_t recordLimitFor(int32_t freeMb);
    // Drive index (0 = a) of a Windows path, -1 when it has no drive letter.
    static int driveOf(std::string_view path);

private:
    std::string lettered(int32_t n) const;
    std::string tempFolder_;
    std::string workFolder_;
    std::string names_[5];
    bool moveDecided_ = false;
    bool moved_ = false;
    bool handedOut_ = false;  // name 0, 1 or 20 has left the engine
};

}  // namespace yx::engine
