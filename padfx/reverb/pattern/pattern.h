// The reverb constants file ("pattern.dat"): candidate delay lengths, mixing matrices and
// rooms made of walls, as whitespace-separated words and numbers read front to back by
// formatted extraction. A number that cannot be read counts as 0 and leaves the stream
// failed (so every later number reads as 0 too); reading ends without error at the first
// room name that cannot be read.
//
// Reading refuses sizes beyond the caps before allocating anything; validate() then checks
// that every design the reverb can make from the data is finite and cannot grow: every
// mixing matrix is orthogonal (M M^T = I within kOrthogonalTolerance, entry by entry), and
// every other number that scales a feedback path (the walls' reflection gains, from which
// the line gains are made) lies in 0..1. The network's loop gain is then at most 1 whatever
// the decay and damping (both limited to 0..1 by the front).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yx::padfx::pattern {

inline constexpr int32_t kMaxCandidates = 65536;
inline constexpr int32_t kMaxMatrices = 16;
inline constexpr int32_t kMaxRooms = 256;
inline constexpr int32_t kMaxWalls = 64;
inline constexpr int32_t kMaxDelay = 1048576;
// Walls lie within 256 room units of the origin (3 km at the default scale), so every
// reflection delay stays below the candidate cap.
inline constexpr double kMaxWallDistance = 256.0;
inline constexpr int32_t kMinCandidates = 12;  // the lines of the default network size
inline constexpr int32_t kMinMatrices = 6;     // matrices k = 0..5
inline constexpr double kOrthogonalTolerance = 1e-6;

struct Wall {
    double nx, ny, nz;  // unit normal
    double distance;    // from the origin along the normal, in room units
    double gain;        // reflection gain
};

struct Room {
    std::string name;
    std::vector<Wall> walls;
};

struct Matrix {
    int32_t size = 0;
    std::vector<float> values;  // row by row
    float at(int32_t row, int32_t column) const { return values[static_cast<size_t>(row) * size + column]; }
};

struct Constants {
    std::vector<int32_t> candidates;  // sorted, without duplicates
    std::vector<Matrix> matrices;     // matrix k is (2k + 2) x (2k + 2)
    std::vector<Room> rooms;
};

struct ReadResult {
    std::optional<Constants> constants;  // empty when refused
    std::string error;                   // why it was refused
};

// Reads the text as the reverb does; refuses sizes beyond the caps and matrices of the
// wrong size. Does not validate values.
ReadResult parse(std::string_view text);
// Checks the rules every design relies on. Returns an empty string when the data is usable.
std::string validate(const Constants& constants);
// parse + validate.
ReadResult parseAndValidate(std::string_view text);
// Reads a native file; refuses a missing file and files larger than 64 MiB.
ReadResult readFile(const std::string& nativePath);

}  // namespace yx::padfx::pattern
