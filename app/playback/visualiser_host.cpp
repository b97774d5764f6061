/*
 * Drives the visualiser from its element clicks, choosing pictures, recording, deleting, going
 * full screen and exporting video, all through port_. A recording writes to AnimatorDatei plus
 * ".yxa". Earlier takes are copied aside to AnimatorDatei2 when a recording starts. When it stops
 * they are merged into AnimatorDatei plus "3", and that file is renamed over the record.
 * AnimatorZustandAbfragen mirrors the visualiser's changed state onto the elements, and
 * AnimatorAbfrage is set while it runs so the handlers it triggers do not send the change back.
 */
#include "app/playback/visualiser_host.h"

#include <cmath>

#include "app/core/edition.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::playback {

namespace {

using namespace visualiser_elements;

// A record smaller than this holds no takes worth keeping, so it is not copied aside.
constexpr uint64_t kKeptTakeBytes = 10;
// Pictures 1 to 5 sit on the picture buttons from PictureOpenFirst on, and pictures 6 to 8 on the
// three scene buttons from SceneFirst on.
constexpr int32_t kPicturesLow = 5;

// Cuts off the last four characters, so "song.mix" gives "song". A name of four characters or
// fewer gives an empty stem.
std::string mixStem(const std::string& mixFile) {
    return mixFile.size() > 4 ? mixFile.substr(0, mixFile.size() - 4) : std::string();
}

}  // namespace

// A stem shorter than two characters, for example "a" from "a.mix", falls back to the shared
// "animtemp" names.
void VisualiserHost::chooseRecordNames() {
    const std::string folder = port_.animatorFolder();
    const std::string stem = mixStem(port_.mixFileName());
    if (stem.size() >= 2) {
        AnimatorDatei = folder + stem;
        AnimatorDatei2 = AnimatorDatei + "2";
    } else {
        AnimatorDatei = folder + "animtemp";
        AnimatorDatei2 = folder + "animtemp2";
    }
}

// The picture number comes from the button's offset: PictureOpenFirst+2 chooses picture 3, and
// SceneFirst+1 chooses picture 7.
void VisualiserHost::AnimatorBefehl(int32_t onr) {
    if (onr >= core::elementNumber(core::Element::PictureOpenFirst) &&
        onr < core::elementNumber(core::Element::PictureOpenFirst) + kPicturesLow)
        return choosePicture(onr - core::elementNumber(core::Element::PictureOpenFirst) + 1);
    if (onr >= core::elementNumber(core::Element::SceneFirst) &&
        onr < core::elementNumber(core::Element::SceneFirst) + 3)
        return choosePicture(onr - core::elementNumber(core::Element::SceneFirst) + kPicturesLow + 1);
    switch (onr) {
        case core::elementNumber(core::Element::VisualiserAuto):
            // Sent only for a real click; while the state is being mirrored, pressing the key
            // would toggle the mode back.
            if (!AnimatorAbfrage) port_.SetKey("Z");
            return;
        case core::elementNumber(core::Element::VisualiserDeleteTake):
            return deleteRecord();
        case core::elementNumber(core::Element::VisualiserRecord):
            // State 1 means the switch has just been turned on. The names must be chosen before
            // the stale aside copy is deleted and the recording starts, since both use
            // AnimatorDatei.
            if (port_.elementState(core::elementNumber(core::Element::VisualiserRecord)) == 1) {
                port_.resetByteOffset();
                AnimatorAufnahme = true;
                chooseRecordNames();
                // Start copies the record aside only when it holds takes; without this delete, an
                // older copy would be merged back in at stop.
                if (sys::fileExists(AnimatorDatei2)) sys::deleteFile(AnimatorDatei2);
                port_.recordingChanged(true, AnimatorDatei);
                AnimatorAufnahmeStart();
            } else {
                AnimatorAufnahmeStop();
                AnimatorAufnahme = false;
                port_.recordingChanged(false, AnimatorDatei);
            }
            return;
        case core::elementNumber(core::Element::VisualiserFullScreen):
            fullScreen = true;
            port_.SetFullScreen(-1);
            port_.setElement(core::elementNumber(core::Element::VisualiserFullScreen), 0,
                             ElementLook::Passive);
            return;
        case kAviExport:
            return startAvi();
        default:
            return;
    }
}

// A selected name of more than three characters is shown and stored under "Bild" plus the picture
// number. The button goes back to passive whether or not the dialog was confirmed.
void VisualiserHost::choosePicture(int32_t picture) {
    port_.SetWindowTitle(port_.text("A_LOAD_BMP_TITLE"));
    port_.SetDefFilter(port_.text("A_FILTER_BMP"));
    if (port_.StartLoadDialog()) {
        const std::string file = port_.GetSelectedFileName();
        if (file.size() > 3) {
            port_.pictureName(picture - 1, sys::fileNameOf(file));
            port_.storeA("Bild" + std::to_string(picture), file);
        }
    }
    const int32_t onr = picture <= kPicturesLow
                            ? core::elementNumber(core::Element::PictureOpenFirst) + picture - 1
                            : core::elementNumber(core::Element::SceneFirst) + picture - kPicturesLow - 1;
    port_.setElement(onr, 0, ElementLook::Passive);
}

// A running recording is stopped first. The record itself is deleted only for a real click, not
// while the state is being mirrored. The exists indicator then follows CheckForSongInfo.
void VisualiserHost::deleteRecord() {
    if (port_.elementState(core::elementNumber(core::Element::VisualiserRecord)) == 1) {
        AnimatorAufnahme = false;
        port_.recordingChanged(false, AnimatorDatei);
        port_.StopRecord();
        port_.setElement(core::elementNumber(core::Element::VisualiserRecord), 0, ElementLook::Passive);
    }
    const std::string base = port_.animatorFolder() + mixStem(port_.mixFileName());
    if (!AnimatorAbfrage) {
        port_.SetSongInfo(base);
        port_.DeleteRecord();
    }
    if (port_.CheckForSongInfo(base) == 1)
        port_.setElement(core::elementNumber(core::Element::VisualiserRecordExists), 2, ElementLook::Active2);
    else
        port_.setElement(core::elementNumber(core::Element::VisualiserRecordExists), 0, ElementLook::Passive);
}

// Recording resumes into the same record, so this StopRecord comes before SetSongInfo and
// StartRecord. If the switch was not pressed on, as when this is called other than by a click, it
// is set active here.
void VisualiserHost::AnimatorAufnahmeStart() {
    if (!AnimatorAufnahme) return;
    const std::string record = AnimatorDatei + ".yxa";
    if (const std::optional<uint64_t> size = sys::fileSizeOf(record);
        size && *size >= kKeptTakeBytes && !sys::copyFile(record, AnimatorDatei2)) {
        // A new recording starts the record afresh: without the copy of the earlier takes
        // they would be lost, so nothing is recorded and the switch goes off.
        port_.log("visualiser: the takes in " + record + " could not be kept aside; the recording does not start");
        AnimatorAufnahme = false;
        port_.recordingChanged(false, AnimatorDatei);
        port_.setElement(core::elementNumber(core::Element::VisualiserRecord), 0, ElementLook::Passive);
        return;
    }
    port_.StopRecord();
    port_.SetSongInfo(AnimatorDatei);
    port_.StartRecord(AnimatorDatei);
    if (port_.elementState(core::elementNumber(core::Element::VisualiserRecord)) == 0)
        port_.setElement(core::elementNumber(core::Element::VisualiserRecord), 2, ElementLook::Active2);
}

// The aside copy is deleted only after the merged file has replaced the record, so a failed merge
// or rename keeps both files. While PlayKnopfStart is set, AnimatorAufnahme stays on after the
// stop.
void VisualiserHost::AnimatorAufnahmeStop() {
    const std::string record = AnimatorDatei + ".yxa";
    if (AnimatorAufnahme) {
        port_.StopRecord();
        port_.SetSongInfo("-");
        if (sys::fileExists(AnimatorDatei2) && sys::fileExists(record)) {
            const std::string merged = AnimatorDatei + "3";
            port_.MergeRecordFiles(record, AnimatorDatei2, merged);
            if (sys::fileExists(merged)) {
                // Over the record in one step: a rename that fails keeps the record as it was.
                if (sys::renameFile(merged, record, true)) {
                    sys::deleteFile(AnimatorDatei2);
                } else {
                    port_.log("visualiser: the merged record could not replace " + record);
                }
            }
        }
    }
    showRecordExists(record);
    if (AnimatorAufnahme && port_.elementState(core::elementNumber(core::Element::VisualiserRecord)) == 1)
        port_.setElement(core::elementNumber(core::Element::VisualiserRecord), 0, ElementLook::Passive);
    if (!PlayKnopfStart && AnimatorAufnahme) {
        AnimatorAufnahme = false;
        port_.recordingChanged(false, AnimatorDatei);
    }
}

void VisualiserHost::showRecordExists(const std::string& record) {
    if (sys::fileExists(record))
        port_.setElement(core::elementNumber(core::Element::VisualiserRecordExists), 2, ElementLook::Active2);
    else
        port_.setElement(core::elementNumber(core::Element::VisualiserRecordExists), 0, ElementLook::Passive);
}

// last changes only when the visualiser reports a new value for this name; otherwise the value it
// already holds is returned.
int32_t VisualiserHost::query(const char* which, int32_t& last) {
    if (const std::optional<int32_t> v = port_.change(which)) last = *v;
    return last;
}

// pressFrom presses base+index only for an index above 0 whose button is up, then runs that
// button's command: a wave of 3 presses kWaveBase+3.
void VisualiserHost::AnimatorZustandAbfragen() {
    AnimatorAbfrage = true;
    if (port_.IsStateChanged()) {
        int32_t last = 0;
        const auto pressFrom = [&](int32_t base, int32_t index) {
            if (index > 0 && port_.elementState(base + index) == 0) {
                port_.setElement(base + index, 2, ElementLook::Active2);
                port_.objectCommand(base + index);
            }
        };
        pressFrom(kWaveBase, query("Wave", last));
        pressFrom(kColourBase, query("Color", last));
        pressFrom(kEffectBase, query("Effect", last));
        if (const int32_t s = query("Stereoscope", last);
            s >= 0 && s != port_.elementState(core::elementNumber(core::Element::StereoKey))) {
            if (s == 1)
                port_.setElement(core::elementNumber(core::Element::StereoKey), 1, ElementLook::Active2);
            else
                port_.setElement(core::elementNumber(core::Element::StereoKey), 0, ElementLook::Passive);
        }
        const int32_t a = query("Auto", last);
        if (a == 0 && port_.elementState(core::elementNumber(core::Element::VisualiserAuto)) != 0)
            port_.setElement(core::elementNumber(core::Element::VisualiserAuto), 0, ElementLook::Passive);
        if (a == 1 && port_.elementState(core::elementNumber(core::Element::VisualiserAuto)) != 1)
            port_.setElement(core::elementNumber(core::Element::VisualiserAuto), 1, ElementLook::Active2);
        if (const int32_t f = query("Fade", last); f >= 0)
            port_.moveSlider(core::elementNumber(core::Element::VisualiserFade),
                             kit::roundedOrZero(32767 - f * 32767 / 1000.0));
        if (const int32_t p = query("Pace", last); p >= 0)
            port_.moveSlider(core::elementNumber(core::Element::VisualiserPace),
                             kit::roundedOrZero(32767 - p * 32767 / 1000.0));
    }
    AnimatorAbfrage = false;
}

// The video's sound is heard at the song tempo's rate.
void VisualiserHost::sendOutputRate() { port_.SetPlaybackRate(core::outputRateOf(port_.PitchWert())); }

void VisualiserHost::startAvi() {
    port_.SetWindowTitle(port_.text("A_EXPORT_TITLE"));
    port_.SetFieldText(port_.text("A_AVI_WIDTH"), port_.text("A_AVI_HEIGHT"), port_.text("A_AVI_FRAMES"));
    const auto number = [this](const char* key) {
        return kit::saturatingCast<int32_t>(kit::val(port_.text(key)));
    };
    port_.SetFieldValue(number("A_AVI_WIDTH_VALUE"), number("A_AVI_HEIGHT_VALUE"), number("A_AVI_FRAMES_VALUE"));
    port_.SetInfoText(port_.text("A_AVI_INFO_TEXT"));
    port_.SetDefFilter(port_.text("A_FILTER_AVI"));
    // The dialog proposes the song's name as a video, as the sound export proposes it as a sound.
    const std::string mix = port_.mixFileName();
    // Everything from the last dot is cut, so "song.mix" proposes "song.avi". A name without a dot
    // is kept whole, and an empty one proposes nothing.
    const std::string stem = mix.substr(0, mix.rfind('.'));
    port_.SetDefPathAndFile(stem.empty() ? std::string() : stem + ".avi");
    if (!port_.StartSaveDialog()) return;
    AviSettings s;
    port_.GetVideoInfo(s.width, s.height, s.fps);
    port_.clearPadKeys();
    // A width or height under 2, or under one frame per second, ends the export before any file is
    // taken.
    if (s.width < 2 || s.height < 2 || s.fps < 1) return;
    s.aviFile = port_.GetSelectedFileName();
    port_.hourglass(true);
    port_.clearPadKeys();
    sendOutputRate();
    // The rate is sent before the export starts, and the callback sends it again and repaints the
    // window.
    port_.startAviExport(s, [this] {
        sendOutputRate();
        port_.repaint();
    });
}

}  // namespace yx::playback
