// A strict reader of the files the AVI writer makes, for the tests: it checks every chunk
// size, header field, index and count against the data it walks, and returns the frames and
// the sound in order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace yx::avi {

struct AviStreamHeader {
    uint32_t type = 0, handler = 0, scale = 0, rate = 0, start = 0, length = 0, suggestedBuffer = 0, sampleSize = 0;
    int16_t frame[4] = {0, 0, 0, 0};
    std::vector<uint8_t> format;  // the "strf" body
    uint32_t superIndexEntries = 0;
};

struct AviContents {
    uint32_t microSecPerFrame = 0, flags = 0, firstRiffFrames = 0, streams = 0, suggestedBuffer = 0;
    uint32_t width = 0, height = 0;
    AviStreamHeader video, audioStream;
    uint32_t totalFrames = 0;  // "dmlh"
    int segments = 0;
    uint32_t idx1Entries = 0;
    std::vector<std::vector<uint8_t>> frames;  // each video chunk's data
    uint32_t frameChunkId = 0;
    std::vector<uint8_t> audio;
    std::vector<size_t> audioChunkBytes;
};

// Empty when the file is valid; otherwise what is wrong.
std::string readAvi(std::span<const uint8_t> file, AviContents& out);

// A frame as top-down 0x00RRGGBB pixels (uncompressed rows or a decoded JPEG); empty when
// it cannot be decoded.
std::vector<uint32_t> decodeFrame(const AviContents& avi, size_t index);

}  // namespace yx::avi
