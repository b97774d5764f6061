#include "controls/animocx/animocx_ctrl.h"

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string_view>

#include "controls/animocx/animocx_dispatch.h"
#include "platform/com/classes.h"
#include "platform/com/component.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/library.h"
#include "platform/sys/log.h"
#include "visualiser/include/animation_exports.h"

namespace yx::ctl {

// The library's exports the front binds, each typed from its one declaration. The lists
// give every slot's field name and export name at once. A visualiser library must have
// every required export: one that lacks any is refused when it loads, naming the export, so
// no call through a slot asks whether it is there.
#define YX_ANIMATOR_REQUIRED_EXPORTS(X)                                                                       \
    X(animationNewPicture) X(animationGetLastError) X(animationSetSoundPointerCallback)                       \
    X(animationSetSoundSizeCallback) X(animationSetGetPlayTimeCallback) X(animationSetNextSoundDataCallback)  \
    X(animationStartup) X(animationStart) X(animationStop) X(animationSetPause) X(animationKill)              \
    X(animationSetWindow) X(animationSetDimension) X(animationFullscreen) X(animationKeys)                    \
    X(animationClearPictures) X(animationAddColorTable) X(animationSetKey) X(animationSetPace)                 \
    X(animationSetFade) X(animationCancelExport) X(animationStartExport) X(animationStartWavExport)           \
    X(animationGetExportStatus) X(animationSetSongInfo) X(animationCheckForSonginfo) X(animationStartRecord)  \
    X(animationStopRecord) X(animationDeleteRecord) X(animationMergeRecordFiles) X(animationIsRunning)        \
    X(animationIsFullscreen) X(animationIsStateChanged) X(animationIsMotionChanged) X(animationIsColorChanged) \
    X(animationIsStyleChanged) X(animationIsAutoChanged) X(animationGetAutoState) X(animationIsGridChanged)   \
    X(animationIsStereoscopeChanged) X(animationIsFadeChanged) X(animationIsPaceChanged)                      \
    X(animationIsFullscreenChanged) X(animationGetRefusedPicture)
// Later additions an older library lacks: the export's result and the taken key requests.
// Their callers answer as that library would ("no result", "runs no animation").
#define YX_ANIMATOR_LATER_EXPORTS(X) X(animationGetExportResult) X(animationKeyRequestsTaken)

struct AnimatorExports {
    sys::SharedLibrary library;
#define YX_ANIMATOR_SLOT(name) decltype(&::name) name = nullptr;
    YX_ANIMATOR_REQUIRED_EXPORTS(YX_ANIMATOR_SLOT)
    YX_ANIMATOR_LATER_EXPORTS(YX_ANIMATOR_SLOT)
#undef YX_ANIMATOR_SLOT

    // Binds every slot; the name of the first required export the library lacks ("" none).
    std::string bind() {
#define YX_ANIMATOR_BIND(name) name = library.function<decltype(&::name)>(#name);
        YX_ANIMATOR_REQUIRED_EXPORTS(YX_ANIMATOR_BIND)
        YX_ANIMATOR_LATER_EXPORTS(YX_ANIMATOR_BIND)
#undef YX_ANIMATOR_BIND
#define YX_ANIMATOR_CHECK(name) \
    if (!name) return #name;
        YX_ANIMATOR_REQUIRED_EXPORTS(YX_ANIMATOR_CHECK)
#undef YX_ANIMATOR_CHECK
        return {};
    }
};

namespace {

namespace D = ctl::animator;

// What the library's threads read through the callbacks: one set per process. Each value
// is independent and the animator ring does not change size within a run, so relaxed.
std::atomic<std::intptr_t> gSoundPointer{0};
std::atomic<int32_t> gSoundSize{0};
std::atomic<int32_t> gPlayTime{0};
std::atomic<int32_t> gNextSoundData{0};

intptr_t soundPointerCallback() { return gSoundPointer.load(std::memory_order_relaxed); }
int32_t soundSizeCallback() { return gSoundSize.load(std::memory_order_relaxed); }
int32_t playTimeCallback() { return gPlayTime.load(std::memory_order_relaxed); }
int32_t nextSoundDataCallback() { return gNextSoundData.load(std::memory_order_relaxed); }

// Names are handed on as texts of at most 499 bytes; a longer one is refused, never cut
// (a cut path names another file).
constexpr size_t kNameLimit = 500;
bool nameFits(const std::string& s) { return s.size() < kNameLimit; }
bool namesFit(std::initializer_list<const std::string*> names) {
    for (const std::string* n : names)
        if (!nameFits(*n)) return false;
    return true;
}

constexpr std::string_view kColourKeys = "XCVBNM,";
constexpr int32_t kUnchanged = -1;
// The library's export status once no export runs; how long an unload waits for a cancelled
// export's thread (the library's own stop bound), polling at this pace.
constexpr int32_t kExportFinished = 1000;
constexpr int64_t kExportEndWaitMs = 5000, kExportEndPollMs = 5;

// The native file a visualiser library name may be loaded from: a regular file inside a
// component folder, writable by its owner only, named animation2 or animation.
std::optional<std::string> admissibleLibrary(const std::string& name) {
    if (!nameFits(name)) return std::nullopt;
    std::optional<std::string> resolved = sys::resolveLibraryPath(name);
    if (!resolved) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::canonical(*resolved, ec);
    if (ec) return std::nullopt;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    const std::string lowered = kit::lcase(file.filename().string());
    std::string_view stem = lowered;
    for (std::string_view suffix : {".so", ".dll"})
        if (stem.ends_with(suffix)) stem.remove_suffix(suffix.size());
    if (stem.starts_with("lib")) stem.remove_prefix(3);
    if (stem != "animation2" && stem != "animation") return std::nullopt;
    if (!com::isInComponentFolder(file.string())) return std::nullopt;
    return file.string();
}

}  // namespace

void AnimOcxCtrl::describe(com::ClassBuilder<AnimOcxCtrl>& c) {
    using T = AnimOcxCtrl;
    c.names("_DYx_AnimOcx2", "_DYx_AnimOcx2Events");
    c.method<&T::startAnimation>(D::StartAnimation, "StartAnimation");
    c.method<&T::setFullScreen>(D::SetFullScreen, "SetFullScreen", {"bFull"});
    c.method<&T::setKey>(D::SetKey, "SetKey", {"sKey"});
    c.method<&T::loadPictureFile>(D::LoadPictureFile, "LoadPictureFile", {"pchFileName", "sKey"});
    c.method<&T::loadColourTableFile>(D::LoadColourTableFile, "LoadColourTableFile", {"pchFileName", "sKey"});
    c.method<&T::setPace>(D::SetPace, "SetPace", {"lPace"});
    c.method<&T::setFade>(D::SetFade, "SetFade", {"lFade"});
    c.method<&T::startRecord>(D::StartRecord, "StartRecord", {"pchFileName"});
    c.method<&T::exportAvi>(D::ExportAvi, "ExportAvi", {"pchFileName", "lWidth", "lHeigth", "lFps", "bSound"});
    c.method<&T::setKeyReceive>(D::SetKeyReceive, "SetKeyReceive", {"bEnable"});
    c.method<&T::clearPictures>(D::ClearPictures, "ClearPictures");
    c.method<&T::stopAnimation>(D::StopAnimation, "StopAnimation");
    c.method<&T::setSongInfo>(D::SetSongInfo, "SetSongInfo", {"pstrRecordFile"});
    c.method<&T::deleteRecord>(D::DeleteRecord, "DeleteRecord");
    c.method<&T::setPlayTime>(D::SetPlayTime, "SetPlayTime", {"lPlayTime"});
    c.method<&T::setNextSoundData>(D::SetNextSoundData, "SetNextSoundData", {"iNextSoundData"});
    c.method<&T::isStateChanged>(D::IsStateChanged, "IsStateChanged");
    c.method<&T::getColorChange>(D::GetColorChange, "GetColorChange");
    c.method<&T::getWaveChange>(D::GetWaveChange, "GetWaveChange");
    c.method<&T::getEffChange>(D::GetEffChange, "GetEffChange");
    c.method<&T::getFadeChange>(D::GetFadeChange, "GetFadeChange");
    c.method<&T::getPaceChange>(D::GetPaceChange, "GetPaceChange");
    c.method<&T::getLastError>(D::GetLastError, "GetLastError");
    c.method<&T::getStereoscopeChange>(D::GetStereoscopeChange, "GetStereoscopeChange");
    c.method<&T::getAutoChange>(D::GetAutoChange, "GetAutoChange");
    c.method<&T::isStateChangedExtended>(D::IsStateChangedExtended, "IsStateChangedExtended", {"wstrType", "lValue"});
    c.method<&T::setSoundPointer>(D::SetSoundPointer, "SetSoundPointer", {"lSoundBuf", "lSoundBufSize"});
    c.method<&T::stopRecord>(D::StopRecord, "StopRecord");
    c.method<&T::startWavExport>(D::StartWavExport, "StartWavExport",
                                 {"pchAviName", "lWidth", "lHeigth", "lFps", "bSound", "pchWavName"});
    c.method<&T::cancelExport>(D::CancelExport, "CancelExport");
    c.method<&T::getExportStatus>(D::GetExportStatus, "GetExportStatus");
    c.method<&T::checkForSongInfo>(D::CheckForSongInfo, "CheckForSongInfo", {"lpstrRecFileName"});
    c.method<&T::mergeRecordFiles>(D::MergeRecordFiles, "MergeRecordFiles", {"lpstrSrc1", "lpstrSrc2", "lpstrDest"});
    c.method<&T::getAutoState>(D::GetAutoState, "GetAutoState");
    c.method<&T::loadAnimatorDll>(D::LoadAnimatorDll, "LoadAnimatorDll", {"strPath", "strTyp"});
    c.method<&T::getExportResult>(D::GetExportResult, "GetExportResult");
    c.method<&T::keyRequestsTaken>(D::KeyRequestsTaken, "KeyRequestsTaken");
    c.method<&T::getRefusedPicture>(D::GetRefusedPicture, "GetRefusedPicture");
    com::addStockProperties(c);
    c.event(D::ExportAVINextData, "ExportAVINextData");
}

AnimOcxCtrl::AnimOcxCtrl() = default;

AnimOcxCtrl::~AnimOcxCtrl() { releaseLibrary(); }

bool AnimOcxCtrl::libraryLoaded() const { return lib_ != nullptr; }

void AnimOcxCtrl::releaseLibrary() {
    if (!lib_) return;
    // A library is never unloaded under a thread of its own: the animation must stop and an
    // export end first. A library that cannot tell, or whose thread did not end within the
    // bound, stays loaded for the rest of the run.
    bool quiet = lib_->animationStop() == 0;
    if (exportStarted_) {
        lib_->animationCancelExport();
        quiet = quiet && exportEnded();
    }
    running_ = false;
    exportStarted_ = false;
    if (!quiet) lib_->library.keepForProcess();
    lib_.reset();
}

bool AnimOcxCtrl::exportEnded() {
    const int64_t deadline = sys::nowMs() + kExportEndWaitMs;
    while (lib_->animationGetExportStatus() != kExportFinished) {
        if (sys::nowMs() >= deadline) return false;
        sys::sleepMs(kExportEndPollMs);
    }
    return true;
}

com::Bool32 AnimOcxCtrl::loadAnimatorDll(const std::string& path, const std::string&) {
    releaseLibrary();
    std::optional<std::string> file = admissibleLibrary(path);
    if (!file) return false;
    auto lib = std::make_unique<AnimatorExports>();
    if (!lib->library.load(*file)) return false;
    if (const std::string missing = lib->bind(); !missing.empty()) {
        // Never started, the refused library has no thread of its own to unload under.
        sys::debugLog("LoadAnimatorDll: " + *file + " lacks the export " + missing + ", not loaded");
        return false;
    }
    lib->animationSetSoundPointerCallback(&soundPointerCallback);
    lib->animationSetSoundSizeCallback(&soundSizeCallback);
    lib->animationSetGetPlayTimeCallback(&playTimeCallback);
    lib->animationSetNextSoundDataCallback(&nextSoundDataCallback);
    lib->animationSetWindow(0);
    lib->animationSetDimension(0, 0, 1, 2);
    lib->animationStartup();
    lib_ = std::move(lib);
    return true;
}

com::Bool32 AnimOcxCtrl::startAnimation() {
    if (!lib_) return false;
    if (running_) return true;
    lib_->animationSetWindow(window());
    if (lib_->animationSetDimension(0, 0, bounds().width, bounds().height) != 0) return false;
    if (lib_->animationStart() != 0) return false;
    running_ = true;
    return true;
}

com::Bool32 AnimOcxCtrl::stopAnimation() {
    if (!lib_) return false;
    if (running_) {
        if (lib_->animationStop() != 0) return false;
        running_ = false;
        if (site() && window() != 0) site()->invalidate(window());
    }
    return true;
}

com::Bool32 AnimOcxCtrl::setFullScreen(int32_t) {
    // A toggle whatever the argument says.
    if (!running_ || !lib_) return false;
    lib_->animationFullscreen();
    return true;
}

com::Bool32 AnimOcxCtrl::setKey(int16_t key) {
    // Also while the animation is stopped: the library takes the key at its next frame, so
    // the colour set the host chooses right after loading reaches a video exported before
    // the page ever ran.
    if (!lib_) return false;
    // The front's letters differ from the library's for these four commands.
    switch (key) {
        case 'A': key = 'F'; break;
        case 'F': key = 'T'; break;
        case 'T': key = 'Z'; break;
        case 'Z': key = 'A'; break;
        default: break;
    }
    lib_->animationSetKey(key);
    return true;
}

com::Bool32 AnimOcxCtrl::loadPictureFile(const std::string& fileName, int16_t key) {
    return lib_ && nameFits(fileName) && lib_->animationNewPicture(fileName.c_str(), key) == 0;
}

com::Bool32 AnimOcxCtrl::loadColourTableFile(const std::string& fileName, int16_t key) {
    return lib_ && nameFits(fileName) && lib_->animationAddColorTable(fileName.c_str(), key) == 0;
}

com::Bool32 AnimOcxCtrl::setPace(int32_t pace) { return lib_ && lib_->animationSetPace(pace) == 0; }
com::Bool32 AnimOcxCtrl::setFade(int32_t fade) { return lib_ && lib_->animationSetFade(fade) == 0; }

com::Bool32 AnimOcxCtrl::startRecord(const std::string& fileName) {
    return lib_ && nameFits(fileName) && lib_->animationStartRecord(fileName.c_str()) == 0;
}

com::Bool32 AnimOcxCtrl::exportAvi(const std::string& fileName, int32_t width, int32_t height, int32_t fps,
                                   int32_t sound) {
    if (!lib_ || !nameFits(fileName)) return false;
    exportStarted_ = true;
    return lib_->animationStartExport(fileName.c_str(), width, height, fps, sound) == 0;
}

com::Bool32 AnimOcxCtrl::setKeyReceive(int32_t enable) {
    if (!lib_) return false;
    lib_->animationKeys(enable);
    return true;
}

com::Bool32 AnimOcxCtrl::clearPictures() {
    if (!lib_) return false;
    lib_->animationClearPictures();
    return true;
}

com::Bool32 AnimOcxCtrl::setSongInfo(const std::string& recordFile) {
    if (!lib_ || !nameFits(recordFile)) return false;
    lib_->animationSetSongInfo(recordFile.c_str());
    return true;
}

com::Bool32 AnimOcxCtrl::deleteRecord() {
    return lib_ && lib_->animationDeleteRecord() == 0;
}

void AnimOcxCtrl::setPlayTime(int32_t ms) { gPlayTime.store(ms, std::memory_order_relaxed); }
void AnimOcxCtrl::setNextSoundData(int32_t value) { gNextSoundData.store(value, std::memory_order_relaxed); }
void AnimOcxCtrl::setSoundPointer(std::intptr_t address, int32_t bytes) {
    gSoundPointer.store(address, std::memory_order_relaxed);
    gSoundSize.store(bytes, std::memory_order_relaxed);
}

com::Bool32 AnimOcxCtrl::isStateChanged() {
    return lib_ && lib_->animationIsStateChanged() != 0;
}

int32_t AnimOcxCtrl::getColorChange() {
    if (!lib_) return 0;
    const int32_t c = lib_->animationIsColorChanged();
    if (c == kUnchanged) return kUnchanged;
    const size_t at = c > 0 && c < 256 ? kColourKeys.find(static_cast<char>(c)) : std::string_view::npos;
    return at == std::string_view::npos ? kUnchanged : static_cast<int32_t>(at) + 1;
}

int32_t AnimOcxCtrl::getWaveChange() { return lib_ ? lib_->animationIsStyleChanged() : 0; }

int32_t AnimOcxCtrl::getEffChange() {
    if (!lib_) return 0;
    // The front numbers the motions 1..10 with the library's 0 as 10.
    const int32_t m = lib_->animationIsMotionChanged();
    return m == 0 ? 10 : m == 10 ? 0 : m;
}

int32_t AnimOcxCtrl::getFadeChange() { return lib_ ? lib_->animationIsFadeChanged() : 0; }
int32_t AnimOcxCtrl::getPaceChange() { return lib_ ? lib_->animationIsPaceChanged() : 0; }

std::string AnimOcxCtrl::getLastError() {
    if (!lib_) return {};
    const char* text = lib_->animationGetLastError();
    return text ? std::string(text) : std::string();
}

int32_t AnimOcxCtrl::getStereoscopeChange() {
    return lib_ ? lib_->animationIsStereoscopeChanged() : 0;
}
int32_t AnimOcxCtrl::getAutoChange() { return lib_ ? lib_->animationIsAutoChanged() : 0; }

com::Bool32 AnimOcxCtrl::isStateChangedExtended(std::string& type, int32_t& value) {
    if (!lib_) return false;
    // In this order; the first setting that changed names itself.
    struct Query {
        const char* word;
        int32_t (AnimOcxCtrl::*read)();
    };
    static constexpr Query kOrder[] = {
        {"Color", &AnimOcxCtrl::getColorChange}, {"Wave", &AnimOcxCtrl::getWaveChange},
        {"Effect", &AnimOcxCtrl::getEffChange},  {"Fade", &AnimOcxCtrl::getFadeChange},
        {"Pace", &AnimOcxCtrl::getPaceChange},   {"Stereoscope", &AnimOcxCtrl::getStereoscopeChange},
        {"Auto", &AnimOcxCtrl::getAutoChange}};
    for (const Query& q : kOrder) {
        value = (this->*q.read)();
        if (value != kUnchanged) {
            type = q.word;
            return true;
        }
    }
    value = kUnchanged;
    return false;
}

com::Bool32 AnimOcxCtrl::stopRecord() {
    if (!lib_) return false;
    lib_->animationStopRecord();
    return true;
}

com::Bool32 AnimOcxCtrl::startWavExport(const std::string& aviName, int32_t width, int32_t height, int32_t fps,
                                        int32_t sound, const std::string& wavName) {
    if (!lib_ || !namesFit({&aviName, &wavName})) return false;
    exportStarted_ = true;
    return lib_->animationStartWavExport(aviName.c_str(), width, height, fps, sound, wavName.c_str()) == 0;
}

com::Bool32 AnimOcxCtrl::cancelExport() {
    return lib_ && lib_->animationCancelExport() == 0;
}

int32_t AnimOcxCtrl::getExportStatus() {
    return lib_ ? lib_->animationGetExportStatus() : 0;
}

int32_t AnimOcxCtrl::checkForSongInfo(const std::string& recordFile) {
    if (!lib_ || !nameFits(recordFile)) return 0;
    return lib_->animationCheckForSonginfo(recordFile.c_str());
}

com::Bool32 AnimOcxCtrl::mergeRecordFiles(const std::string& src1, const std::string& src2, const std::string& dest) {
    return lib_ && namesFit({&src1, &src2, &dest}) &&
           lib_->animationMergeRecordFiles(src1.c_str(), src2.c_str(), dest.c_str()) == 0;
}

int32_t AnimOcxCtrl::getAutoState() { return lib_ ? lib_->animationGetAutoState() : 0; }

int32_t AnimOcxCtrl::getExportResult() {
    // A library without the export: 0, and the host judges by status and file size.
    return lib_ && lib_->animationGetExportResult ? lib_->animationGetExportResult() : 0;
}

int32_t AnimOcxCtrl::keyRequestsTaken() {
    // A library without the export cannot say: as for a library that is not running.
    return lib_ && lib_->animationKeyRequestsTaken ? lib_->animationKeyRequestsTaken() : -1;
}

std::string AnimOcxCtrl::getRefusedPicture() {
    if (!lib_) return {};
    const char* path = lib_->animationGetRefusedPicture();
    return path ? path : "";
}

// ---- window events ----

void AnimOcxCtrl::onSize(int32_t width, int32_t height) {
    if (!running_ || !lib_) return;
    lib_->animationStop();
    lib_->animationSetDimension(0, 0, width, height);
    // A library that does not start again leaves the control not running.
    running_ = lib_->animationStart() == 0;
}

void AnimOcxCtrl::onPaint() {
    // While running the library draws the window itself.
    if (running_ || !site() || window() == 0) return;
    const int32_t w = bounds().width, h = bounds().height;
    if (w <= 0 || h <= 0) return;
    gdi::SurfacePtr picture = gdi::makeSurface(w, h, 32);
    if (!picture) return;
    const gdi::HDC dc = gdi::createSurfaceDC(picture);
    gdi::Rect area{0, 0, w, h};
    gdi::fillSolid(dc, area, gdi::rgb(192, 192, 192));
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::setTextColor(dc, gdi::rgb(0, 0, 0));
    gdi::drawText(dc, "Animation Plugin", area, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    gdi::deleteDC(dc);
    site()->present(window(), *picture, 0, 0);
}

void AnimOcxCtrl::windowGone() {
    if (lib_ && lib_->animationStop) lib_->animationStop();
    running_ = false;
}

void AnimOcxCtrl::onDetach() { windowGone(); }

bool AnimOcxCtrl::onMessage(uint32_t msg, intptr_t, intptr_t, intptr_t&) {
    if (msg == gui::WM_DESTROY) windowGone();  // for sites that pass it on
    return false;
}

}  // namespace yx::ctl

YX_COM_CLASS(yx::ctl::AnimOcxCtrl, {.progId = yx::ctl::animator::kProgId,
                                    .name = "Yx_AnimOcx2",
                                    .description = "Yx_AnimOcx2 Control",
                                    .typeLibName = "YX_ANIMOCX2Lib"});
YX_COM_CLASS(yx::ctl::AnimOcxCtrl, {.progId = yx::ctl::animator::kHostProgId,
                                    .name = "Yx_AnimOcx2",
                                    .description = "Yx_AnimOcx2 Control",
                                    .typeLibName = "YX_ANIMOCX2Lib"});
