// The MP3 forms and the download form in the running program, with the parts the features'
// ports reach through them: the visualiser front, the dialog control, the page, the player and
// the song export.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/animator_dispatch.h"
#include "app/playback/download_form.h"
#include "app/playback/mp3_forms.h"
#include "app/playback/mp3_libraries.h"
#include "app/core/connection.h"
#include "app/playback/ports.h"
#include "platform/com/object.h"

namespace yx::song {
class DialogControl;
class SongContext;
}  // namespace yx::song
namespace yx::song::ui {
class SongExport;
}
namespace yx::ui {
struct StartContext;
}
namespace yx::playback {
class SongPlayer;
class VisualiserFrontControl;
class EndstufePort;
class ProgressWindow;
}  // namespace yx::playback

namespace yx::app {

// A member of the visualiser front control called by its dispatch id; its answer as a whole
// number, none when the control is missing or the call fails.
std::optional<int32_t> callVisualiserFront(playback::VisualiserFrontControl& front, core::animator::Dispatch id,
                                           std::vector<com::Value> args);

class HostedDialogControl;

// A member of the dialog control on Yx_OS called by its dispatch id (args are its in and out
// values); its answer as a whole number, none when the call fails.
std::optional<int32_t> callDialogControl(HostedDialogControl& dialogs, com::DispId id, std::vector<com::Value>& args);

// The MP3 encoding and decoding window: the two forms over the loaded encoder and decoder,
// showing the program's progress window.
class Mp3Window {
  public:
    explicit Mp3Window(playback::ProgressWindow& progress);
    playback::Mp3Forms& forms() { return forms_; }

  private:
    playback::LoadedMp3Encoder encoder_;
    playback::LoadedMp3Decoder decoder_;
    playback::Mp3Forms forms_;
};

struct MediaParts {
    ui::StartContext& k;
    song::SongContext& song;
    playback::SongPlayer& player;
    playback::EndstufePort& stage;
    playback::VisualiserFrontControl& front;  // the visualiser front control
    song::ui::SongExport& exporter;
    playback::ProgressWindow& progress;  // the program's progress window
    playback::Mp3Forms& mp3;
    HostedDialogControl& dialogs;  // the dialog control on Yx_OS
};

class MediaForms {
  public:
    virtual ~MediaForms() = default;
    // What the forms were made with, for the ports of the features.
    virtual const MediaParts& parts() const = 0;
    // The download form, made with the forms.
    virtual playback::DownloadForm& download() = 0;
    // The download form's 2000 ms timer, from the main loop's pass: ticks once per interval
    // on the program clock.
    virtual void pass() = 0;
};

std::unique_ptr<MediaForms> mediaForms(const MediaParts& parts);

}  // namespace yx::app
