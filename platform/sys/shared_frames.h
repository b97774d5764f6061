// Sound rings shared between threads without a lock: the engine mixes into its play ring
// while the output stage copies ring parts out; the output stage writes its stage ring while
// the stream player copies from it; a visualiser export writes a host's ring. Each such ring
// is handed over by positions: the writer publishes how far it has written (release) after
// the bytes, the reader acquires that position before it copies, and the writer comes back
// to a byte only after the reader has told it (through a position it acquires) that the
// byte was taken. So no byte is ever written while it is read, and these are plain block
// copies, fills and clears, the same code in every build.
#pragma once

#include <cstddef>
#include <cstring>

namespace yx::sys {

// Copies bytes out of a ring up to the position its writer published.
inline void loadSharedFrames(void* to, const void* ring, size_t bytes) {
    if (bytes > 0) std::memcpy(to, ring, bytes);
}
// Copies bytes into a ring where its reader has taken what was there.
inline void storeSharedFrames(void* ring, const void* from, size_t bytes) {
    if (bytes > 0) std::memcpy(ring, from, bytes);
}
// Zeroes bytes of a ring where its reader has taken what was there.
inline void clearSharedFrames(void* ring, size_t bytes) {
    if (bytes > 0) std::memset(ring, 0, bytes);
}

}  // namespace yx::sys
