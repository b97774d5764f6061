// Reading the embedded version record of a file without loading it.
#include "platform/sys/version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/sys/library.h"
#include "platform/sys/paths.h"

namespace yx::sys {
namespace {

// Compared whole against each candidate's first 12 bytes; it must stay byte-identical to the
// marker that YX_VERSION_RECORD writes.
constexpr char kMarker[12] = {'\x7f', 'Y', 'X', '-', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '\x01'};

// Reads a file in chunks that overlap by one record, so a record that straddles two chunks
// is still found.
std::optional<Version> scanFile(const std::string& native) {
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Only regular files are scanned; a folder or device gives nullopt.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    constexpr size_t kChunk = 1 << 20;
    // A record straddling two chunks has at most 23 bytes in the earlier chunk, so keeping the
    // last 23 lets the next pass see it whole.
    constexpr size_t kOverlap = sizeof(VersionRecord) - 1;
    std::vector<char> buf(kChunk + kOverlap);
    size_t kept = 0;
    std::optional<Version> found;
    for (;;) {
        // Each read lands after the kept bytes, so kept plus kChunk always fits in buf. A read
        // error ends the scan with nullopt.
        const ssize_t n = read(fd, buf.data() + kept, kChunk);
        if (n < 0) break;
        const size_t have = kept + static_cast<size_t>(n);
        if (auto v = findVersionRecord(buf.data(), have)) {
            found = v;
            break;
        }
        if (n == 0) break;
        // For example, after a full 1 MiB read the last 23 bytes move to the front; after a first
        // read of 10 bytes, all 10 are kept.
        kept = std::min(have, kOverlap);
        std::memmove(buf.data(), buf.data() + have - kept, kept);
    }
    close(fd);
    return found;
}

}  // namespace

std::string Version::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
           std::to_string(revision);
}

std::optional<Version> findVersionRecord(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    const char* end = p + size;
    // The size test keeps the subtraction below from wrapping around; the loop ends once fewer
    // than 24 bytes remain from p.
    while (size >= sizeof(VersionRecord) && p + sizeof(VersionRecord) <= end) {
        const void* hit =
            std::memchr(p, kMarker[0], static_cast<size_t>(end - p) - (sizeof(VersionRecord) - 1));
        if (!hit) break;
        p = static_cast<const char*>(hit);
        if (std::memcmp(p, kMarker, sizeof kMarker) == 0) {
            VersionRecord r;
            // Copied into a local record because p may be unaligned.
            std::memcpy(&r, p, sizeof r);
            // A marker whose numbers do not match the check is skipped, and the scan moves on by
            // one byte.
            if (r.check == versionRecordCheck(r.major, r.minor, r.build, r.revision))
                return Version{r.major, r.minor, r.build, r.revision};
        }
        ++p;
    }
    return std::nullopt;
}

std::optional<Version> fileVersion(std::string_view path) {
    if (path.empty()) return std::nullopt;
    // Absolute paths are read as native paths; other paths go through the path service and must
    // exist there.
    if (path.front() == '/') {
        if (auto v = scanFile(std::string(path))) return v;
    } else if (auto native = toNative(path)) {
        struct stat st {};
        if (stat(native->c_str(), &st) == 0) return scanFile(*native);
    }
    // "Yaxo_m01.dll" and the like: the library it stands for.
    if (auto lib = resolveLibraryPath(path)) return scanFile(*lib);
    return std::nullopt;
}

std::optional<Version> parseVersion(std::string_view text) {
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t index = 0;
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Checking after every digit stops the value well before uint32 overflow; "1.70000"
            // fails once 70000 exceeds 0xFFFF.
            parts[index] = parts[index] * 10 + static_cast<uint32_t>(c - '0');
            if (parts[index] > 0xFFFF) return std::nullopt;
            digit = true;
        } else if (c == '.' && digit && index < 3) {
            ++index;
            digit = false;
        } else {
            return std::nullopt;
        }
    }
    // Empty text or a trailing dot such as "1.2." fails; "1.2" gives 1.2.0.0.
    if (!digit) return std::nullopt;
    return Version{static_cast<uint16_t>(parts[0]), static_cast<uint16_t>(parts[1]),
                   static_cast<uint16_t>(parts[2]), static_cast<uint16_t>(parts[3])};
}

}  // namespace yx::sys
