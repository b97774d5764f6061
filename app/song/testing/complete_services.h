// A complete set of song services for tests that build a song context outside the program:
// texts are their slot numbers in angle brackets, messages are kept, lengths are the files'
// own byte sizes, the disk has a gigabyte free and the cursor and "new mix" do nothing
// visible. A test overrides the members it watches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/song/mix_file.h"
#include "app/song/song_model.h"

namespace yx::song::testing {

inline SongServices completeServices(std::vector<Message>* messages = nullptr) {
    SongServices s;
    s.textSlot = [](int slot) { return "<" + std::to_string(slot) + ">"; };
    s.messageBox = [messages](const Message& m) {
        if (messages != nullptr) messages->push_back(m);
    };
    s.waveLength = [](const std::string& path) { return DateiLaenge(path); };
    s.openWaveLength = [](int32_t, int64_t size) {
        return static_cast<int32_t>(size < INT32_MAX ? size : INT32_MAX);
    };
    s.freeBytes = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 30); };
    s.mixDelete = [] {};
    s.hourglass = [](bool) {};
    s.creatorText = "Made here";
    return s;
}

}  // namespace yx::song::testing
