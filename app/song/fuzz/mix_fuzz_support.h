// The context the mix fuzz target and its seed generator share: a private root folder,
// a library with the main and kit ranges present, and sample lengths from file sizes.
#pragma once

#include <memory>
#include <string>

#include "app/song/mix_file.h"
#include "app/song/song_model.h"

namespace yx::song::fuzz {

// Creates a fresh temporary root once per process and maps "c:" to it (the process stops,
// saying why, when it cannot).
const std::string& fuzzRoot();
std::unique_ptr<SongContext> fuzzContext(EditionKind art);
// A long-lived context of the edition (slot 0 or 1): building a context per input would cost
// more than the read itself. After each read clearAfterRead empties what the read filled
// (the drum and user rows it took, their groove cells, the tracks), so the next input meets
// the context as it was made; a refused read filled nothing.
SongContext& reused(EditionKind art, int slot);
void clearAfterRead(SongContext& ctx, const ReadResult& r);

}  // namespace yx::song::fuzz
