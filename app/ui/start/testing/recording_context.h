// A start context for tests: every service is its recording twin until a test puts its own
// in its place (adopt() keeps a test's service alive as long as the context), and logCall
// sends every recording service's calls to one ordered log.
#pragma once

#include <memory>
#include <vector>

#include "app/core/testing/recording_seam.h"
#include "app/playback/testing/recording_playback_services.h"
#include "app/ui/start/start_context.h"
#include "app/ui/start/testing/recording_seams.h"

namespace yx::ui {

struct RecordingStartContext : StartContext {
    RecordingStartContext() {
        engine.put(*adopt(std::make_unique<RecordingEngineServices>()));
        mainWindow.put(*adopt(std::make_unique<RecordingWindowServices>()));
        pages.put(*adopt(std::make_unique<RecordingPageServices>()));
        commandSvc.put(*adopt(std::make_unique<RecordingCommandServices>()));
        texts.put(*adopt(std::make_unique<RecordingTextServices>()));
        librarySvc.put(*adopt(std::make_unique<RecordingLibraryServices>()));
        installation.put(*adopt(std::make_unique<RecordingInstallationServices>()));
        soundSvc.put(*adopt(std::make_unique<RecordingSoundServices>()));
        tableSet.put(*adopt(std::make_unique<RecordingTableServices>()));
        playbackServices.put(*adopt(std::make_unique<playback::RecordingPlaybackServices>()));
    }
    ~RecordingStartContext() {
        // The services go before the context's own parts they may reach.
        while (!owned_.empty()) owned_.pop_back();
    }

    // Keeps a service for the context's life and returns it.
    template <class Service>
    Service* adopt(std::unique_ptr<Service> service) {
        Service* raw = service.get();
        owned_.push_back(std::shared_ptr<void>(std::move(service)));
        return raw;
    }

    // Sends the calls of every service that records to one log (services a test replaced with
    // a non-recording one are left alone).
    void logCall(core::CallLog* log) {
        const auto send = [log](auto& seat) {
            if (auto* r = dynamic_cast<core::testing::RecordingSeam*>(&seat.get())) r->setCallLog(log);
        };
        send(engine);
        send(mainWindow);
        send(pages);
        send(commandSvc);
        send(texts);
        send(librarySvc);
        send(installation);
        send(soundSvc);
        send(tableSet);
        send(playbackServices);
    }

  private:
    std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace yx::ui
