// Runs the ffprobe program on a file and returns its "flat" answer as key = value pairs
// ("streams.stream.0.codec_name" = "rawvideo"). Tests that use it report themselves skipped
// when ffprobe is not installed.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sys/process.h"

namespace yx::avi::testing {

// ffprobe's path from PATH, or nullopt.
inline std::optional<std::string> findFfprobe() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/ffprobe";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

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

}  // namespace yx::avi::testing
