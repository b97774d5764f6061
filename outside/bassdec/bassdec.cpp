#include "outside/bassdec/bassdec.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

// The decoder state of the library: the frame buffer of the stream it decodes. The program
// decodes through its own MP3 window and asks this library only to let go of its state.
struct DecoderState {
    std::vector<uint8_t> frames;
};

std::mutex& stateLock() {
    static std::mutex m;
    return m;
}

std::unique_ptr<DecoderState>& state() {
    static std::unique_ptr<DecoderState> s;
    return s;
}

}  // namespace

BASSDEC_API int32_t BASSDEC_Free() {
    const std::lock_guard<std::mutex> lock(stateLock());
    state().reset();
    return 1;
}

BASSDEC_API int32_t BASSDEC_StateBytes() {
    const std::lock_guard<std::mutex> lock(stateLock());
    return state() ? static_cast<int32_t>(state()->frames.size()) : 0;
}
