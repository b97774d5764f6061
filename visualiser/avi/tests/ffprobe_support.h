// Runs the ffprobe program on a file and returns its "flat" answer as key = value pairs
// ("streams.stream.0.codec_name" = "rawvideo"), and decodes a video's frame with ffmpeg.
// Tests that use them report themselves skipped when the programs are not installed.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sys/process.h"

namespace yx::avi::testing {

// A program's path from PATH, or nullopt.
inline std::optional<std::string> findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

inline std::optional<std::string> findFfprobe() { return findOnPath("ffprobe"); }

using ProbeResult = std::map<std::string, std::string>;

// Probes a native file with every frame counted; empty when ffprobe fails.
inline ProbeResult probe(const std::string& ffprobe, const std::string& nativeFile, const std::string& nativeOutput) {
    const std::vector<std::string> args = {"-v", "error", "-count_frames", "-show_entries",
                                           "stream=codec_type,codec_name,codec_tag_string,width,height,nb_read_frames,"
                                           "duration,sample_rate,channels,bits_per_sample,r_frame_rate:format=duration,"
                                           "nb_streams",
                                           "-of", "flat", "-o", nativeOutput, nativeFile};
    const sys::SpawnResult r = sys::spawnProgram(ffprobe, args, sys::SpawnMode::Wait);
    ProbeResult out;
    if (!r.started || r.exitCode != 0) return out;
    std::ifstream in(nativeOutput);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        out[line.substr(0, eq)] = value;
    }
    return out;
}

// Frame `index` (from 0) of a native video file as ffmpeg decodes it: width x height pixels
// of 8-bit red, green and blue, row after row from the top; empty when ffmpeg fails or the
// frame has another size.
inline std::vector<uint8_t> decodeFrameRgb(const std::string& ffmpeg, const std::string& nativeFile, int64_t index,
                                           int width, int height, const std::string& nativeOutput) {
    const std::vector<std::string> args = {"-v", "error", "-y", "-i", nativeFile, "-vf",
                                           "select=eq(n\\," + std::to_string(index) + ")", "-frames:v", "1", "-f",
                                           "rawvideo", "-pix_fmt", "rgb24", nativeOutput};
    const sys::SpawnResult r = sys::spawnProgram(ffmpeg, args, sys::SpawnMode::Wait);
    if (!r.started || r.exitCode != 0) return {};
    std::ifstream in(nativeOutput, std::ios::binary);
    std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (rgb.size() != size_t(width) * size_t(height) * 3) return {};
    return rgb;
}

}  // namespace yx::avi::testing
