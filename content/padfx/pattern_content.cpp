#include "content/padfx/pattern_content.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

namespace yx::content {

namespace {

bool isPrime(int n) {
    if (n < 2) return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// About 100 primes from 200 to 8000 samples, spaced roughly geometrically.
std::vector<int> candidateDelays() {
    std::set<int> picked;
    constexpr int kCount = 100;
    for (int i = 0; i < kCount; ++i) {
        int p = static_cast<int>(std::lround(200.0 * std::pow(40.0, static_cast<double>(i) / (kCount - 1))));
        while (!isPrime(p) || picked.count(p)) ++p;
        if (p > 8000) break;
        picked.insert(p);
    }
    return {picked.begin(), picked.end()};
}

// A small fixed-seed generator (64-bit LCG), uniform in [-1, 1).
struct Lcg {
    uint64_t state;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    }
};

// A random orthogonal n x n matrix by modified Gram-Schmidt over random rows.
std::vector<double> orthogonalMatrix(int n, Lcg& rng) {
    std::vector<double> m(static_cast<size_t>(n) * n);
    for (double& v : m) v = rng.next();
    for (int i = 0; i < n; ++i) {
        double* row = &m[static_cast<size_t>(i) * n];
        for (int pass = 0; pass < 2; ++pass) {  // a second pass mops up rounding
            for (int j = 0; j < i; ++j) {
                const double* prev = &m[static_cast<size_t>(j) * n];
                double dot = 0;
                for (int c = 0; c < n; ++c) dot += row[c] * prev[c];
                for (int c = 0; c < n; ++c) row[c] -= dot * prev[c];
            }
        }
        double norm = 0;
        for (int c = 0; c < n; ++c) norm += row[c] * row[c];
        norm = std::sqrt(norm);
        for (int c = 0; c < n; ++c) row[c] /= norm;
    }
    return m;
}

struct Box {
    const char* name;
    // Extent in room units (12 m each): x from -left to right, y from -back to front,
    // z from -floor to ceiling (the floor is at 0, the listener's ears at z = 0.15).
    double left, right, back, front, floor, ceiling;
    double gains[6];
};

// Listener at (0, 0.1, 0.15) and both speakers (0.8 m ahead, 0.5 m apart) stay inside.
constexpr Box kRooms[] = {
    {"chamber", 0.32, 0.36, 0.22, 0.50, 0.0, 0.25, {0.70, 0.72, 0.68, 0.75, 0.55, 0.65}},
    {"studio", 0.50, 0.55, 0.40, 0.70, 0.0, 0.30, {0.62, 0.60, 0.66, 0.64, 0.50, 0.58}},
    {"club", 0.75, 0.70, 0.55, 0.90, 0.0, 0.35, {0.78, 0.76, 0.80, 0.74, 0.60, 0.72}},
    {"hall", 1.25, 1.30, 0.80, 1.30, 0.0, 1.00, {0.85, 0.84, 0.82, 0.85, 0.70, 0.80}},
    {"church", 0.60, 0.60, 1.00, 1.10, 0.0, 1.20, {0.83, 0.83, 0.80, 0.81, 0.66, 0.78}},
};

void append(std::string& out, const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    out += buf;
}

}  // namespace

std::string makePatternText() {
    std::string out;
    const std::vector<int> delays = candidateDelays();
    out += std::to_string(delays.size()) + "\n";
    for (size_t i = 0; i < delays.size(); ++i) out += std::to_string(delays[i]) + ((i % 10 == 9) ? "\n" : " ");
    out += "\n";

    constexpr int kMatrices = 8;
    out += std::to_string(kMatrices) + "\n";
    Lcg rng{0x5EED5EEDull};
    for (int k = 0; k < kMatrices; ++k) {
        const int n = 2 * k + 2;
        out += std::to_string(n) + "\n";
        const std::vector<double> m = orthogonalMatrix(n, rng);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                append(out, "%.9g", m[static_cast<size_t>(r) * n + c]);
                out += c + 1 < n ? " " : "\n";
            }
        }
    }

    for (const Box& b : kRooms) {
        out += std::string(b.name) + " 6\n";
        const double walls[6][4] = {
            {1, 0, 0, b.right}, {-1, 0, 0, b.left}, {0, 1, 0, b.front},
            {0, -1, 0, b.back}, {0, 0, -1, b.floor}, {0, 0, 1, b.ceiling},
        };
        for (int w = 0; w < 6; ++w) {
            for (int i = 0; i < 4; ++i) {
                append(out, "%g", walls[w][i]);
                out += " ";
            }
            append(out, "%g", b.gains[w]);
            out += "\n";
        }
    }
    return out;
}

}  // namespace yx::content
