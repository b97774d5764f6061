// The stream player's output on the sound device layer.
#include "platform/sound/stream/stream_player.h"

namespace yx::snd {

namespace {

class DeviceOutput final : public StreamOutput {
  public:
    bool openDevice() override {
        if (snd::createDevice(device_) != snd::Result::Ok || !device_) return false;
        // The primary format and the priority level have no meaning on this layer's
        // shared output; the normal level is all a buffer needs.
        device_->setCooperativeLevel(0, snd::CooperativeLevel::Normal);
        return true;
    }
    bool createBuffer(uint32_t bytes, const snd::WaveFormat& format) override {
        snd::BufferDesc desc;
        desc.bytes = bytes;
        desc.format = format;
        return device_ && device_->createBuffer(desc, buffer_) == snd::Result::Ok && buffer_;
    }
    bool lock(uint32_t offset, uint32_t bytes, snd::LockRegions& out) override {
        return buffer_ && buffer_->lock(offset, bytes, out) == snd::Result::Ok;
    }
    void unlock(const snd::LockRegions& written) override {
        if (buffer_) buffer_->unlock(written);
    }
    bool playLooping() override { return buffer_ && buffer_->play(true) == snd::Result::Ok; }
    void stop() override {
        if (buffer_) buffer_->stop();
    }
    void rewind() override {
        if (buffer_) buffer_->setCurrentPosition(0);
    }
    bool cursors(uint32_t& play, uint32_t& write) override {
        return buffer_ && buffer_->getCurrentPosition(&play, &write) == snd::Result::Ok;
    }
    void setFrequency(uint32_t hz) override {
        if (buffer_) buffer_->setFrequency(hz);
    }
    void setVolume(int32_t v) override {
        if (buffer_) buffer_->setVolume(v);
    }
    void setPan(int32_t p) override {
        if (buffer_) buffer_->setPan(p);
    }
    ~DeviceOutput() override {
        buffer_.reset();  // buffers go before their device
        device_.reset();
    }

  private:
    std::unique_ptr<snd::Device> device_;
    std::shared_ptr<snd::Buffer> buffer_;
};

}  // namespace

StreamOutputFactory deviceOutput() {
    return [] { return std::unique_ptr<StreamOutput>(new DeviceOutput); };
}

}  // namespace yx::snd
