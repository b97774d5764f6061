// Which part of the program the calling thread belongs to, for services that must treat the
// sound path's threads differently (the debug log never makes them wait for the disk).
#pragma once

namespace yx::sys {

// True on a thread a sys::Thread started above normal priority (the sound path's threads).
bool onSoundPathThread();

}  // namespace yx::sys
