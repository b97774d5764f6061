// Version records of our own libraries and programs. Each shared library or program that
// has a version embeds one record with
//
//     YX_VERSION_RECORD(1, 2, 0, 280);
//
// at namespace scope in exactly one of its source files (never in a static library: one
// record per file). The record is a fixed 24-byte block with a marker, found by scanning the
// file, so a version is read without loading the file.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yx::sys {

struct Version {
    uint16_t major = 0, minor = 0, build = 0, revision = 0;

    auto operator<=>(const Version&) const = default;
    // The two 32-bit halves of a file version: major.minor and build.revision.
    uint32_t high() const { return (uint32_t{major} << 16) | minor; }
    uint32_t low() const { return (uint32_t{build} << 16) | revision; }
    std::string text() const;  // "1.2.0.280"
};

// The embedded layout. The marker is 12 bytes; check = a fixed mix of the four numbers,
// so a stray marker in other data is not taken for a record.
struct VersionRecord {
    char marker[12];
    uint16_t major, minor, build, revision;
    uint32_t check;
};
static_assert(sizeof(VersionRecord) == 24, "the record layout is fixed");

constexpr uint32_t versionRecordCheck(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision) {
    return ((uint32_t{major} << 16 | minor) ^ (uint32_t{build} << 16 | revision) ^ 0x5958564Eu) * 2654435761u;
}

// The version embedded in a file (a native path, or a Windows path or library name
// resolved like resolveLibraryPath / the path service); nullopt when the file cannot be read
// or holds no valid record.
std::optional<Version> fileVersion(std::string_view path);
// The same for bytes already in memory.
std::optional<Version> findVersionRecord(const void* data, size_t size);
// Parses "1.2.3.4" (missing parts are 0); nullopt for anything else.
std::optional<Version> parseVersion(std::string_view text);

}  // namespace yx::sys

#define YX_VERSION_RECORD(major, minor, build, revision)                    \
    extern "C" __attribute__((used, visibility("default")))                 \
    const ::yx::sys::VersionRecord yx_version_record = {                    \
        {'\x7f', 'Y', 'X', '-', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '\x01'}, \
        (major),                                                            \
        (minor),                                                            \
        (build),                                                            \
        (revision),                                                         \
        ::yx::sys::versionRecordCheck((major), (minor), (build), (revision))}
