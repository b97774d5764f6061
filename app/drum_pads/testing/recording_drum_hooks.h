// Every DrumHooks member bound, for tests and benchmarks: language texts come from `texts`
// (empty when a key is missing), pad hits and recording ends are kept.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/drum_pads/drums.h"

namespace yx::drum_pads {

struct RecordingDrumHooks {
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<int> padHits;
    int recordingEnds = 0;

    DrumHooks hooks() {
        return {[this](std::string_view key) {
                    const auto it = texts.find(key);
                    return it == texts.end() ? std::string() : it->second;
                },
                [this](int pad) { padHits.push_back(pad); }, [this] { ++recordingEnds; }};
    }
};

}  // namespace yx::drum_pads
