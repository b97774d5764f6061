// Inside the layer: the queue of recording headers shared by both backends. The device
// side calls deliver() (the capture callback or the virtual clock's owner); callers use
// the WaveIn methods. One short mutex guards the queue.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/sound/wave_io.h"

namespace yx::snd::detail {

class WaveInCore {
public:
    explicit WaveInCore(const WaveFormat& f) : format_(f) {}
    virtual ~WaveInCore() = default;  // a backend stops its device in its own destructor
    WaveInCore(const WaveInCore&) = delete;
    WaveInCore& operator=(const WaveInCore&) = delete;

    Result prepare(WaveHeader& h);
    Result unprepare(WaveHeader& h);
    Result add(WaveHeader& h);
    Result start();
    Result stop();
    Result reset();
    uint32_t position() const;
    const WaveFormat& format() const { return format_; }

    // Recorded bytes in arrival order; what finds no queued header is lost (overrun).
    void deliver(const uint8_t* data, uint32_t bytes);
    bool started() const;

protected:
    virtual Result startDevice() = 0;
    virtual void stopDevice() = 0;

private:
    static constexpr size_t kQueue = 256;
    void complete(WaveHeader& h);
    void popFront();

    const WaveFormat format_;
    mutable std::mutex m_;
    std::array<WaveHeader*, kQueue> queue_{};
    size_t head_ = 0, count_ = 0;
    uint32_t position_ = 0;
    bool started_ = false;
};

}  // namespace yx::snd::detail
