/*
 * Runs the pad effect chain over the caller's blocks, holding every stage object and three work
 * buffers in one global State. initChain creates the stages in a fixed order and resets them, and
 * useStage sets bits in an enable mask. renderChain splits the samples into kBlockSize blocks, and
 * renderBlock runs each enabled stage in the order equaliser, overdrive, echo, chorus, sweep,
 * reverb. Between stages it moves the block between the caller's int16 samples, a 32-bit integer
 * buffer and two float buffers only as each stage's number type needs. The result is written back
 * into the caller's samples, and the last 32 samples of the whole call are faded out.
 */
#include "padfx/chain.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "padfx/arith.h"
#include "padfx/chorus.h"
#include "padfx/echo.h"
#include "padfx/equalizer.h"
#include "padfx/overdrive.h"
#include "padfx/reverb/reverb_fx.h"
#include "padfx/sweep.h"
#include "platform/sys/paths.h"

namespace yx::padfx {

namespace {

// Where the block's current samples are.
enum class Where { Caller, Int, FloatA, FloatB };

struct State {
    std::unique_ptr<cEqualizer> eq;
    std::unique_ptr<cOverdrive> overdrive;
    std::unique_ptr<cReverbFx> reverb;
    std::unique_ptr<cEcho> echo;
    std::unique_ptr<cChorus> chorus;
    std::unique_ptr<cSweep> sweep;
    // Set by the first initChain, even a failed one; until then useStage ignores every call.
    bool initAttempted = false;
    // The kStage bits of the enabled stages; 0 makes renderBlock leave the samples as they are.
    uint16_t mask = 0;
    std::unique_ptr<int32_t[]> ints;
    std::unique_ptr<float[]> floatA;
    std::unique_ptr<float[]> floatB;
    // Samples each of the three buffers holds; 0 when none are allocated.
    size_t capacity = 0;
    // 0 means no limit; a request above the limit returns null as if memory had run out.
    size_t allocationLimit = 0;
};

// Never destroyed by the runtime: the unload hook frees what it holds, in its own order.
State& gState = *new State;

template <typename T>
std::unique_ptr<T[]> allocate(size_t n) {
    if (gState.allocationLimit != 0 && n > gState.allocationLimit) return nullptr;
    // nothrow turns an allocation failure into null, which renderBlock checks rather than catching
    // an exception.
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

template <typename T>
std::unique_ptr<T> make() {
    return std::unique_ptr<T>(new (std::nothrow) T());
}

// Stage objects are destroyed in the reverse of the order initChain creates them.
void destroyObjects() {
    // Reverse of the creation order.
    gState.sweep.reset();
    gState.chorus.reset();
    gState.echo.reset();
    gState.reverb.reset();
    gState.overdrive.reset();
    gState.eq.reset();
}

void freeBuffers() {
    gState.ints.reset();
    gState.floatA.reset();
    gState.floatB.reset();
    gState.capacity = 0;
}

// A null path falls back to "constants.dat"; an empty path, or one toNative cannot map, gives
// nullopt and initChain fails.
std::optional<std::string> resolve(const char* windowsPath) {
    // Without a path the file is looked for under its default name in the current folder.
    const std::string name = windowsPath ? windowsPath : "constants.dat";
    if (name.empty()) return std::nullopt;
    return yx::sys::toNative(name);
}

// Brings the block into the integer buffer.
void blockToInt(Where& where, const int16_t* samples, int32_t n) {
    // Caller samples are widened; float samples are truncated with saturation, so NaN becomes the
    // most negative value. A block already in the integer buffer is left as is.
    int32_t* ints = gState.ints.get();
    if (where == Where::Caller) {
        for (int32_t i = 0; i < n; ++i) ints[i] = samples[i];
    } else if (where == Where::FloatA || where == Where::FloatB) {
        const float* f = where == Where::FloatA ? gState.floatA.get() : gState.floatB.get();
        for (int32_t i = 0; i < n; ++i) ints[i] = truncSaturate(f[i]);
    }
    where = Where::Int;
}

// Brings the block into a float buffer (`preferred` when it is not in one yet).
void blockToFloat(Where& where, const int16_t* samples, int32_t n, Where preferred) {
    // A block already in either float buffer stays there and `preferred` is ignored, so a reader
    // must follow `where`.
    if (where == Where::FloatA || where == Where::FloatB) return;
    float* f = preferred == Where::FloatA ? gState.floatA.get() : gState.floatB.get();
    if (where == Where::Caller) {
        for (int32_t i = 0; i < n; ++i) f[i] = samples[i];
    } else {
        const int32_t* ints = gState.ints.get();
        for (int32_t i = 0; i < n; ++i) f[i] = static_cast<float>(ints[i]);
    }
    where = preferred;
}

int32_t renderBlock(int16_t* samples, int32_t n) {
    // Buffers only grow: a larger block frees all three and reallocates them at the new size, and
    // smaller blocks reuse them.
    if (static_cast<size_t>(n) > gState.capacity) {
        freeBuffers();
        gState.ints = allocate<int32_t>(n);
        gState.floatA = allocate<float>(n);
        gState.floatB = allocate<float>(n);
        // capacity is recorded only when all three allocations succeeded.
        if (gState.ints && gState.floatA && gState.floatB) gState.capacity = n;
    }
    // If any buffer is missing, all are freed so the next call retries from capacity 0, and the
    // block fails with -1.
    if (!gState.ints || !gState.floatA || !gState.floatB) {
        freeBuffers();
        return -1;
    }
    const uint16_t mask = gState.mask;
    // Returning here leaves the caller's samples untouched, though the buffers have already been
    // prepared.
    if (mask == 0) return 0;

    int32_t result = 0;
    // An enabled stage whose object is missing (after a failed initialisation) is skipped.
    auto runs = [&](uint16_t bit, const void* object) {
        if (!(mask & bit)) return false;
        if (!object) {
            result = -1;
            return false;
        }
        return true;
    };

    Where where = Where::Caller;
    if (runs(kStageEqualizer, gState.eq.get())) {
        blockToFloat(where, samples, n, Where::FloatA);
        // The equaliser works in place on float A; it is always the first stage, so the block
        // comes straight from the caller.
        gState.eq->process(gState.floatA.get(), nullptr, n);
    }
    if (runs(kStageOverdrive, gState.overdrive.get())) {
        blockToInt(where, samples, n);
        gState.overdrive->process(gState.ints.get(), nullptr, gState.ints.get(), nullptr, n);
    }
    if (runs(kStageEcho, gState.echo.get())) {
        blockToInt(where, samples, n);
        gState.echo->process(gState.ints.get(), gState.ints.get(), n);
    }
    if (runs(kStageChorus, gState.chorus.get())) {
        blockToInt(where, samples, n);
        gState.chorus->process(gState.ints.get(), gState.ints.get(), n);
    }
    if (runs(kStageSweep, gState.sweep.get())) {
        // The block is in the caller's samples, the integer buffer or float A here.
        blockToFloat(where, samples, n, Where::FloatA);
        gState.sweep->process(gState.floatA.get(), gState.floatA.get(), n);
    }
    if (runs(kStageReverb, gState.reverb.get())) {
        // Reverb reads from the float buffer holding the block and writes into the other. From B
        // (the preferred target when coming from caller or integer samples) it writes into A, and
        // `where` follows the output.
        blockToFloat(where, samples, n, Where::FloatB);
        const bool inA = where == Where::FloatA;
        gState.reverb->process(inA ? gState.floatA.get() : gState.floatB.get(),
                               inA ? gState.floatB.get() : gState.floatA.get(), n);
        where = inA ? Where::FloatB : Where::FloatA;
    }

    // Integer results are clamped to int16 and float results follow floatToSample; when `where` is
    // still Caller no stage ran and the samples stay unchanged.
    if (where == Where::Int) {
        const int32_t* ints = gState.ints.get();
        for (int32_t i = 0; i < n; ++i) samples[i] = intToSample(ints[i]);
    } else if (where == Where::FloatA || where == Where::FloatB) {
        const float* f = where == Where::FloatA ? gState.floatA.get() : gState.floatB.get();
        for (int32_t i = 0; i < n; ++i) samples[i] = floatToSample(f[i]);
    }
    return result;
}

}  // namespace

// Earlier stage objects are destroyed first. A failed step returns -1 with the objects created
// before it kept and the later ones null, which renderBlock then reports as -1 when those stages
// are enabled.
int32_t initChain(const char* windowsPath) {
    gState.initAttempted = true;
    destroyObjects();
    gState.eq = make<cEqualizer>();
    gState.overdrive = make<cOverdrive>();
    if (!gState.eq || !gState.overdrive) return -1;
    const std::optional<std::string> native = resolve(windowsPath);
    if (!native) return -1;
    gState.reverb = cReverbFx::create(*native);
    if (!gState.reverb) return -1;
    gState.echo = make<cEcho>();
    gState.chorus = make<cChorus>();
    gState.sweep = make<cSweep>();
    if (!gState.echo || !gState.chorus || !gState.sweep) return -1;
    // Stages are reset only when every object was created.
    resetChain();
    return 0;
}

void releaseWorkBuffers() { freeBuffers(); }

int32_t renderChain(int16_t* samples, int32_t count) {
    // A non-positive count returns 0 before the null check, so a null pointer with count 0 is not
    // an error.
    if (count <= 0) return 0;
    if (!samples) return -1;
    int32_t result = 0;
    for (int32_t done = 0; done < count; done += kBlockSize)
        result |= renderBlock(samples + done, std::min(kBlockSize, count - done));
    // Fade over the last 32 samples: the sample at count - 32 + i is scaled by (31 - i)/32 with
    // truncating integer division. The last one (i = 31) becomes 0 and the first keeps 31/32. It
    // runs even when no stage is enabled, and with count below 32 only positions from 0 on are
    // touched.
    for (int32_t i = 0; i < 32; ++i) {
        const int32_t pos = count - 32 + i;
        if (pos >= 0) samples[pos] = static_cast<int16_t>((31 - i) * samples[pos] / 32);
    }
    return result;
}

int32_t resetChain() {
    if (gState.eq) gState.eq->reset();
    if (gState.overdrive) gState.overdrive->reset();
    if (gState.echo) gState.echo->reset();
    if (gState.reverb) gState.reverb->reset();
    if (gState.chorus) gState.chorus->reset();
    if (gState.sweep) gState.sweep->reset();
    return 0;
}

// Calls before any initChain are ignored, so the mask cannot be set before the objects exist.
void useStage(StageBit bit, bool on) {
    if (!gState.initAttempted) return;
    if (!on) {
        // Disabling only clears the bit; the stage keeps its state until it is enabled again.
        gState.mask = static_cast<uint16_t>(gState.mask & ~bit);
        return;
    }
    gState.mask = static_cast<uint16_t>(gState.mask | bit);
    // Enabling resets that stage, even when it was already on, so it never continues from an
    // earlier tail.
    switch (bit) {
        case kStageEqualizer: if (gState.eq) gState.eq->reset(); break;
        case kStageOverdrive: if (gState.overdrive) gState.overdrive->reset(); break;
        case kStageReverb: if (gState.reverb) gState.reverb->reset(); break;
        case kStageEcho: if (gState.echo) gState.echo->reset(); break;
        case kStageChorus: if (gState.chorus) gState.chorus->reset(); break;
        case kStageSweep: if (gState.sweep) gState.sweep->reset(); break;
    }
}

cEqualizer* equalizer() { return gState.eq.get(); }
cOverdrive* overdrive() { return gState.overdrive.get(); }
cReverbFx* reverb() { return gState.reverb.get(); }
cEcho* echo() { return gState.echo.get(); }
cChorus* chorus() { return gState.chorus.get(); }
cSweep* sweep() { return gState.sweep.get(); }
bool initAttempted() { return gState.initAttempted; }
uint16_t enableMask() { return gState.mask; }
size_t workCapacity() { return gState.capacity; }

// The limit applies the next time the buffers grow; 0 removes it.
void setWorkBufferLimit(size_t samples) { gState.allocationLimit = samples; }

// Buffers are freed before the stage objects; the mask and initAttempted are kept.
void unloadChain() {
    freeBuffers();
    destroyObjects();
}

// Returns the chain to its as-loaded state, including the equaliser's own static state: no
// objects, no mask, no attempted init, no allocation limit.
void restoreLoadState() {
    unloadChain();
    gState.mask = 0;
    gState.initAttempted = false;
    gState.allocationLimit = 0;
    cEqualizer::restoreLoadState();
}

}  // namespace yx::padfx
