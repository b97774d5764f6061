// The engine sizes the host chooses before start-up (ATyp) and what they lead to.
#pragma once

#include <array>
#include <cstdint>

namespace yx::engine {

// Ten note lengths at the material's tempo: a sixteenth in frames (plain and two swing
// lengths), in mono bytes (three), in stereo bytes; a bar in frames, mono and stereo bytes.
using NoteLengthTable = std::array<int32_t, 10>;
enum NoteLength : int { kSixteenthFrames = 0, kSixteenthMonoBytes = 3, kSixteenthStereoBytes = 6,
                        kBarFrames = 7, kBarMonoBytes = 8, kBarStereoBytes = 9 };

inline constexpr int kMaxTracks = 52;
inline constexpr int32_t kRingSize = 907200;
inline constexpr int32_t kRingSizeSlow = 940800;  // tempo mode 10 (90 BPM material)
inline constexpr int32_t kStreamWindow = 147456;
inline constexpr int32_t kStreamWindowCompact = 104456;  // mix modes 3 and 4
inline constexpr int32_t kEventRingBytes = 7920;         // 30 play events of 264 bytes
inline constexpr int32_t kRingOffsetInBlock = 44;
inline constexpr int32_t kEndOfSample = 1763823600;

struct EngineSizes {
    int32_t mixMode = 0;
    int32_t tempoMode = 0;
    NoteLengthTable noteLengths = buildNoteLengths(0);

    // ATyp: below 100 sets the mix mode and rebuilds the note lengths; 100..199 accepted
    // without effect; 200..299 sets the tempo mode; 300 and above ignored.
    void applyTypeCode(int32_t code);

    static NoteLengthTable buildNoteLengths(int32_t tempoMode);
    int trackCount() const { return tempoMode == 20 ? 48 : 32; }
    int32_t ringSize() const { return tempoMode == 10 ? kRingSizeSlow : kRingSize; }
    int32_t streamWindow() const { return (mixMode == 3 || mixMode == 4) ? kStreamWindowCompact : kStreamWindow; }
    bool hasExportResampler() const { return mixMode == 3 || mixMode == 4; }
    int32_t barFrames() const { return noteLengths[kBarFrames]; }
    int32_t sixteenthStereoBytes() const { return noteLengths[kSixteenthStereoBytes]; }
};

}  // namespace yx::engine
