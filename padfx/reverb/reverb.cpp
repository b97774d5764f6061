/*
 * Builds the two reverb blocks from the constants and room settings. design mirrors both speakers
 * in each wall of the chosen room and runs the head model on each image to make one early tap per
 * wall; it then derives pair modes from the walls, fits them to the late network's line count,
 * picks a distinct candidate delay for each and gives every line a gain, stereo weights and random
 * angles for cDiffusion.
 */
#include "padfx/reverb/reverb.h"

#include <algorithm>
#include <cmath>

#include "padfx/arith.h"
#include "padfx/random.h"

namespace yx::padfx {

namespace {

// Rounds a finite value to the nearest integer, halves away from zero; anything else is 0.
int32_t roundDelay(double samples) {
    if (!std::isfinite(samples) || samples < 0.0) return 0;
    return static_cast<int32_t>(std::min(std::round(samples), 2147483647.0));
}

void insertSorted(std::vector<Mode>& modes, const Mode& m) {
    auto at = std::upper_bound(modes.begin(), modes.end(), m.length,
                               [](double length, const Mode& x) { return length < x.length; });
    modes.insert(at, m);
}

}  // namespace

// One mode per unordered wall pair (6 walls give 15): the length is the distance between each
// wall's point distance x normal, the gain the geometric mean of the two gains. Walls x = +1 and x
// = -1 give length 2.
std::vector<Mode> roomModes(const pattern::Room& room) {
    std::vector<Mode> modes;
    const auto& w = room.walls;
    for (size_t i = 0; i < w.size(); ++i) {
        for (size_t j = i + 1; j < w.size(); ++j) {
            const double dx = w[i].distance * w[i].nx - w[j].distance * w[j].nx;
            const double dy = w[i].distance * w[i].ny - w[j].distance * w[j].ny;
            const double dz = w[i].distance * w[i].nz - w[j].distance * w[j].nz;
            insertSorted(modes, Mode{std::sqrt(dx * dx + dy * dy + dz * dz), std::sqrt(w[i].gain * w[j].gain)});
        }
    }
    return modes;
}

void fitModes(std::vector<Mode>& modes, size_t n) {
    while (modes.size() > n && modes.size() >= 2) {
        // The smallest neighbour gap wins, ties keeping the first; the merged mean length lies
        // between the two, so the list stays sorted. Example: 1, 1.2, 3 fitted to 2 gives 1.1, 3.
        size_t best = 0;
        double bestGap = modes[1].length - modes[0].length;
        for (size_t i = 1; i + 1 < modes.size(); ++i) {
            const double gap = modes[i + 1].length - modes[i].length;
            if (gap < bestGap) {
                bestGap = gap;
                best = i;
            }
        }
        const Mode merged{(modes[best].length + modes[best + 1].length) / 2,
                          std::sqrt(modes[best].gain * modes[best + 1].gain)};
        modes[best] = merged;
        modes.erase(modes.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    // With no mode to start from there is nothing to double: the list stays empty.
    for (size_t i = 0; modes.size() < n && i < modes.size(); ++i) {
        // Lengths are non-negative, so the doubled copy (gain squared) sorts after index i and may
        // itself be doubled later. Example: 1, 3 fitted to 4 gives 1, 2, 3, 4.
        const Mode doubled{modes[i].length * 2, modes[i].gain * modes[i].gain};
        insertSorted(modes, doubled);
    }
}

// Example: candidates {100, 200} and targets 150, 150, 150 give 100 (the tie goes to the smaller),
// 200, then 0.
std::vector<int32_t> pickDelays(const std::vector<int32_t>& candidates, const std::vector<int32_t>& targets) {
    std::vector<bool> used(candidates.size(), false);
    std::vector<int32_t> delays;
    for (int32_t target : targets) {
        size_t best = candidates.size();
        int64_t bestDistance = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (used[i]) continue;
            const int64_t d = std::llabs(static_cast<int64_t>(candidates[i]) - target);
            if (best == candidates.size() || d < bestDistance) {  // ascending order: ties keep the smaller
                best = i;
                bestDistance = d;
            }
        }
        if (best == candidates.size()) {
            delays.push_back(0);
        } else {
            used[best] = true;
            delays.push_back(candidates[best]);
        }
    }
    return delays;
}

cReverb::cReverb(pattern::Constants constants) : constants_(std::move(constants)) {}

int cReverb::reset() {
    if (early_) early_->reset();
    if (late_) late_->reset();
    std::fill(preRingL.begin(), preRingL.end(), 0.0f);
    std::fill(preRingR.begin(), preRingR.end(), 0.0f);
    return 0;
}

void cReverb::design(const RoomSettings& s) {
    const auto& rooms = constants_.rooms;
    // Negative room numbers go to 0 and large ones to the last room; rooms.size() - 1 needs at
    // least one room, which validate requires.
    const size_t roomIndex = std::min(static_cast<size_t>(std::max(s.room, 0)), rooms.size() - 1);
    designedRoom_ = static_cast<int32_t>(roomIndex);
    const pattern::Room& room = rooms[roomIndex];

    // Geometry in metres: +y ahead, +x to the right.
    const Vec3 p{s.listener.x * s.scale, s.listener.y * s.scale, s.listener.z * s.scale};
    const double ahead = s.speakerDistance, half = s.speakerSpacing / 2;
    const double sx = std::sin(s.speakerAngle), cy = std::cos(s.speakerAngle);
    // The speakers sit at the listener's height, centred speakerDistance metres ahead along
    // speakerAngle and speakerSpacing apart across it: angle 0, 0.8 and 0.5 give p + (-0.25, 0.8,
    // 0) and p + (0.25, 0.8, 0).
    const Vec3 speakerL{p.x + ahead * sx - half * cy, p.y + ahead * cy + half * sx, p.z};
    const Vec3 speakerR{p.x + ahead * sx + half * cy, p.y + ahead * cy - half * sx, p.z};

    auto mirror = [&](const Vec3& q, const pattern::Wall& w) {
        // t is the signed distance from q to the wall plane along its normal, so moving 2t lands
        // on the mirror image: a wall at distance 1, scale 12, normal +x maps x = 0 to x = 24.
        const double t = w.distance * s.scale - (q.x * w.nx + q.y * w.ny + q.z * w.nz);
        return Vec3{q.x + 2 * t * w.nx, q.y + 2 * t * w.ny, q.z + 2 * t * w.nz};
    };
    std::vector<cEarlyReflections::Tap> taps;
    for (const pattern::Wall& w : room.walls) {
        const EarPaths l = headModel(p, s.headOrientation, s.absorption, mirror(speakerL, w));
        const EarPaths r = headModel(p, s.headOrientation, s.absorption, mirror(speakerR, w));
        const double g = w.gain * s.level;
        // Both ring delays use the time to the left ear, the left ring's from the left speaker's
        // image and the right ring's from the right speaker's; the four gains are each image's
        // per-ear gains times wall gain and level.
        taps.push_back({roundDelay(l.timeLeft * kRate), roundDelay(r.timeLeft * kRate),
                        static_cast<float>(g * l.gainLeft), static_cast<float>(g * l.gainRight),
                        static_cast<float>(g * r.gainLeft), static_cast<float>(g * r.gainRight)});
    }
    // Assigning early_ and late_ destroys the previous blocks, so references taken earlier from
    // early() or late() no longer refer to live objects.
    early_ = std::make_unique<cEarlyReflections>(std::move(taps));

    // Late network.
    const int32_t k = std::min(s.sizeIndex, static_cast<int32_t>(constants_.matrices.size()) - 1);
    const size_t n = static_cast<size_t>(2 * k + 2);
    std::vector<Mode> modes = roomModes(room);
    fitModes(modes, n);
    modes.resize(n, Mode{0.0, 0.0});  // only short when the room had no mode at all

    std::vector<int32_t> targets;
    std::vector<cDiffusion::Line> lines(n);
    for (size_t i = 0; i < n; ++i) {
        // Example: a 1-unit mode at scale 12 is 12 m, 12/340 ≈ 0.0353 s, times kRate for samples;
        // its row gain is absorption^12 x mode gain x level.
        const double w = modes[i].length * s.scale;
        targets.push_back(roundDelay(w / kSpeedOfSound * kRate));
        lines[i].rowGain = static_cast<float>(std::pow(s.absorption, w) * modes[i].gain * s.level);
    }
    const std::vector<int32_t> delays = pickDelays(constants_.candidates, targets);
    double sumZ = 0, sumInvZ = 0;
    std::vector<double> z(n);
    for (size_t i = 0; i < n; ++i) {
        z[i] = nextRandom() / 32767.0 + 0.5;
        sumZ += z[i];
        sumInvZ += 1.0 / z[i];
    }
    for (size_t i = 0; i < n; ++i) {
        lines[i].delay = delays[i];
        // Left weights z / sum z and right weights (1/z) / sum 1/z each add up to 1, and a line
        // heavy on the left is light on the right: z = 0.5, 1.5 give 0.25, 0.75 and 0.75, 0.25.
        lines[i].leftWeight = static_cast<float>(z[i] / sumZ);
        lines[i].rightWeight = static_cast<float>((1.0 / z[i]) / sumInvZ);
    }
    std::vector<double> angles(n / 2);
    for (double& q : angles) q = (nextRandom() / 32767.0 - 0.5) * 0.05;
    late_ = std::make_unique<cDiffusion>(std::move(lines), constants_.matrices[k].values, std::move(angles));
}

}  // namespace yx::padfx
