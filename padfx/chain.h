// The chain's module state: the six effect objects, the enable mask, the work buffers and
// the block renderer. One chain per process, called from one thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yx::padfx {

class cEqualizer;
class cOverdrive;
class cReverbFx;
class cEcho;
class cChorus;
class cSweep;

enum StageBit : uint16_t {
    kStageEqualizer = 0x01,
    kStageOverdrive = 0x02,
    kStageReverb = 0x04,
    kStageEcho = 0x08,
    kStageChorus = 0x10,
    kStageSweep = 0x20,
};

inline constexpr int32_t kBlockSize = 4096;

// Builds the six objects (a second call rebuilds them) and resets them. -1 when the
// constants file cannot be used; the equaliser and overdrive exist then, the rest do not.
int32_t initChain(const char* windowsPath);
void releaseWorkBuffers();
int32_t renderChain(int16_t* samples, int32_t count);
int32_t resetChain();
// Switches a stage on (and resets it) or off. Does nothing before the first initChain.
void useStage(StageBit bit, bool on);

// The effect objects; nullptr while missing.
cEqualizer* equalizer();
cOverdrive* overdrive();
cReverbFx* reverb();
cEcho* echo();
cChorus* chorus();
cSweep* sweep();
bool initAttempted();
uint16_t enableMask();
size_t workCapacity();

// Allocations of more than `samples` work-buffer elements fail (0 = no limit).
void setWorkBufferLimit(size_t samples);
// Frees the work buffers and the objects (the unload path).
void unloadChain();
// Back to the state right after load: no objects, no buffers, mask 0, every band flat.
void restoreLoadState();

}  // namespace yx::padfx
