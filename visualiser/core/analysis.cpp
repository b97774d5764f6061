/*
 * Turns a slice of a shared sound ring into the waves, levels, beat and spectrum of one frame.
 * setUp allocates every array and builds the shaping and transform tables once; then, per frame,
 * readSlice copies trigger-aligned samples into the waves and the bit-reversed, windowed transform
 * input, and analyse runs measureLevels, shapeWaves and computeSpectrum in that order. All state
 * lives in SoundAnalysis fields, and readSlice returns at once until setUp has run.
 */
#include "visualiser/core/analysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace yx::vis {

namespace {

// A frame of the ring: left in the low half, right in the high half (little-endian).
uint32_t frameAt(const uint8_t* ring, int64_t valueIndex) {
    // valueIndex counts 16-bit values, so times 2 gives the byte offset; callers keep it even so
    // the word is one whole, 4-byte aligned frame.
    auto* word = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(ring) + valueIndex * 2);
    return std::atomic_ref<uint32_t>(*word).load(std::memory_order_relaxed);
}
int16_t leftOf(uint32_t frame) { return static_cast<int16_t>(frame & 0xFFFFu); }
int16_t rightOf(uint32_t frame) { return static_cast<int16_t>(frame >> 16); }
int32_t monoOf(uint32_t frame) { return int32_t(leftOf(frame)) + int32_t(rightOf(frame)); }

int32_t positionOf(const uint8_t* ring) {
    // The position sits in the 4 bytes before the first data byte; acquire pairs with the writer's
    // release so frames written before it are seen.
    auto* word = reinterpret_cast<int32_t*>(const_cast<uint8_t*>(ring) - 4);
    return std::atomic_ref<int32_t>(*word).load(std::memory_order_acquire);
}

}  // namespace

// Curve 0 is linear (k = 2047 gives 32752). Other curves are steep below the knee and shallow
// above it, and meet there: curve 1 has knee 960, and both formulas give 17408 at k = 960.
int32_t ShapingTable::positive(int k, int curve) {
    if (curve == 0) return 16 * k;
    const int knee = 1024 - 64 * curve;
    if (k < knee) return (256 + 16 * curve) * k / (16 - curve);
    return 2 * ((32768 * curve + (128 - 8 * curve) * k) / (16 + curve));
}

void ShapingTable::build() {
    values_.assign(size_t(kShapingGroups) * kShapingCurves, 0);
    for (int k = 0; k < 2048; ++k) {
        for (int curve = 0; curve < kShapingCurves; ++curve) {
            const int32_t v = positive(k, curve);
            // Group 2048 + k holds the positive half and 2047 - k its mirror, so both sides of
            // silence start at 0.
            values_[size_t(2048 + k) * kShapingCurves + size_t(curve)] = static_cast<int16_t>(v);
            values_[size_t(2047 - k) * kShapingCurves + size_t(curve)] = static_cast<int16_t>(-v);
        }
    }
}

// Reverses the low kFftOrder bits: 1 gives 512, 3 gives 768.
int bitReversed(int index) {
    int r = 0;
    for (int bit = 0; bit < kFftOrder; ++bit)
        if (index & (1 << bit)) r |= 1 << (kFftOrder - 1 - bit);
    return r;
}

void FftTables::build() {
    bitReverse.resize(kFftLength);
    for (int i = 0; i < kFftLength; ++i) bitReverse[size_t(i)] = static_cast<int16_t>(bitReversed(i));
    cosines.assign(kFftLength, 0.0);
    sines.assign(kFftLength, 0.0);
    for (int span = 1; span < kFftLength; span *= 2) {
        for (int m = 0; m < span; ++m) {
            // Twiddles go at span + m, so the spans never overlap (span 1 at 1, span 2 at 2..3,
            // span 512 at 512..1023); index 0 stays unused.
            const double angle = -M_PI * m / span;
            cosines[size_t(span + m)] = std::cos(angle);
            sines[size_t(span + m)] = std::sin(angle);
        }
    }
    window.assign(kFftLength, 0);
    for (int i = 0; i < kFftLength / 2; ++i) {
        // x runs from -2.5 at i = 0 (weight about 15) to just under 0 at i = 511 (about 8192); the
        // second half mirrors it. Weights go to bit-reversed places because the input is stored
        // that way.
        const double x = double(i) / 1023.0 * 5.0 - 2.5;
        const auto w = static_cast<int16_t>(std::exp(-x * x) * 8192.0);
        window[size_t(bitReverse[size_t(i)])] = w;
        window[size_t(bitReverse[size_t(kFftLength - 1 - i)])] = w;
    }
}

void transform(std::complex<double>* data, const FftTables& tables) {
    for (int span = 1; span < kFftLength; span *= 2) {
        for (int m = 0; m < span; ++m) {
            const std::complex<double> w(tables.cosines[size_t(span + m)], tables.sines[size_t(span + m)]);
            for (int g = m; g < kFftLength; g += 2 * span) {
                const std::complex<double> a = data[g];
                const std::complex<double> b = data[g + span] * w;
                data[g] = a + b;
                data[g + span] = a - b;
            }
        }
    }
}

void SoundAnalysis::setUp(int frameWidth, int frameHeight) {
    width = frameWidth;
    height = frameHeight;
    samplesPerColumn = 1;
    shapingOn = true;
    const auto w = size_t(frameWidth);
    leftWave.assign(w, 0);
    rightWave.assign(w, 0);
    leftShaped.assign(w, 0);
    rightShaped.assign(w, 0);
    shaping.build();
    fft.build();
    fftBuffer.assign(kFftLength + 4, {});
    spectrum.assign(kFftLength, 0);
    leftLevels.assign(kLevelHistory, 0);
    rightLevels.assign(kLevelHistory, 0);
    levelIndex = 0;
    historyLength = 1;
    averageLevel = 0;
    beat = false;
    frameRate = 25.0;
    lastFrameMs = -1;
}

// Back to defaults: the arrays are freed and ready() turns false.
void SoundAnalysis::release() {
    *this = SoundAnalysis{};
}

bool SoundAnalysis::usableRing(const uint8_t* ringData, int64_t ringBytes, int width) {
    if (!ringData || reinterpret_cast<uintptr_t>(ringData) % 4 != 0) return false;
    if (ringBytes <= 0 || ringBytes % 4 != 0) return false;
    // The ring must hold a transform's 1024 frames plus the slice; a slice of 320 needs 1344
    // frames, 5376 bytes.
    return ringBytes / 4 >= int64_t(kFftLength) + width;
}

void SoundAnalysis::clearInput() {
    std::fill(leftWave.begin(), leftWave.end(), int16_t(0));
    std::fill(rightWave.begin(), rightWave.end(), int16_t(0));
    std::fill(fftBuffer.begin(), fftBuffer.end(), std::complex<double>{});
}

void SoundAnalysis::readSlice(const uint8_t* ringData, int64_t ringBytes) {
    if (!ready()) return;
    if (!usableRing(ringData, ringBytes, width * samplesPerColumn)) {
        clearInput();
        return;
    }
    const int64_t n = ringBytes / 2;                  // 16-bit values, a whole number of frames
    // Bytes to 16-bit value indices.
    const int64_t p = int64_t(positionOf(ringData)) >> 1;  // arithmetic: negative stays negative
    const int64_t c = int64_t(width) * samplesPerColumn;
    auto wrap = [n](int64_t v) { return ((v % n) + n) % n; };

    int64_t t = wrap(p + c) & ~int64_t(1);
    // Search for a rising zero crossing near t: backwards while positive, else forwards
    // while negative. Each search takes at least one step, so silence moves t by a frame.
    const bool positive = monoOf(frameAt(ringData, t)) > 0;
    int64_t pos = t;
    int steps = 0;
    do {
        // Each step moves one frame (two values), wrapping at either end of the ring.
        pos = positive ? (pos == 0 ? n - 2 : pos - 2) : (pos + 2 == n ? 0 : pos + 2);
        ++steps;
    } while (steps < kTriggerSearch && (positive ? monoOf(frameAt(ringData, pos)) > 0 : monoOf(frameAt(ringData, pos)) < 0));
    // Only a crossing found within 511 steps moves t; a search that runs out leaves t where it
    // was.
    if (steps < 512) t = pos;

    // A whole frame: at odd widths t - c would start between a frame's two values.
    const int64_t sliceStart = wrap(t - c) & ~int64_t(1);
    int64_t at = sliceStart;
    const int64_t stride = 2 * int64_t(samplesPerColumn);
    // Column j takes one frame, then skips samplesPerColumn frames.
    for (int j = 0; j < width; ++j) {
        const uint32_t f = frameAt(ringData, at);
        leftWave[size_t(j)] = leftOf(f);
        rightWave[size_t(j)] = rightOf(f);
        at = wrap(at + stride);
    }
    for (int k = 0; k < kFftLength; ++k) {
        // Reading frame bitReverse[k] fills the input already in bit-reversed order. One
        // subtraction is enough: sliceStart < n and the ring holds at least 1024 frames past it.
        int64_t v = sliceStart + 2 * int64_t(fft.bitReverse[size_t(k)]);
        if (v >= n) v -= n;
        const uint32_t f = frameAt(ringData, v);
        const int32_t mono = (int32_t(leftOf(f)) + int32_t(rightOf(f))) / 2;
        const int32_t value = mono * fft.window[size_t(k)] / 8192;
        fftBuffer[size_t(k)] = {double(value), 0.0};
    }
}

void SoundAnalysis::measureFrameRate(int64_t nowMs) {
    // A 40 ms step gives 25 fps; the first call only records the time.
    if (lastFrameMs >= 0) frameRate = 1000.0 / double(std::max<int64_t>(1, nowMs - lastFrameMs));
    lastFrameMs = nowMs;
}

int32_t SoundAnalysis::levelOf(const int16_t* wave, int count) {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += std::abs(int32_t(wave[i]));
    const double mean = count > 0 ? double(sum) / count : 0.0;
    // A mean of 1000 gives (6.908 - 5) x 2200 = 4197; a mean of 1 or less gives -11000.
    return static_cast<int32_t>((std::log(std::max(1.0, mean)) - 5.0) * 2200.0);
}

void SoundAnalysis::measureLevels() {
    // frameRate is positive and finite (1000 fps at most), so the product converts safely.
    historyLength = std::clamp(static_cast<int>(std::min(frameRate * 2.0, 1.0e6)), 1, kLevelHistory);
    // When the history shrinks below the index, the index restarts at 0; slots past historyLength
    // are kept but not averaged.
    levelIndex = levelIndex + 1 >= historyLength ? 0 : levelIndex + 1;
    leftLevels[size_t(levelIndex)] = levelOf(leftWave.data(), width);
    rightLevels[size_t(levelIndex)] = levelOf(rightWave.data(), width);
    int64_t sum = 0;
    for (int i = 0; i < historyLength; ++i) sum += (leftLevels[size_t(i)] + rightLevels[size_t(i)]) / 2;
    averageLevel = static_cast<int32_t>(sum / historyLength);
    // With an average of 3000, a left level of 4200 gives 3150 and a beat.
    beat = latestLeftLevel() * 3 / 4 > averageLevel;
}

void SoundAnalysis::shapeWaves() {
    // For averages 0..2047, louder picks a lower curve: 0..255 gives 7, 1792..2047 gives 0.
    const int curve = (!shapingOn || averageLevel >= 2048) ? 0 : 7 - ((averageLevel >> 8) & 7);
    for (int j = 0; j < width; ++j) {
        // A sample of 0 maps to group 2048, and the full 16-bit range maps to 0..4095.
        const int gl = (int32_t(leftWave[size_t(j)]) + 32768) >> 4;
        const int gr = (int32_t(rightWave[size_t(j)]) + 32768) >> 4;
        // Table values near ±32767 times height / 65536 give about ±height / 2.
        leftShaped[size_t(j)] = static_cast<int16_t>((int32_t(shaping.at(gl, curve)) * height) >> 16);
        rightShaped[size_t(j)] = static_cast<int16_t>((int32_t(shaping.at(gr, curve)) * height) >> 16);
    }
}

void SoundAnalysis::computeSpectrum() {
    transform(fftBuffer.data(), fft);
    constexpr double kLimit = 31.99999 * 1024.0;
    for (int i = 0; i < kFftLength / 2; ++i) {
        const auto& a = fftBuffer[size_t(i)];
        const auto& b = fftBuffer[size_t(kFftLength - 1 - i)];
        const double power = std::norm(a) + std::norm(b);
        // A magnitude of 10240 gives 1024 x log10(10) = 1024. The cap keeps the value inside
        // int16, and anything at or below 0 becomes 0.
        double v = power > 0.0 ? 1024.0 * std::log10(std::sqrt(power) / 1024.0) : 0.0;
        v = std::min(v, kLimit);
        spectrum[size_t(i)] = v > 0.0 ? static_cast<int16_t>(v) : int16_t(0);
    }
}

void SoundAnalysis::analyse() {
    measureLevels();
    shapeWaves();
    computeSpectrum();
}

}  // namespace yx::vis
