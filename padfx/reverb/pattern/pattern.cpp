/*
 * Turns the constants text into candidate delays, mixing matrices and rooms, refusing oversized
 * counts while reading and checking values afterwards. parse reads in a fixed order: candidate
 * count and values, matrix count and each matrix's size and entries, then rooms until a name can
 * no longer be read. readFile bounds the file size, reads it whole and hands it to
 * parseAndValidate, which runs parse then validate; every refusal carries a reason string.
 */
#include "padfx/reverb/pattern/pattern.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <locale>
#include <set>
#include <sstream>

namespace yx::padfx::pattern {

namespace {

// 64 << 20 = 67108864 bytes, the 64 MiB limit.
constexpr std::streamoff kMaxFileBytes = 64 << 20;

template <typename T>
T readValue(std::istream& in) {
    // Once the stream has failed, extraction stores nothing, so the 0 then comes from this
    // initialisation.
    T v{};
    in >> v;  // a failed extraction stores 0 and leaves the stream failed
    return v;
}

ReadResult refuse(std::string why) { return ReadResult{std::nullopt, std::move(why)}; }

// Whether M M^T is the identity within the tolerance, entry by entry (in double, so the
// check itself adds no rounding worth speaking of).
bool orthogonal(const Matrix& m) {
    // M M^T is symmetric, so only j ≥ i is checked; the negated comparison also rejects NaN.
    // Example: rows (1, 1) and (0, 1) give a first diagonal entry of 2 and fail.
    for (int32_t i = 0; i < m.size; ++i) {
        for (int32_t j = i; j < m.size; ++j) {
            double dot = 0.0;
            for (int32_t c = 0; c < m.size; ++c) dot += static_cast<double>(m.at(i, c)) * m.at(j, c);
            if (!(std::fabs(dot - (i == j ? 1.0 : 0.0)) <= kOrthogonalTolerance)) return false;
        }
    }
    return true;
}

}  // namespace

ReadResult parse(std::string_view text) {
    std::istringstream in{std::string(text)};
    // The classic locale keeps '.' as the decimal point whatever the process locale is.
    in.imbue(std::locale::classic());
    Constants c;

    // A negative count reads no candidates; duplicates collapse in the set, so "3 5 5 2" yields
    // {2, 5}.
    const int32_t candidateCount = readValue<int32_t>(in);
    if (candidateCount > kMaxCandidates) return refuse("too many candidate delays");
    std::set<int32_t> candidates;
    for (int32_t i = 0; i < candidateCount; ++i) candidates.insert(readValue<int32_t>(in));
    c.candidates.assign(candidates.begin(), candidates.end());

    const int32_t matrixCount = readValue<int32_t>(in);
    if (matrixCount > kMaxMatrices) return refuse("too many matrices");
    for (int32_t k = 0; k < matrixCount; ++k) {
        Matrix m;
        m.size = readValue<int32_t>(in);
        // The size is checked before resize, so the largest allocation is 32 x 32 floats (k = 15);
        // matrix 0 is 2 x 2 and matrix 5 is 12 x 12.
        if (m.size != 2 * k + 2) return refuse("matrix " + std::to_string(k) + " has the wrong size");
        m.values.resize(static_cast<size_t>(m.size) * m.size);
        for (float& v : m.values) v = readValue<float>(in);
        c.matrices.push_back(std::move(m));
    }

    while (true) {
        Room room;
        // This read fails at the end of the text and also whenever an earlier number failed, so a
        // bad number anywhere above leaves no rooms and validate reports "no room"; the room cap
        // is tested only after a name was read.
        if (!(in >> room.name)) break;
        if (c.rooms.size() >= static_cast<size_t>(kMaxRooms)) return refuse("too many rooms");
        const int32_t wallCount = readValue<int32_t>(in);
        if (wallCount > kMaxWalls) return refuse("room " + room.name + " has too many walls");
        for (int32_t i = 0; i < wallCount; ++i) {
            Wall w;
            w.nx = readValue<double>(in);
            w.ny = readValue<double>(in);
            w.nz = readValue<double>(in);
            w.distance = readValue<double>(in);
            w.gain = readValue<double>(in);
            room.walls.push_back(w);
        }
        c.rooms.push_back(std::move(room));
    }
    return ReadResult{std::move(c), {}};
}

std::string validate(const Constants& c) {
    if (c.candidates.size() < static_cast<size_t>(kMinCandidates)) return "fewer than 12 candidate delays";
    // The size check above guarantees front and back exist, and since the set sorted the
    // candidates they are the minimum and maximum.
    if (c.candidates.front() < 1 || c.candidates.back() > kMaxDelay) return "a candidate delay is out of range";
    if (c.matrices.size() < static_cast<size_t>(kMinMatrices)) return "fewer than 6 matrices";
    for (size_t k = 0; k < c.matrices.size(); ++k) {
        for (float v : c.matrices[k].values)
            if (!std::isfinite(v)) return "a matrix entry is not finite";
        // A mixing matrix with a gain above one makes the late network grow without bound.
        if (!orthogonal(c.matrices[k])) return "matrix " + std::to_string(k) + " is not orthogonal";
    }
    if (c.rooms.empty()) return "no room";
    for (const Room& room : c.rooms) {
        if (room.walls.size() < 2) return "room " + room.name + " has fewer than two walls";
        for (const Wall& w : room.walls) {
            if (!std::isfinite(w.nx) || !std::isfinite(w.ny) || !std::isfinite(w.nz) || !std::isfinite(w.distance) ||
                !std::isfinite(w.gain))
                return "room " + room.name + " has a wall number that is not finite";
            const double length = std::sqrt(w.nx * w.nx + w.ny * w.ny + w.nz * w.nz);
            // Example: the normal (0.6, 0.8, 0) has length 1 and passes.
            if (std::fabs(length - 1.0) > 0.001) return "room " + room.name + " has a normal that is not of unit length";
            if (w.gain < 0.0 || w.gain > 1.0) return "room " + room.name + " has a reflection gain outside 0..1";
            if (std::fabs(w.distance) > kMaxWallDistance) return "room " + room.name + " has a wall too far away";
        }
    }
    return {};
}

ReadResult parseAndValidate(std::string_view text) {
    ReadResult r = parse(text);
    if (!r.constants) return r;
    std::string why = validate(*r.constants);
    if (!why.empty()) return refuse(std::move(why));
    return r;
}

ReadResult readFile(const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary);
    if (!file.is_open()) return refuse("cannot open the constants file");
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // A failed tellg returns -1 and is refused here too. An empty file reads as zero candidates
    // and then fails validate with "fewer than 12 candidate delays".
    if (size < 0 || size > kMaxFileBytes) return refuse("the constants file is too large");
    file.seekg(0, std::ios::beg);
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && !file.read(text.data(), size)) return refuse("cannot read the constants file");
    return parseAndValidate(text);
}

}  // namespace yx::padfx::pattern
