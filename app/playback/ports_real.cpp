#include "app/playback/ports_real.h"

#include <string>

#include "engine/zul32d5.h"
#include "platform/com/classes.h"
#include "platform/com/events.h"
#include "platform/com/object.h"
#include "platform/sys/log.h"

namespace yx::playback {

// ---------------------------------------------------------------- engine

int32_t Zul32d5Maschine::APlay(int32_t sampleId, int32_t handle, int32_t handle2, int32_t dataLength,
                               int32_t dataOffset, int16_t* stateWord, char* fileName, int32_t track, int32_t start,
                               int32_t length, int32_t skip, int32_t volume) {
    return ::APlay(sampleId, handle, handle2, dataLength, dataOffset, stateWord, fileName, track, start, length, skip,
                   volume);
}
int32_t Zul32d5Maschine::AStart(int32_t limit) { return ::AStart(limit); }
int32_t Zul32d5Maschine::APos(int32_t limit) { return ::APos(limit); }
int32_t Zul32d5Maschine::AStop() { return ::AStop(); }
int32_t Zul32d5Maschine::RTimer() { return ::RTimer(); }
int32_t Zul32d5Maschine::DPlayUpdate() { return ::DPlayUpdate(); }
int32_t Zul32d5Maschine::AGetTime(int32_t voice) { return ::AGetTime(voice); }
int32_t Zul32d5Maschine::AMitte(int32_t track, int32_t pan) { return ::AMitte(track, pan); }
int32_t Zul32d5Maschine::RWaveParam(int32_t id, int32_t value) { return ::RWaveParam(id, value); }
int32_t Zul32d5Maschine::ASetPitch(int32_t offset) { return ::ASetPitch(offset); }
int32_t Zul32d5Maschine::ASetFader(int32_t first, int32_t level) { return ::ASetFader(first, level); }
int32_t Zul32d5Maschine::ADSoff() { return ::ADSoff(); }
int32_t Zul32d5Maschine::ARecStop() { return ::ARecStop(); }
intptr_t Zul32d5Maschine::REffekt(std::string_view word, intptr_t value) {
    return ::REffekt(std::string(word).c_str(), value);
}
int32_t Zul32d5Maschine::RDrum(std::string_view word, intptr_t value, int32_t index) {
    return ::RDrum(std::string(word).c_str(), value, index);
}
int32_t Zul32d5Maschine::RpDrum(std::string_view word, void* address, int32_t index) {
    return ::RpDrum(std::string(word).c_str(), address, index);
}

// ---------------------------------------------------------------- output stage

struct EndstufeControl::Innen {
    com::Ref<com::Object> ctrl;
    com::Ref<com::EventSink> sink;
    uint32_t cookie = 0;
    std::mutex m;  // guards handler against a change while the worker runs it
    std::function<void()> handler;

    int32_t lesen(com::DispId id) {
        if (!ctrl) return 0;
        com::Value r;
        if (!com::call(*ctrl, id, &r).isOk()) return 0;
        return r.variant().longOr(0);
    }
    template <class... A>
    void rufen(com::DispId id, A&&... a) {
        if (ctrl) (void)com::call(*ctrl, id, nullptr, std::forward<A>(a)...);
    }
};

EndstufeControl::EndstufeControl(std::string_view progId) : i_(std::make_unique<Innen>()) {
    if (!com::createObject(progId, i_->ctrl).isOk() || !i_->ctrl) {
        i_->ctrl = nullptr;
        if (sys::debugLogEnabled()) sys::debugLog("output stage could not be created: " + std::string(progId));
        return;
    }
    if (i_->ctrl->connectionPoint() == nullptr || i_->ctrl->typeInfo() == nullptr) return;
    i_->sink = com::makeRef<com::EventSink>(&i_->ctrl->typeInfo()->events);
    Innen* innen = i_.get();
    i_->sink->on("PlaybackBufferFinished", [innen](std::span<com::Value>) {
        std::lock_guard<std::mutex> l(innen->m);
        if (innen->handler) innen->handler();
    });
    i_->cookie = i_->ctrl->connectionPoint()->advise(i_->sink);
}

EndstufeControl::~EndstufeControl() {
    if (!i_->ctrl) return;
    i_->rufen(15);
    if (i_->cookie != 0 && i_->ctrl->connectionPoint() != nullptr) i_->ctrl->connectionPoint()->unadvise(i_->cookie);
}

bool EndstufeControl::vorhanden() const { return i_->ctrl != nullptr; }
void EndstufeControl::SetPlaybackBufferlen(int32_t frames) { i_->rufen(13, frames); }
void EndstufeControl::PlaybackStart() { i_->rufen(14); }
void EndstufeControl::PlaybackStop() { i_->rufen(15); }
void EndstufeControl::SetPlaybackPitch(int32_t permille) { i_->rufen(18, permille); }
int32_t EndstufeControl::GetPlayTime() { return i_->lesen(24); }
void EndstufeControl::AddPlaybackBuffer(intptr_t address) { i_->rufen(25, kit::Variant::pointer(address)); }
void EndstufeControl::ExportFileNext(intptr_t address, int32_t values) {
    i_->rufen(27, kit::Variant::pointer(address), values);
}
int32_t EndstufeControl::ExportFileStart(const std::string& windowsPath, bool header) {
    if (!i_->ctrl) return 0;
    com::Value r;
    if (!com::call(*i_->ctrl, 26, &r, windowsPath, kit::Variant::boolean(header)).isOk()) return 0;
    return r.variant().longOr(0);
}
void EndstufeControl::AktualizePeeks() { i_->rufen(23); }
int32_t EndstufeControl::GetPeekLeft() { return i_->lesen(21); }
int32_t EndstufeControl::GetPeekRight() { return i_->lesen(22); }
void EndstufeControl::beiPufferFertig(std::function<void()> handler) {
    std::lock_guard<std::mutex> l(i_->m);
    i_->handler = std::move(handler);
}

}  // namespace yx::playback
