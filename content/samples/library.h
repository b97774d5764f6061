// Building the demo library: every catalogue entry synthesised and encoded (in parallel,
// written in number order, so the bytes never depend on scheduling), the main and kit
// archives, the shipped index and the metronome.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/song/song_model.h"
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

// Fills a context's library columns and groove cells from the built library (each row's
// state last, as the engine reads it).
void libraryIntoSong(const Library& lib, song::SongContext& ctx);

// The shipped index as the program's library table holds it: every row, plus the header
// values it ships with (quick help off, kit archive 1; the rest empty, so the program's
// start-up values stay). False when a row lies outside the context's table.
bool indexIntoSong(const Library& lib, song::SongContext& ctx);

// The shipped index's bytes, written by the program's own library writer for a context of
// the edition; empty when a row does not fit.
std::string indexText(const Library& lib, const song::Edition& ed);

// The metronome as a .zul image.
std::vector<uint8_t> metronomeZul(const Frame& f);

}  // namespace yx::demo
