// A start context for tests: every service is its recording twin until a test puts its own
// in its place, and logCall sends every recording service's calls to one ordered log.
#pragma once

#include <memory>

#include "app/core/testing/recording_seam.h"
#include "app/playback/testing/recording_playback_services.h"
#include "app/ui/start/start_context.h"
#include "app/ui/start/testing/recording_seams.h"

namespace yx::ui {

struct RecordingStartContext : StartContext {
    RecordingStartContext() {
        engine = std::make_unique<RecordingEngineServices>();
        mainWindow = std::make_unique<RecordingWindowServices>();
        seiten = std::make_unique<RecordingPageServices>();
        commandSvc = std::make_unique<RecordingCommandServices>();
        texts = std::make_unique<RecordingTextServices>();
        librarySvc = std::make_unique<RecordingLibraryServices>();
        installation = std::make_unique<RecordingInstallationServices>();
        soundSvc = std::make_unique<RecordingSoundServices>();
        tableSet = std::make_unique<RecordingTableServices>();
        playbackServices = std::make_unique<playback::RecordingPlaybackServices>();
    }

    // Sends the calls of every service that records to one log (services a test replaced with
    // a non-recording one are left alone).
    void logCall(core::CallLog* log) {
        const auto send = [log](auto* service) {
            if (auto* r = dynamic_cast<core::testing::RecordingSeam*>(service)) r->setCallLog(log);
        };
        send(engine.get());
        send(mainWindow.get());
        send(seiten.get());
        send(commandSvc.get());
        send(texts.get());
        send(librarySvc.get());
        send(installation.get());
        send(soundSvc.get());
        send(tableSet.get());
        send(playbackServices.get());
    }
};

}  // namespace yx::ui
