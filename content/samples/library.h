// Building the demo library: every catalogue entry synthesised and encoded (in parallel,
// written in number order, so the bytes never depend on scheduling), the main and kit
// archives, the shipped index and the metronome.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/samples/catalogue.h"
#include "content/samples/synth.h"

namespace yx::demo {

struct LibraryOptions {
    int bpm = 140;
    std::string dataWord = "rilo30";
    bool rilo4HyperKeys = false;
    int jobs = 2;
    bool timing = false;  // time per key prefix on stderr
};

struct LibraryRow {
    Entry entry;
    uint32_t offset = 0;  // inside its archive
    uint32_t size = 0;
};

struct Library {
    Frame frame;
    std::string dataWord;
    std::vector<LibraryRow> rows;       // ascending numbers, grooves included
    std::vector<uint8_t> mainArchive;   // Zustand 2 entries back to back
    std::vector<uint8_t> kitArchive1;   // Zustand 3 entries
    std::string error;                  // set when something could not be made
};

Library buildLibrary(const LibraryOptions& opt);

// Windows path of kit archive 1 for the index header ("C:\Yaxo\zul\<data word>sk1").
std::string kitArchivePath(const std::string& dataWord);

// The shipped index in the library state layout: 14 header items, then one 12-item record
// per row, CR LF, Windows-1252. This is the one place that writes it.
std::string indexText(const Library& lib);

// The metronome as a .zul image.
std::vector<uint8_t> metronomeZul(const Frame& f);

}  // namespace yx::demo
