// The context the mix fuzz target and its seed generator share: a private root folder,
// a library with the main and kit ranges present, and sample lengths from file sizes.
#pragma once

#include <memory>
#include <string>

#include "app/song/song_model.h"

namespace yx::song::fuzz {

// Creates a fresh temporary root once per process and maps "c:" to it.
const std::string& fuzzRoot();
std::unique_ptr<SongContext> fuzzContext(EditionArt art);
// A long-lived context of the edition (slot 0 or 1), its drum and user ranges emptied:
// building a context per input would cost more than the read itself.
SongContext& reused(EditionArt art, int slot);

}  // namespace yx::song::fuzz
