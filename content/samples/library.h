// Building the demo libraries: every catalogue entry synthesised and encoded (in parallel,
// written in number order, so the bytes never depend on scheduling), the main and kit
// archives, the shipped index and the metronome. One run makes every edition's library;
// editions at the same tempo share one archive, and the special edition's shared styles read
// the other libraries' archives, so no sound is made or stored twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/song/song_model.h"
#include "content/samples/catalogue.h"
#include "content/samples/image_cache.h"
#include "content/samples/synth.h"

namespace yx::demo {

struct LibraryOptions {
    int bpm = 140;
    std::string dataWord = "rilo30";
    int jobs = 2;
    bool timing = false;            // time per key prefix on stderr
    ImageCache* cache = nullptr;    // sounds kept by an earlier run (none: every sound is made)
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
    // The data words of the libraries whose main archives kit archive slots 2 and 3 of the
    // index name (states 4 and 5); empty: the slot stays closed.
    std::string sharedWord140, sharedWord90;
    std::string error;                  // set when something could not be made
};

// The standard library at a tempo: every entry made here.
Library buildLibrary(const LibraryOptions& opt);

// The special edition's library ("syaxo20"): the 140 and 90 BPM libraries' sounds by
// reference, the rest made here (each entry at its own tempo). Its kit archive 1 is the 140
// BPM library's (the caller links the file), so the library itself carries only a main archive.
Library buildSpecialLibrary(const Library& at140, const Library& at90, int jobs, bool timing = false,
                            ImageCache* cache = nullptr);

// Another edition's view of a library: the same rows and offsets under the edition's data
// word; the Rilo4 edition finds the Hyper's sounds by its own key prefix. No archive bytes:
// the edition's archive files are links to the library's.
Library editionView(const Library& lib, const std::string& dataWord, bool rilo4HyperKeys);

// Windows path of an archive of the stage's library folder ("C:\Yaxo\zul\<name>").
std::string archivePath(const std::string& name);
// Kit archive 1 of a data word ("C:\Yaxo\zul\<data word>sk1").
std::string kitArchivePath(const std::string& dataWord);

// Fills a context's library columns and groove cells from the built library (each row's
// state last, as the engine reads it).
void libraryIntoSong(const Library& lib, song::SongContext& ctx);

// The shipped index as the program's library table holds it: every row, plus the header
// values it ships with (quick help on, the kit archive paths; the rest empty, so the
// program's start-up values stay). False when a row lies outside the context's table.
bool indexIntoSong(const Library& lib, song::SongContext& ctx);

// The shipped index's bytes, written by the program's own library writer for a context of
// the edition; empty when a row does not fit.
std::string indexText(const Library& lib, const song::Edition& ed);

// The metronome as a .zul image.
std::vector<uint8_t> metronomeZul(const Frame& f);

}  // namespace yx::demo
