// Pitch-period time stretching of 16-bit mono samples.
//
// A sample is cut into pitch periods (a period table of signed 16-bit entries: +p is a
// period of p samples, -p a stretch of p samples in which no period was found; the absolute
// values add up to the sample length). The synthesis rebuilds the sample period by period so
// that it lasts f times as long at the same pitch: periods are repeated (f > 1) or skipped
// (f < 1), stretches without a period are never repeated, and each seam is blended over 10
// to 80 samples on both sides.
//
// Self-contained: no files, no globals, no platform calls. Sample, table and output belong
// to the caller. Two callers use it: the engine's file stretcher (epsilon 1e-10, 15000 zero
// floats, output into one large buffer) and the effect studio (epsilon 1e-14, 4096 zero
// floats, runs written at the end of a staging buffer with the write index reset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yx::stretch {

// Longest lag the period search compares (periods of 46 .. 1798 samples are found).
constexpr int32_t kMaxLag = 1799;
constexpr int32_t kMinLag = 46;
// Longest repeat unit the table gives a chord whose notes share no shorter period.
constexpr int32_t kLongestUnit = 4095;
// Samples of history the synthesis may rewrite before the current write position.
constexpr int32_t kBlendHistory = 80;
// An attack placed at its stretched time is reached by a straight copy that starts this many
// samples before it (the seam blend into the copy ends before the attack), and the copy runs on
// to the first entry boundary at least kBlendHistory past it.
constexpr int32_t kAttackLead = 2 * kBlendHistory;
// An attack the period walk puts within this many samples (20 ms) of its stretched place is left
// where it lands: each straight copy is a seam that does not follow the periods.
constexpr int32_t kAttackSlack = 882;
// Where periods are skipped (f below 1), an attack the walk would put more than 10 ms off its
// place is placed, but one it puts late keeps kAttackSlack: the copy that pulls it back in place
// leaves the walk behind, and the walk catches up by skipping entries straight after the hit, in
// its decay (a kick's falling pitch cut short and heard as a second onset).
constexpr int32_t kAttackSlackSkipping = 441;
constexpr int32_t attackSlackAt(float f) { return f < 1.0f ? kAttackSlackSkipping : kAttackSlack; }
// The longest run one step of the synthesis writes, for a table whose longest entry is given:
// an attack's copy spans its lead, up to an entry before it and the entries the walk may have
// passed it by (one or two where periods are skipped).
constexpr int32_t longestStepOutput(int32_t longestEntry) {
    return 3 * longestEntry + kAttackLead + kBlendHistory;
}

// The float view of a sample the period search reads: x[i] = sample[i] / 32768 + epsilon
// for the n samples, followed by zeroCount zero floats.
struct FloatSamples {
    const float* x = nullptr;
    size_t count = 0;  // n + zeroCount
};

// Fills out[0 .. n + zeroCount - 1]. Engine: epsilon 1e-10, zeroCount 15000; effect
// studio: epsilon 1e-14, zeroCount 4096.
void fillFloatSamples(const int16_t* samples, int32_t n, double epsilon, int32_t zeroCount, float* out);

// One period estimate at window start s, searching from half the previous period P.
// Returns the period found, or -lo (the first lag compared) when there is none. Reads past
// x.count read as zero. The vectorised form and the plain reference give the same choice on
// any signal whose minima are clear; the reference exists for tests and benchmarks.
int32_t PeriodSearch(int32_t prevPeriod, int32_t start, FloatSamples x);
int32_t PeriodSearchReference(int32_t prevPeriod, int32_t start, FloatSamples x);
// The fast form uses 8-float vectors where the processor has them (the default) or 4-float
// vectors; both sum in the same order. Returns whether the wide form is now in use.
bool useWideVectors(bool wide);

// Appends the period table of an n-sample sample to `table` (the entries' absolute values
// add up to n). Where a chord repeats only roughly over the period found, the entry is a
// longer unit over which all its notes repeat in phase (ChordUnits). Returns the count
// appended, or -1 when the table cannot grow.
int32_t buildPeriodTable(FloatSamples x, int32_t n, std::vector<int16_t>& table);
// The same table from the samples themselves, their float view (as fillFloatSamples makes it)
// made a window at a time where the search reads: a long sample needs no float copy.
int32_t buildPeriodTable(const int16_t* samples, int32_t n, double epsilon, int32_t zeroCount,
                         std::vector<int16_t>& table);

// Default table when no analysis is made: n / 1000 entries of 1000, then n mod 1000
// (left out when 0), so the entries add up to n.
std::vector<int16_t> blockTable(int32_t n);

// Largest absolute entry (0 for an empty table).
int32_t largestEntry(const int16_t* table, size_t count);

// Seam blend between the previous period (source end E) and the next one (source start S),
// blending c samples on each side into out[w - c + 1 .. w + c - 1]. The tail before w is
// written over what the previous period left there. Reads at or past n, or before 0, read 0.
void blendSeam(int16_t* out, int64_t w, const int16_t* src, int32_t n, int32_t s, int32_t e, int32_t c);

class StretchCore {
  public:
    StretchCore() = default;

    // f, the repeat limit R = trunc(2f + 0.5) and the share of an entry the ideal source time
    // must pass before the walk moves on (1.5 - 1/f, held to 0.5 .. 1). Takes effect for the
    // following periods.
    void setFactor(float f);
    float factor() const { return factor_; }
    int32_t repeatLimit() const { return repeatLimit_; }

    // The sample (not owned) and its period table (not owned). Entries crossing the end of
    // the sample are cut there; entries past it are never read as samples.
    void setSource(const int16_t* samples, int32_t n);
    void setTable(const int16_t* table, int32_t count);
    // Attack positions in the sample (not owned, ascending), for a factor that stays as set.
    // Each is played once, from attackSlackAt(f) before to kAttackSlack after f times its place:
    // where the period walk would put it further off, by a straight copy from just before it that
    // puts it exactly there (the walk then stretches what follows). None: the periods alone.
    void setAttacks(const int32_t* positions, int32_t count);

    // Resets the synthesis and copies the first period to out[0..]. Returns its length
    // (0 without a table). `capacity` is the number of samples writable from out[0].
    int32_t synthesisStart(int16_t* out, int64_t capacity);

    // Appends output periods at out[W..] until at least `wanted` samples were produced in
    // this call or the table is used up. Returns the count produced (0 when used up).
    // A period that would not fit within `capacity` samples from out[0] ends the run.
    // The seam blend rewrites up to 79 samples before out[W]; with resetWriteIndex the run
    // starts at W = 0 (total reset too), and the caller keeps 80 samples of the previous
    // output right before `out`.
    int32_t synthesisRun(int16_t* out, int32_t wanted, int64_t capacity, bool resetWriteIndex = false);

    bool started() const { return started_; }
    int64_t writeIndex() const { return w_; }
    int64_t total() const { return total_; }
    int32_t tableIndex() const { return k_; }

  private:
    int32_t entryLength(int32_t k, int64_t s) const;
    // Writes src[start .. start + len) at out[w_] with the seam blend from the previous run.
    void emit(int16_t* out, int64_t start, int32_t len, int32_t value);
    int16_t entryValue(int32_t k) const { return k < tableCount_ ? table_[k] : 0; }

    float factor_ = 1.0f;
    int32_t repeatLimit_ = 2;
    double advanceShare_ = 0.5;  // of an entry the ideal time passes before the walk moves on
    int32_t attackSlack_ = kAttackSlack;  // attackSlackAt(factor_)
    const int16_t* src_ = nullptr;
    int32_t n_ = 0;
    const int16_t* table_ = nullptr;
    int32_t tableCount_ = 0;
    const int32_t* attacks_ = nullptr;
    int32_t attackCount_ = 0;
    int32_t nextAttack_ = 0;
    int64_t made_ = 0;  // output since the synthesis start (a reset write index leaves it)

    int32_t k_ = 0;
    int64_t s_ = 0;  // source start of entry k
    int32_t prevValue_ = 0, prevLength_ = 0, prevHalf_ = 0;
    int64_t prevStart_ = 0;
    int32_t repeat_ = 0;
    double t_ = 0.0;  // ideal source time, in samples
    int64_t w_ = 0;
    int64_t total_ = 0;
    bool started_ = false;
};

}  // namespace yx::stretch
