// Shared test fixture: a fresh root folder, a song context with recorded messages and
// faked length and free-space services, and helpers that fill the library and compare songs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/tests/mix_bytes.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::song::testing {

struct Environment {
    std::vector<Message> messageLog;
    uint64_t freeBytes = uint64_t{1} << 40;
    int mixDeleteCalls = 0;
};

// A context wired to env: text slots read "<n>", messages are recorded, a sample file's
// length is its size in bytes, the free space is env.freeBytes.
std::unique_ptr<SongContext> newContext(const Edition& ed, Environment& env);

// Library rows.
void setRow(SongContext& ctx, int32_t nr, int16_t zustand, int32_t takte, std::string name = "",
                 std::string name2 = "");

// Bytes of a file (Windows path); empty when missing.
std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::string& path, const std::string& bytes);

// Serialises the song into memory through the product writer.
std::vector<uint8_t> inStore(SongContext& ctx, int16_t mitSamples = 0);
ReadResult fromStore(SongContext& ctx, const std::vector<uint8_t>& bytes, std::string ordner = "");

// Compares what a save keeps: tracks 0..LetzteSpur, header, drums, pads (the path strings,
// and Gerendert of pads 1..16, are not kept), and the store text.
::testing::AssertionResult equalSongs(const SongContext& a, const SongContext& b);

}  // namespace yx::song::testing
