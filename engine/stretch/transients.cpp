#include "engine/stretch/transients.h"

#include "engine/stretch/stretch_core.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace yx::stretch {
namespace {

inline int64_t wrap(int64_t i, int32_t n) {
    const int64_t r = i % n;
    return r < 0 ? r + n : r;
}

inline int32_t rearmLevel(int32_t minimum, int32_t lastPeak) {
    return minimum + (lastPeak - minimum) * 8 / 100 + 15;
}

// Moves an onset found on the slow envelope back to where the attack really starts: to the
// foot of the fast envelope's rise, then to the quietest sample just before it. It reads the
// fast envelope from p - 295 to p + 49 only.
template <class Fast>
int32_t refineOnset(const Fast& fast, const int16_t* x, int32_t n, int32_t p) {
    int32_t best = p;
    for (int32_t j = p - 1; j >= 0 && j >= p - 294; --j)
        if (fast(j) < fast(best) - 3) best = std::max(j - 1, 0);
    for (int32_t j = p + 1; j < n && j <= p + 49; ++j)
        if (fast(j) - 1 <= fast(best)) best = j;
    const int32_t from = best;
    for (int32_t j = from - 1; j >= 0 && j >= from - 49; --j)
        if (std::abs(static_cast<int32_t>(x[j])) < std::abs(static_cast<int32_t>(x[best])))
            best = std::max(j - 1, 0);
    return best;
}
constexpr int32_t kRefineBefore = 296, kRefineAfter = 51;

}  // namespace

namespace {

// out[0 .. count - 1] = the envelope at from .. from + count - 1, with the width known to the
// compiler (the division becomes a multiplication). The running sum is exact, so a stretch
// started anywhere gives the same values as the whole envelope.
template <int32_t Width>
void envelopeOf(const int16_t* x, int32_t n, int32_t width, int32_t from, int32_t count, int16_t* out) {
    if constexpr (Width > 0) width = Width;
    const int32_t half = width / 2;
    int64_t sum = 0;
    for (int64_t j = int64_t(from) - half; j < int64_t(from) - half + width; ++j)
        sum += std::abs(static_cast<int32_t>(x[wrap(j, n)]));
    // The positions leaving and entering the window, kept inside 0 .. n - 1.
    int32_t leave = static_cast<int32_t>(wrap(int64_t(from) - half, n));
    int32_t enter = static_cast<int32_t>(wrap(int64_t(from) + width - half, n));
    for (int32_t i = 0; i < count; ++i) {
        // |-32768| averages to 32768, one past the 16-bit range.
        out[i] = static_cast<int16_t>(std::min<int64_t>(sum / width, 32767));
        sum += std::abs(static_cast<int32_t>(x[enter])) - std::abs(static_cast<int32_t>(x[leave]));
        if (++leave == n) leave = 0;
        if (++enter == n) enter = 0;
    }
}

void envelopeRange(const int16_t* x, int32_t n, int32_t width, int32_t from, int32_t count, int16_t* out) {
    if (width == kSlowEnvelopeWidth) envelopeOf<kSlowEnvelopeWidth>(x, n, width, from, count, out);
    else if (width == kFastEnvelopeWidth) envelopeOf<kFastEnvelopeWidth>(x, n, width, from, count, out);
    else envelopeOf<0>(x, n, width, from, count, out);
}

// The detection over the slow envelope read in order (slow(i) and slow(i + 1) at i) and the
// fast one read around each onset.
template <class Slow, class Fast>
std::vector<int32_t> detectWith(const Slow& slowAt, const Fast& fast, const int16_t* x, int32_t n) {
    std::vector<int32_t> found;
    if (n <= 0) return found;
    bool attack = false;
    int32_t lastPeak = 120, rearm = 60;
    int32_t minimum = slowAt(0), maximum = minimum;
    int32_t threshold = 0, candidate = 0, lastLoud = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = slowAt(i);
        if (v > maximum) {
            maximum = v;
            threshold = static_cast<int16_t>(maximum * 60 / 100);
        }
        if (v > threshold) lastLoud = i;
        if (attack) {
            // The level stayed at or below 60 % of the event's maximum long enough: it ended.
            if (i + 1 - lastLoud > 484) {
                lastPeak = maximum;
                attack = false;
                candidate = i;
                minimum = v;
                rearm = rearmLevel(minimum, lastPeak);
                maximum = slowAt(std::min(i + 1, n - 1));
            }
        } else {
            if (v < minimum) {
                candidate = i;
                minimum = v;
                rearm = rearmLevel(minimum, lastPeak);
            }
            if (v < rearm) candidate = i + 1;
            // Above the re-arm level for more than 98 samples: an attack.
            if (i + 1 - candidate > 98) {
                attack = true;
                found.push_back(fast(candidate));
            }
        }
    }
    return found;
}

}  // namespace

void envelope(const int16_t* x, int32_t n, int32_t width, int16_t* out) {
    if (n <= 0 || width <= 0) return;
    envelopeRange(x, n, width, 0, n, out);
}

std::vector<int32_t> detectOnsetPositions(const int16_t* slow, const int16_t* fast, const int16_t* x,
                                          int32_t n) {
    return detectWith([slow](int32_t i) { return int32_t(slow[i]); },
                      [&](int32_t p) { return refineOnset([fast](int32_t j) { return int32_t(fast[j]); }, x, n, p); },
                      x, n);
}

std::vector<int32_t> detectOnsetPositions(const int16_t* x, int32_t n) {
    if (n <= 0) return {};
    // The slow envelope a block at a time, a block starting one sample back so that the look
    // one ahead stays inside it.
    constexpr int32_t kBlock = 4096;
    std::array<int16_t, kBlock> slow;
    int32_t slowFrom = 0, slowCount = std::min(kBlock, n);
    envelopeRange(x, n, kSlowEnvelopeWidth, 0, slowCount, slow.data());
    auto slowAt = [&](int32_t i) {
        if (i < slowFrom || i >= slowFrom + slowCount) {
            slowFrom = std::max(i - 1, 0);
            slowCount = std::min(kBlock, n - slowFrom);
            envelopeRange(x, n, kSlowEnvelopeWidth, slowFrom, slowCount, slow.data());
        }
        return int32_t(slow[size_t(i - slowFrom)]);
    };
    // The fast envelope only where an onset is refined.
    std::array<int16_t, kRefineBefore + kRefineAfter> fast;
    auto refine = [&](int32_t p) {
        const int32_t from = std::max(p - kRefineBefore, 0);
        const int32_t count = std::min(p + kRefineAfter, n) - from;
        envelopeRange(x, n, kFastEnvelopeWidth, from, count, fast.data());
        return refineOnset([&](int32_t j) { return int32_t(fast[size_t(j - from)]); }, x, n, p);
    };
    return detectWith(slowAt, refine, x, n);
}

std::vector<int32_t> onsetList(const std::vector<int32_t>& positions, int32_t n) {
    std::vector<int32_t> list;
    if (positions.empty()) return list;
    int32_t previous = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] == 0 && i + 1 != positions.size()) continue;
        list.push_back(kOnsetMarker);
        list.push_back(positions[i] - previous);
        previous = positions[i];
    }
    list.push_back(kOnsetMarker);
    list.push_back(n - previous);
    return list;
}

int32_t markPeriods(const std::vector<int32_t>& onsets, int16_t* table, int32_t count, bool mark) {
    const size_t pairs = onsets.size() / 2;
    if (onsets.size() < 2 || pairs >= 26) return -1;
    int64_t walked = 0, onset = 0, marked = 0;
    int32_t k = 0;
    for (size_t idx = 0; idx + 1 < pairs; ++idx) {
        const int32_t distance = onsets[2 * idx + 1];
        onset += distance;
        if (idx > 0 && distance < 1000) continue;  // close behind the previous onset
        while (walked < onset && k < count) walked += std::abs(static_cast<int32_t>(table[k++]));
        // The last period walked holds the onset unless it ends within 80 samples of it.
        const int32_t target = (k > 0 && walked - onset > 80) ? k - 1 : k;
        if (target < count && table[target] > 0) {
            marked += table[target];
            if (mark) table[target] = static_cast<int16_t>(-table[target]);
        }
    }
    int64_t denominator = walked;
    if (denominator <= 0)
        for (int32_t i = 0; i < count; ++i) denominator += std::abs(static_cast<int32_t>(table[i]));
    if (denominator <= 0) return -1;
    return static_cast<int32_t>(5 * marked / denominator);
}

int32_t markTransients(const std::vector<int32_t>& onsets, int16_t* table, int32_t count) {
    const int32_t share = markPeriods(onsets, table, count, false);
    if (share == 0) markPeriods(onsets, table, count, true);
    return share;
}

namespace {

// Attack finding works on blocks of kAttackBlock samples: a block is an attack when its energy
// (of the samples, or of their differences) is kAttackRise times the mean of the kAttackContext
// samples before it and above a floor near silence; one attack per kAttackHold samples.
constexpr int32_t kAttackBlock = 32;
constexpr int32_t kAttackContextBlocks = 16;
constexpr double kAttackRise = 8.0;
constexpr double kAttackFloor = 32.0 * 32.0 * kAttackBlock;  // about -60 dB of full scale
constexpr int32_t kAttackHold = 2048;
constexpr int32_t kAttackFootBlocks = 4;
constexpr double kAttackFootRise = 1.5;

}  // namespace

std::vector<int32_t> findAttacks(const int16_t* x, int32_t n) {
    std::vector<int32_t> found;
    if (!x || n < 2 * kAttackBlock) return found;
    std::array<double, kAttackContextBlocks> plainBefore{}, highBefore{};
    double plainSum = 0.0, highSum = 0.0;
    int32_t blocks = 0;
    int64_t lastAttack = -int64_t(kAttackHold);
    for (int32_t b = 0; b + kAttackBlock <= n; b += kAttackBlock, ++blocks) {
        double plain = 0.0, high = 0.0;
        for (int32_t i = b; i < b + kAttackBlock; ++i) {
            const double v = x[i];
            const double d = v - (i > 0 ? x[i - 1] : 0);
            plain += v * v;
            high += d * d;
        }
        if (blocks >= kAttackContextBlocks && b - lastAttack >= kAttackHold) {
            const double plainMean = plainSum / kAttackContextBlocks, highMean = highSum / kAttackContextBlocks;
            const bool rises = (plain > kAttackFloor && plain > kAttackRise * plainMean) ||
                               (high > kAttackFloor && high > kAttackRise * highMean);
            if (rises) {
                // The blocks found rise most; the attack starts at the foot of the rise, up
                // to kAttackFootBlocks earlier, and may start late in the block before that.
                int32_t foot = 0;
                while (foot < kAttackFootBlocks) {
                    const size_t earlier = size_t((blocks - 1 - foot) % kAttackContextBlocks);
                    if (plainBefore[earlier] <= kAttackFootRise * plainMean &&
                        highBefore[earlier] <= kAttackFootRise * highMean)
                        break;
                    ++foot;
                }
                const int32_t at = std::max(b - foot * kAttackBlock - kAttackBlock / 2, 0);
                found.push_back(at);
                lastAttack = at;
            }
        }
        const size_t slot = size_t(blocks % kAttackContextBlocks);
        plainSum += plain - plainBefore[slot];
        highSum += high - highBefore[slot];
        plainBefore[slot] = plain;
        highBefore[slot] = high;
    }
    return found;
}

void keepAttacksUnrepeated(const std::vector<int32_t>& attacks, int16_t* table, int32_t count) {
    size_t next = 0;
    int64_t s = 0;
    for (int32_t k = 0; k < count && next < attacks.size(); ++k) {
        const int64_t end = s + std::abs(int32_t(table[k]));
        // The seam blend into a repeat reads up to kBlendHistory samples past the entry's end:
        // an entry ending that close before an attack would fade it in at every repeat.
        while (next < attacks.size() && attacks[next] < s) ++next;
        const bool holds = next < attacks.size() && attacks[next] - kBlendHistory < end;
        if (holds && table[k] > 0) table[k] = static_cast<int16_t>(-table[k]);
        s = end;
    }
}

}  // namespace yx::stretch
