/*
 * Adapts the playback ports to their real back ends. Zul32d5Engine forwards each call to the
 * engine library's global function of the same name, turning string arguments into C strings.
 * EndstufeControl creates the output stage by ProgID, calls its members by dispatch id through its
 * private Inside, and passes the stage's PlaybackBufferFinished event on to subscribers.
 * EffectStudioControl and VisualiserFrontControl each put their control on a hidden one-pixel
 * window through HiddenHost, and connect event handlers before the control is created. When a
 * control is absent, these three adapters skip their calls, and their readers return 0, -1 or
 * false.
 */
#include "app/playback/ports_real.h"

#include <string>
#include <vector>

#include "app/core/animator_dispatch.h"
#include "app/core/bound_hooks.h"
#include "app/core/endstufe_dispatch.h"
#include "engine/zul32d5.h"
#include "platform/com/classes.h"
#include "platform/com/control.h"
#include "platform/com/events.h"
#include "platform/com/host/gui_site.h"
#include "platform/com/object.h"
#include "platform/gui/gui.h"
#include "platform/sys/log.h"

namespace yx::playback {

namespace D = core::endstufe;

// ---------------------------------------------------------------- engine

int32_t Zul32d5Engine::APlay(int32_t sampleId, int32_t handle, int32_t handle2, int32_t dataLength,
                               int32_t dataOffset, int16_t* stateWord, char* fileName, int32_t track, int32_t start,
                               int32_t length, int32_t skip, int32_t volume) {
    return ::APlay(sampleId, handle, handle2, dataLength, dataOffset, stateWord, fileName, track, start, length, skip,
                   volume);
}
int32_t Zul32d5Engine::AStart(int32_t limit) { return ::AStart(limit); }
int32_t Zul32d5Engine::APos(int32_t limit) { return ::APos(limit); }
int32_t Zul32d5Engine::AStop() {
    // Stops the output stage before the engine, so the stage no longer reads the ring that the
    // engine's stop clears. The stop happens here, not in the callers, so it applies to every path
    // that stops the engine.
    stage_.PlaybackStop();
    return ::AStop();
}
int32_t Zul32d5Engine::RTimer() { return ::RTimer(); }
int32_t Zul32d5Engine::DPlayUpdate() { return ::DPlayUpdate(); }
int32_t Zul32d5Engine::AGetTime(int32_t voice) { return ::AGetTime(voice); }
int32_t Zul32d5Engine::AMitte(int32_t track, int32_t pan) { return ::AMitte(track, pan); }
int32_t Zul32d5Engine::RWaveParam(int32_t id, int32_t value) { return ::RWaveParam(id, value); }
int32_t Zul32d5Engine::ASetPitch(int32_t offset) { return ::ASetPitch(offset); }
int32_t Zul32d5Engine::ASetFader(int32_t first, int32_t level) { return ::ASetFader(first, level); }
int32_t Zul32d5Engine::ADSoff() { return ::ADSoff(); }
int32_t Zul32d5Engine::ARecStop() { return ::ARecStop(); }
// std::string(word) makes a null-terminated copy, which a string_view need not be. The temporary
// lives until the end of the full expression, so the pointer is valid only for the duration of the
// call. RDrum and RpDrum below rely on the same rule.
intptr_t Zul32d5Engine::REffekt(std::string_view word, intptr_t value) {
    return ::REffekt(std::string(word).c_str(), value);
}
int32_t Zul32d5Engine::RDrum(std::string_view word, intptr_t value, int32_t index) {
    return ::RDrum(std::string(word).c_str(), value, index);
}
int32_t Zul32d5Engine::RpDrum(std::string_view word, void* address, int32_t index) {
    return ::RpDrum(std::string(word).c_str(), address, index);
}
int32_t Zul32d5Engine::AGetString(char* buffer, int32_t which) { return ::AGetString(buffer, which); }
int32_t Zul32d5Engine::RWavToTemp(const std::string& srcName, const std::string& dstName, int32_t pad,
                                  int32_t handle, int32_t offset, int32_t length, int32_t mode) {
    return ::RWavToTemp(srcName.c_str(), dstName.c_str(), pad, handle, offset, length, mode);
}
int32_t Zul32d5Engine::DPlayFile(const std::string& fileName, int32_t mode, int32_t voice) {
    return ::DPlayFile(fileName.c_str(), mode, voice);
}
int32_t Zul32d5Engine::DPlayFileClose(int32_t voice) { return ::DPlayFileClose(voice); }
int32_t Zul32d5Engine::ARecPegel(int32_t which) { return ::ARecPegel(which); }
int32_t Zul32d5Engine::ARecInput(int32_t value) { return ::ARecInput(value); }
int32_t Zul32d5Engine::ALautSet(int32_t volume) { return ::ALautSet(volume); }
int32_t Zul32d5Engine::DPlayFileCheck(int32_t voice) { return ::DPlayFileCheck(voice); }
int32_t Zul32d5Engine::RWaveLaden(const std::string& fileName, int32_t mode, int32_t handle, int32_t offset,
                                  int32_t length) {
    return ::RWaveLaden(fileName.c_str(), mode, handle, offset, length);
}

// ---------------------------------------------------------------- output stage

struct EndstufeControl::Inside {
    // Null when creation failed. Every member checks this pointer, and that check is what makes an
    // absent stage do nothing.
    com::Ref<com::Object> ctrl;
    com::Ref<com::EventSink> sink;
    // The connection cookie from advise. It stays 0 when no event sink was connected, and the
    // destructor unadvises only when it is non-zero.
    uint32_t cookie = 0;
    kit::Observers<> finished;  // told on the stage's worker thread

    // Calls a getter with no arguments and reads the result as a long. It returns 0 when there is
    // no control or the call fails, and longOr(0) supplies the fallback for the result.
    int32_t lesen(com::DispId id) {
        if (!ctrl) return 0;
        com::Value r;
        if (!com::call(*ctrl, id, &r).isOk()) return 0;
        return r.variant().longOr(0);
    }
    template <class... A>
    void invoke(com::DispId id, A&&... a) {
        // Fire and forget: there is no result slot and the call status is discarded, so a failing
        // member is silent.
        if (ctrl) (void)com::call(*ctrl, id, nullptr, std::forward<A>(a)...);
    }
};

EndstufeControl::EndstufeControl(std::string_view progId) : i_(std::make_unique<Inside>()) {
    // A failing status and a successful call that yields a null object are both treated as absent.
    // ctrl is nulled so that present() and every member see no control.
    if (!com::createObject(progId, i_->ctrl).isOk() || !i_->ctrl) {
        i_->ctrl = nullptr;
        if (sys::debugLogEnabled()) sys::debugLog("output stage could not be created: " + std::string(progId));
        return;
    }
    // The control stays usable without a connection point or type info, but then no finished
    // events arrive. sink stays empty and cookie stays 0, so the destructor skips unadvise.
    if (i_->ctrl->connectionPoint() == nullptr || i_->ctrl->typeInfo() == nullptr) return;
    i_->sink = com::makeRef<com::EventSink>(&i_->ctrl->typeInfo()->events);
    // The handler captures the Inside pointer. That pointer remains valid as long as i_ owns the
    // Inside, and the destructor unadvises the sink before i_ is released.
    Inside* inside = i_.get();
    i_->sink->on(core::endstufe::PlaybackBufferFinished,
                 [inside](std::span<com::Value>) { inside->finished.notify(); });
    i_->cookie = i_->ctrl->connectionPoint()->advise(i_->sink);
}

// The stop is sent, and the sink disconnected, in the destructor body while Inside still exists.
// An absent control has neither playback nor a connection to undo.
EndstufeControl::~EndstufeControl() {
    if (!i_->ctrl) return;
    i_->invoke(D::PlaybackStop);
    if (i_->cookie != 0 && i_->ctrl->connectionPoint() != nullptr) i_->ctrl->connectionPoint()->unadvise(i_->cookie);
}

bool EndstufeControl::present() const { return i_->ctrl != nullptr; }
void EndstufeControl::SetPlaybackBufferlen(int32_t frames) {
    i_->invoke(D::SetPlaybackBufferlen, frames);
}
void EndstufeControl::PlaybackStart() {
    i_->invoke(D::PlaybackStart);
}
void EndstufeControl::PlaybackStop() {
    i_->invoke(D::PlaybackStop);
}
void EndstufeControl::SetPlaybackRate(int32_t hz) {
    i_->invoke(D::SetPlaybackRate, hz);
}
int32_t EndstufeControl::GetPlayTime() {
    return i_->lesen(D::GetPlayTime);
}
void EndstufeControl::AddPlaybackBuffer(intptr_t address) {
    // The buffer address goes over dispatch as a pointer variant, not as a long, so it keeps its
    // full width.
    i_->invoke(D::AddPlaybackBuffer, kit::Variant::pointer(address));
}
void EndstufeControl::AddPlaybackNull() {
    i_->invoke(D::AddPlaybackNull);
}
void EndstufeControl::ExportFileNext(intptr_t address, int32_t values) {
    i_->invoke(D::ExportFileNext, kit::Variant::pointer(address), values);
}
// Unlike lesen, this call passes arguments: the path and the header flag as a boolean variant. It
// returns 0 when there is no control or the call fails, and otherwise returns the control's own
// long result.
int32_t EndstufeControl::ExportFileStart(const std::string& windowsPath, bool header) {
    if (!i_->ctrl) return 0;
    com::Value r;
    if (!com::call(*i_->ctrl, D::ExportFileStart, &r, windowsPath, kit::Variant::boolean(header)).isOk())
        return 0;
    return r.variant().longOr(0);
}
int32_t EndstufeControl::GetExportError() {
    return i_->lesen(D::GetExportError);
}
void EndstufeControl::AktualizePeeks() {
    i_->invoke(D::AktualizePeeks);
}
int32_t EndstufeControl::GetPeekLeft() {
    return i_->lesen(D::GetPeekLeft);
}
int32_t EndstufeControl::GetPeekRight() {
    return i_->lesen(D::GetPeekRight);
}
kit::Subscription EndstufeControl::onBufferFinished(std::function<void()> handler) {
    return i_->finished.watch(std::move(handler));
}
// The result is converted by fromValue into a full-width intptr_t instead of going through longOr.
// A failed call or a failed conversion both give 0.
intptr_t EndstufeControl::GetAnimatorBuffer() {
    if (!i_->ctrl) return 0;
    com::Value r;
    std::intptr_t address = 0;
    if (!com::call(*i_->ctrl, D::GetAnimatorBuffer, &r).isOk() || com::detail::fromValue(r, address).isFailed())
        return 0;
    return address;
}
int32_t EndstufeControl::GetAnimatorBufferLen() {
    return i_->lesen(D::GetAnimatorBufferLen);
}
void EndstufeControl::booster(int32_t id, int32_t value) {
    // The three Enable switches get a boolean, so any non-zero value means on. For example,
    // EnableEqualizer with value 5 sends true. Other ids from EnableCompressor to SetStereoWide
    // get the plain integer. Ids outside that range are dropped without a call.
    if (id == D::EnableEqualizer || id == D::EnableCompressor || id == D::EnableStereoWide)
        i_->invoke(static_cast<com::DispId>(id), com::Value::boolean(value != 0));
    else if (id >= D::EnableCompressor && id <= D::SetStereoWide)
        i_->invoke(static_cast<com::DispId>(id), value);
}
void EndstufeControl::SetEqualizerGain(int32_t band, double gain) {
    i_->invoke(D::SetEqualizerGain, band, gain);
}

// ---------------------------------------------------------------- hidden hosts

namespace {

// A windowed control created by ProgID on a hidden window of the user-interface thread,
// until the form of the page that shows it takes it over. Without the windows layer or the
// control, host stays empty and one debug-log line says what was missing.
struct HiddenHost {
    // Created before the window and kept for as long as host refers to it.
    std::unique_ptr<com::GuiControlSite> site;
    gui::HWND window = 0;
    std::unique_ptr<com::ControlHost> host;

    // beforeCreate connects the event handlers before the control exists. With `given`,
    // that object is hosted instead of one created by ProgID.
    void open(std::string_view progId, const char* caption, std::string_view what,
              const std::function<void(com::ControlHost&)>& beforeCreate, com::Ref<com::Object> given = {}) {
        // Resetting host makes present() false. The debug-log line is built only when debug
        // logging is enabled.
        auto refuse = [&](const std::string& why) {
            host.reset();
            if (sys::debugLogEnabled())
                sys::debugLog(std::string(what) + " could not be created: " + std::string(progId) + " (" + why + ")");
        };
        if (!gui::initialized()) {
            refuse("no windows layer");
            return;
        }
        site = std::make_unique<com::GuiControlSite>();
        gui::CreateParams p;
        // Style 0 with a one-pixel rectangle keeps the window invisible until a form takes the
        // control over.
        p.style = 0;  // hidden
        p.rect = {0, 0, 1, 1};
        p.caption = caption;
        window = gui::createWindow(p);
        if (window == 0) {
            refuse("no host window");
            return;
        }
        host = std::make_unique<com::ControlHost>(*site, window);
        // Handlers are attached before create or host runs, so the first events the control raises
        // already have a receiver.
        beforeCreate(*host);
        // With a given object, progId is used only in the failure log line.
        const com::Status st = given ? host->host(std::move(given), {0, 0, 1, 1}) : host->create(progId, {0, 0, 1, 1});
        // A failed creation resets host but keeps the window, and close() still destroys it.
        if (st.isFailed()) refuse(std::string(st.reason()));
    }
    // Requires both the host and an actual hosted object, because after a refusal the host is
    // gone.
    bool present() const { return host && host->object() != nullptr; }
    // Takes the control off its window and closes the window.
    void close() {
        if (host) {
            // The control is taken off the window before the window is destroyed, and window is
            // zeroed so a second close() does nothing.
            host->destroy();
            host.reset();
        }
        if (window != 0) gui::destroyWindow(window);
        window = 0;
    }
};

}  // namespace

// ---------------------------------------------------------------- effect studio

struct EffectStudioControl::Inside {
    HiddenHost hidden;
    kit::Observers<int32_t> blockEnd;  // told on the user-interface thread
};

// An empty given takes the ProgID creation path in the shared constructor.
EffectStudioControl::EffectStudioControl(std::string_view progId) : EffectStudioControl(progId, {}) {}

// The ProgID here is used only in a failure log line, because the given object is hosted directly.
EffectStudioControl::EffectStudioControl(com::Ref<com::Object> control)
    : EffectStudioControl("YX_DSPKERNLib.Yx_dspkern", std::move(control)) {}

EffectStudioControl::EffectStudioControl(std::string_view progId, com::Ref<com::Object> given)
    : i_(std::make_unique<Inside>()) {
    // The BlockEnd handler captures the Inside pointer. The destructor closes the host, and with
    // it the control, before i_ is released.
    Inside* inside = i_.get();
    // The effect page's form "Yx_FX" takes the control over once it exists.
    i_->hidden.open(
        progId, "Yx_FX", "effect studio",
        [inside](com::ControlHost& host) {
            host.on(ctl::dspkern::BlockEnd, [inside](std::span<com::Value> args) {
                // When the event carries no arguments, or its first argument fails to convert,
                // subscribers are told block 0.
                int32_t block = 0;
                if (!args.empty()) (void)com::detail::fromValue(args[0], block);
                inside->blockEnd.notify(block);
            });
        },
        std::move(given));
}

EffectStudioControl::~EffectStudioControl() {
    // A studio whose control was refused (no window, no library) has nothing playing.
    if (i_->hidden.host) (void)i_->hidden.host->call(kPlaybackStop, nullptr);
    i_->hidden.close();
}

bool EffectStudioControl::present() const { return i_->hidden.present(); }

void EffectStudioControl::PlaybackStop() {
    if (present()) (void)i_->hidden.host->call(kPlaybackStop, nullptr);
}

void EffectStudioControl::SetBarSamples(int32_t samples) {
    if (present()) (void)i_->hidden.host->call(kSetBarSamples, nullptr, samples);
}


void EffectStudioControl::ClearFXBuffer() {
    if (present()) (void)i_->hidden.host->call(studio_ids::ClearFXBuffer, nullptr);
}
void EffectStudioControl::LoadPattern(const std::string& file) {
    if (present()) (void)i_->hidden.host->call(studio_ids::LoadPattern, nullptr, file);
}
bool EffectStudioControl::RenderFile(const std::string& source, const std::string& dest, bool header,
                                     int32_t emptyBars) {
    com::Value r;
    // The header flag is sent as a 32-bit boolean and emptyBars is narrowed to 16 bits. The method
    // returns true only when the control answers with a non-zero result; an absent control or a
    // failed call gives false.
    if (!present() || i_->hidden.host
                          ->call(studio_ids::RenderFile, &r, source, dest, com::detail::toValue(com::Bool32(header)),
                                 static_cast<int16_t>(emptyBars))
                          .isFailed())
        return false;
    return r.variant().longOr(0) != 0;
}
void EffectStudioControl::OpenFile(const std::string& file) {
    if (present()) (void)i_->hidden.host->call(studio_ids::OpenFile, nullptr, file);
}
void EffectStudioControl::SetPitchTone(int32_t halftone) {
    // The halftone is narrowed to 16 bits before it is sent.
    if (present()) (void)i_->hidden.host->call(studio_ids::SetPitchTone, nullptr, static_cast<int16_t>(halftone));
}
void EffectStudioControl::SetMasterVolume(int32_t promille) {
    if (present()) (void)i_->hidden.host->call(studio_ids::SetMasterVolume, nullptr, promille);
}
void EffectStudioControl::PlaybackStart() {
    if (present()) (void)i_->hidden.host->call(studio_ids::PlaybackStart, nullptr);
}
void EffectStudioControl::PlaybackLoop(bool loop) {
    if (present()) (void)i_->hidden.host->call(studio_ids::PlaybackLoop, nullptr, com::detail::toValue(com::Bool32(loop)));
}
void EffectStudioControl::PlaybackVolume(int32_t volume) {
    if (present()) (void)i_->hidden.host->call(studio_ids::PlaybackVolume, nullptr, volume);
}
int32_t EffectStudioControl::PlaybackPosition() {
    com::Value r;
    // -1 marks no position: it is returned when there is no control or the call fails, and longOr
    // uses it as the fallback for the result.
    if (!present() || i_->hidden.host->call(studio_ids::PlaybackPosition, &r).isFailed()) return -1;
    return r.variant().longOr(-1);
}
void EffectStudioControl::PlaybackPrepareRestart(bool prepare) {
    if (present())
        (void)i_->hidden.host->call(studio_ids::PlaybackPrepareRestart, nullptr, com::detail::toValue(com::Bool32(prepare)));
}
void EffectStudioControl::PlaybackPrepareStop() {
    if (present()) (void)i_->hidden.host->call(studio_ids::PlaybackPrepareStop, nullptr);
}
void EffectStudioControl::SetFractionalMode(bool on, int32_t blockSize) {
    if (present())
        (void)i_->hidden.host->call(studio_ids::SetFractionalMode, nullptr, com::detail::toValue(com::Bool32(on)), blockSize);
}
void EffectStudioControl::RecordPlay(const std::string& file) {
    if (present()) (void)i_->hidden.host->call(studio_ids::RecordPlay, nullptr, file);
}
// Each double becomes one dispatch value, in the given order, and the member is invoked by its
// dispatch id. The result is false when there is no control or the invoke fails.
bool EffectStudioControl::effectCall(ctl::dspkern::Dispatch member, std::initializer_list<double> args) {
    if (!present()) return false;
    std::vector<com::Value> values;
    for (double a : args) values.emplace_back(a);
    return i_->hidden.host->invoke(member, values).isOk();
}

kit::Subscription EffectStudioControl::onBlockEnd(std::function<void(int32_t block)> handler) {
    return i_->blockEnd.watch(std::move(handler));
}

// Callers must check for nullptr. The pointer stays owned by the hidden host and is valid only
// until the destructor closes it.
com::ControlHost* EffectStudioControl::host() { return present() ? i_->hidden.host.get() : nullptr; }

// The Effect enumerator's value is used directly as the dispatch id.
void EffectStudioControl::effect(Effect member, int32_t value) {
    if (!present()) return;
    const auto id = static_cast<int32_t>(member);
    switch (member) {
        // These six switches go over as a boolean, so any non-zero value turns the effect on.
        // Every other member gets the plain integer.
        case Effect::EnableEqualizer:
        case Effect::EnableOverdrive:
        case Effect::EnableEcho:
        case Effect::EnableReverb:
        case Effect::EnableMidsweep:
        case Effect::EnableChorus:
            (void)i_->hidden.host->call(id, nullptr, com::Value::boolean(value != 0));
            return;
        default:
            (void)i_->hidden.host->call(id, nullptr, value);
    }
}
void EffectStudioControl::SetEqualizerGain(int32_t band, double gain) {
    if (present()) (void)i_->hidden.host->call(2, nullptr, band, gain);
}
void EffectStudioControl::SetEchoTimeTakt(int32_t bpm, int32_t d) {
    if (present()) (void)i_->hidden.host->call(8, nullptr, bpm, d);
}

// ---------------------------------------------------------------- visualiser front

namespace A = core::animator;

struct VisualiserFrontControl::Inside {
    HiddenHost hidden;
    // Changed only by this adapter: set by a successful start, cleared by a successful stop and by
    // every library load.
    bool running = false;

    // True only when the control exists, the invoke succeeds and the result is non-zero. args may
    // be null when n is 0.
    bool isTrue(com::DispId id, com::Value* args, size_t n) {
        if (!hidden.present()) return false;
        com::Value r;
        return hidden.host->invoke(id, std::span<com::Value>(args, n), &r).isOk() && r.variant().longOr(0) != 0;
    }
};

VisualiserFrontControl::VisualiserFrontControl(std::string_view progId) : i_(std::make_unique<Inside>()) {
    // The visualiser host's form "Yx_Animator" takes the control over once it exists.
    // The front raises no event the host listens to: nothing to connect before it exists.
    i_->hidden.open(progId, "Yx_Animator", "visualiser front", [](com::ControlHost&) {});
}

VisualiserFrontControl::~VisualiserFrontControl() {
    // If the stop fails, running is left as it was, but the host is closed either way.
    StopAnimation();
    i_->hidden.close();  // the control stops the library and frees it
}

bool VisualiserFrontControl::present() const { return i_->hidden.present(); }

bool VisualiserFrontControl::active() { return i_->running; }

void VisualiserFrontControl::SetSongInfo(const std::string& baseName) {
    com::Value args[1] = {baseName};
    (void)i_->isTrue(A::SetSongInfo, args, 1);
}

void VisualiserFrontControl::SetPlayTime(int32_t ms) {
    if (present()) (void)i_->hidden.host->call(A::SetPlayTime, nullptr, ms);
}

bool VisualiserFrontControl::LoadAnimatorDll(const std::string& windowsPath) {
    // A new library starts stopped; the control stops the old one before freeing it.
    i_->running = false;
    // The second argument is passed as an empty string.
    com::Value args[2] = {windowsPath, std::string()};
    return i_->isTrue(A::LoadAnimatorDll, args, 2);
}

bool VisualiserFrontControl::StartAnimation() {
    // running becomes true only when the control confirms the start. A refused start leaves the
    // earlier state unchanged.
    if (!i_->isTrue(A::StartAnimation, nullptr, 0)) return false;
    i_->running = true;
    return true;
}

bool VisualiserFrontControl::StopAnimation() {
    if (!i_->isTrue(A::StopAnimation, nullptr, 0)) return false;
    i_->running = false;
    return true;
}

void VisualiserFrontControl::SetSoundPointer(intptr_t address, int32_t bytes) {
    if (present()) (void)i_->hidden.host->call(A::SetSoundPointer, nullptr, kit::Variant::pointer(address), bytes);
}

com::ControlHost* VisualiserFrontControl::host() { return present() ? i_->hidden.host.get() : nullptr; }

int32_t VisualiserFrontControl::window() const {
    // Returns 0 both when the front is absent and when its host has no control object.
    com::Control* c = present() ? i_->hidden.host->control() : nullptr;
    return c ? c->window() : 0;  // a front that could not be made has no window
}

}  // namespace yx::playback
