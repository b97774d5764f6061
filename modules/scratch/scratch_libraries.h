// The outside libraries the scratch tool calls: the drawing, cursor, flow and render library
// "scratch", the live voice "ScratchDLL" and the engine's wave length (AWaveDauer of
// "zul32d5"). Each call answers the library's result, or nothing when the library or the
// function cannot be had: the caller's step then fails and the next one runs.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace yx::scratchtool {

using Result = std::optional<int32_t>;

class ScratchLibraries {
  public:
    virtual ~ScratchLibraries() = default;
    // ---- scratch ----
    virtual Result scratchRGB(int32_t a, int32_t b, int32_t c) = 0;
    virtual Result scratchCreateBitmap(int32_t width, int32_t height) = 0;
    virtual Result scratchDeleteBitmap() = 0;
    virtual Result scratchSelectBitmap(int32_t hdc) = 0;
    virtual Result scratchLoadWave(const std::string& path) = 0;
    virtual Result scratchDrawWave() = 0;
    virtual Result scratchDeleteWave() = 0;
    virtual Result scratchDrawLine(int32_t x, int32_t y) = 0;
    virtual Result scratchGetLineUpdate(int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;
    virtual Result scratchGetFlowUpdate(int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;
    virtual Result scratchStartFlow(const std::string& path) = 0;
    virtual Result scratchDrawFlow(int32_t x, int32_t y, int32_t speed, int32_t waveBytes) = 0;
    virtual Result scratchStopFlow() = 0;
    virtual Result scratchStartPoint(const std::string& path) = 0;
    virtual Result scratchDrawPoint(int32_t x, int32_t y, int32_t speed) = 0;
    virtual Result scratchStopPoint(const std::string& path) = 0;
    virtual Result scratchStartRecord(const std::string& path) = 0;
    virtual Result scratchStopRecord() = 0;
    virtual Result scratchStartAbsoluteCursor(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t scale) = 0;
    virtual Result scratchGetAbsoluteCursorX() = 0;
    virtual Result scratchStopAbsoluteCursor() = 0;
    virtual Result scratchSaveAudioStreamWithVolume(const std::string& wavePath, const std::string& outPath,
                                                    const std::string& flowPath, int32_t start, int32_t speed,
                                                    int32_t volume) = 0;
    // ---- ScratchDLL ----
    virtual Result Sinit(const std::string& wavePath, int32_t start, int32_t speed, int32_t attenuation) = 0;
    virtual Result Supdate(int32_t x) = 0;
    virtual Result Sclose() = 0;
    // ---- the engine ----
    // The wave's length in bytes of 44.1 kHz 16-bit stereo output.
    virtual Result AWaveDauer(const std::string& path) = 0;
};

// The libraries loaded by bare name at their first call (the program folder, then the
// system folder, then the library search folder).
std::unique_ptr<ScratchLibraries> loadedLibraries();

}  // namespace yx::scratchtool
