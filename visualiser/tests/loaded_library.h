// The built library as a host binds it: loaded by path, the exports the tests call bound by
// name, each typed from its one declaration.
#pragma once

#include <string>

#include "platform/sys/library.h"
#include "visualiser/include/animation_exports.h"

namespace yx::vis::testing {

#define YX_TESTED_ANIMATION_EXPORTS(X)                                                                         \
    X(animationGetLastError) X(animationSetSoundPointerCallback) X(animationSetSoundSizeCallback)              \
    X(animationSetGetPlayTimeCallback) X(animationSetNextSoundDataCallback) X(animationSetWindow)              \
    X(animationSetDimension) X(animationStartup) X(animationStart) X(animationStop) X(animationKill)            \
    X(animationSetKey) X(animationIsRunning) X(animationIsFullscreen) X(animationIsMotionChanged)              \
    X(animationIsStyleChanged) X(animationIsVolumeLeftChanged) X(animationGetAutoState)                        \
    X(animationStartRecord) X(animationStopRecord) X(animationSetSongInfo) X(animationStartWavExport)          \
    X(animationGetExportStatus) X(animationGetExportResult)

struct LoadedLibrary {
    sys::SharedLibrary library;
#define YX_TESTED_SLOT(name) decltype(&::name) name = nullptr;
    YX_TESTED_ANIMATION_EXPORTS(YX_TESTED_SLOT)
#undef YX_TESTED_SLOT

    // Loads the library and binds every slot: "" or what failed.
    std::string load(const char* path) {
        if (!library.load(path)) return library.error();
        std::string missing;
#define YX_TESTED_BIND(name)                                           \
    name = library.function<decltype(&::name)>(#name);                 \
    if (!name) missing += std::string(missing.empty() ? "" : ", ") + #name;
        YX_TESTED_ANIMATION_EXPORTS(YX_TESTED_BIND)
#undef YX_TESTED_BIND
        return missing.empty() ? "" : "missing exports: " + missing;
    }
    // The host's four callbacks, handed over as the front does right after loading.
    void setCallbacks(AnimationSoundPointerCallback pointer, AnimationSoundSizeCallback size,
                      AnimationPlayTimeCallback playTime, AnimationNextSoundDataCallback next) {
        animationSetSoundPointerCallback(pointer);
        animationSetSoundSizeCallback(size);
        animationSetGetPlayTimeCallback(playTime);
        animationSetNextSoundDataCallback(next);
    }
};

}  // namespace yx::vis::testing
