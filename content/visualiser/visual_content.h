// Our own colour sets and pictures for the visualiser: seven colour sets of six tables each
// and the 26 pictures the editions name at start-up, all made by code and deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yx::content {

// The colour sets in the order the host registers them (keys X C V B N M '-').
const std::vector<std::string>& colourSetNames();
// The six files of a set: suffix ("_spec.act", "_oszi.act", "_l0.act" .. "_l3.act") and bytes.
struct ContentFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<ContentFile> colourSetFiles(const std::string& setName);

// The pictures of every edition, without ".bmp".
const std::vector<std::string>& pictureNames();
// A picture's BMP file: 24-bit or 8-bit palettised, 160..512 pixels a side, dark ground.
std::vector<uint8_t> pictureFile(const std::string& name);

// Every file of the animator folder: 42 colour files and 26 pictures.
std::vector<ContentFile> animatorFolder();

}  // namespace yx::content
