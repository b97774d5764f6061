// The yardstick tests hold a sound against: the pitch of a steady tone from its
// autocorrelation, and the length of the part that sounds. Plain arithmetic over the
// samples, sharing nothing with the code that made them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace yx::soundfile::testing {

// The sounding part of a signal: from the first to the last sample at a tenth of its peak.
struct Sounding {
    size_t first = 0, last = 0;  // last is one past the end
    double seconds(double rate) const { return last > first ? double(last - first) / rate : 0.0; }
};

inline Sounding soundingPart(const std::vector<float>& x) {
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    Sounding s;
    if (peak <= 0) return s;
    const float floor = peak * 0.1f;
    size_t i = 0;
    while (i < x.size() && std::fabs(x[i]) < floor) ++i;
    size_t j = x.size();
    while (j > i && std::fabs(x[j - 1]) < floor) --j;
    s.first = i;
    s.last = j;
    return s;
}

namespace detail {

inline double correlation(const std::vector<float>& x, size_t from, size_t n, size_t lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = from; i < from + n; ++i) {
        xy += double(x[i]) * x[i + lag];
        xx += double(x[i]) * x[i];
        yy += double(x[i + lag]) * x[i + lag];
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// The lag of the correlation's peak near `around`, refined by a parabola through the three
// lags at the top.
inline double peakLag(const std::vector<float>& x, size_t from, size_t n, size_t lo, size_t hi) {
    size_t best = lo;
    double top = -2;
    for (size_t k = lo; k <= hi; ++k) {
        const double r = correlation(x, from, n, k);
        if (r > top) {
            top = r;
            best = k;
        }
    }
    if (best == lo || best == hi) return double(best);
    const double a = correlation(x, from, n, best - 1), c = correlation(x, from, n, best + 1);
    const double bend = a - 2 * top + c;
    return bend < 0 ? double(best) + 0.5 * (a - c) / bend : double(best);
}

}  // namespace detail

// The frequency of a steady tone between 50 and 2000 Hz in the sounding part (at least 0.2 s
// of it): a coarse period from the autocorrelation over 20 ms, then the lag of 2, 4, 8, ...
// whole periods up to half the sound, each found near where the last period puts it, so the
// period is measured to a small part of a sample. 0 when there is too little sound.
inline double tonePitch(const std::vector<float>& x, double rate) {
    const Sounding s = soundingPart(x);
    // Stay clear of the edges, where a converter's filter rings.
    const size_t margin = size_t(rate * 0.02);
    if (s.last < s.first + 2 * margin + size_t(rate * 0.2)) return 0;
    const size_t from = s.first + margin, to = s.last - margin;
    const size_t window = size_t(rate * 0.02);
    const size_t lo = size_t(rate / 2000), hi = size_t(rate / 50);
    if (from + window + hi >= to) return 0;
    // The smallest lag whose correlation comes near the best one: the period, not a multiple.
    std::vector<double> r(hi + 1, 0.0);
    double top = 0;
    for (size_t k = lo; k <= hi; ++k) top = std::max(top, r[k] = detail::correlation(x, from, window, k));
    size_t coarse = lo;
    for (size_t k = lo + 1; k < hi; ++k)
        if (r[k] >= 0.9 * top && r[k] >= r[k - 1] && r[k] >= r[k + 1]) {
            coarse = k;
            break;
        }
    double period = detail::peakLag(x, from, window, coarse > lo ? coarse - 1 : lo, coarse + 1);
    const size_t span = to - from;
    const auto most = size_t(double(span) / 2 / period);
    for (size_t periods = 2; periods <= most; periods = periods * 2 > most && periods < most ? most : periods * 2) {
        const auto around = size_t(std::lround(double(periods) * period));
        const size_t n = span - around - 3;
        period = detail::peakLag(x, from, n, around - 2, around + 2) / double(periods);
    }
    return rate / period;
}

// The distance of two frequencies in cents.
inline double cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

}  // namespace yx::soundfile::testing
