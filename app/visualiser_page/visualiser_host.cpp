/*
 * Turns the visualiser page's element commands into calls on the visualiser front, the file
 * dialog, the page and the program. It also keeps the record files of the user's visual actions: R
 * holds the takes, and R2 holds the earlier takes while a new take runs. AnimatorAufnahmeStart
 * copies R to R2, AnimatorAufnahmeStop merges them back into R, and chooseRecordNames must run
 * first so both names are set. AnimatorZustandAbfragen polls the visualiser's own changes onto the
 * page while AnimatorAbfrage is set, and the command paths check that flag so the poll's presses
 * are not sent back to the visualiser.
 */
#include "app/visualiser_page/visualiser_host.h"

#include <cmath>

#include "app/core/edition.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::visualiser_page {

namespace {

using namespace visualiser_elements;

// A record shorter than this many bytes is not copied aside before a new take, so it counts as
// holding no earlier takes.
constexpr uint64_t kKeptTakeBytes = 10;
constexpr int32_t kPicturesLow = 5;

// Cuts the last four characters: "track.abc" gives "track", while a name of four characters or
// fewer gives "".
std::string mixStem(const std::string& mixFile) {
    return mixFile.size() > 4 ? mixFile.substr(0, mixFile.size() - 4) : std::string();
}

}  // namespace

void VisualiserHost::chooseRecordNames() {
    const std::string folder = program_.animatorFolder();
    const std::string stem = mixStem(program_.mixFileName());
    // A stem of one character or none falls back to the shared temp names: "ab.xyz" gives
    // folder+"ab", but "a.xyz" gives folder+"animtemp".
    if (stem.size() >= 2) {
        AnimatorDatei = folder + stem;
        AnimatorDatei2 = AnimatorDatei + "2";
    } else {
        AnimatorDatei = folder + "animtemp";
        AnimatorDatei2 = folder + "animtemp2";
    }
}

void VisualiserHost::AnimatorBefehl(int32_t onr) {
    // The picture-open buttons map to pictures 1..5 and the three scene buttons to pictures 6..8,
    // so PictureOpenFirst+2 gives picture 3 and SceneFirst+1 gives picture 7.
    if (onr >= core::elementNumber(core::Element::PictureOpenFirst) &&
        onr < core::elementNumber(core::Element::PictureOpenFirst) + kPicturesLow)
        return choosePicture(onr - core::elementNumber(core::Element::PictureOpenFirst) + 1);
    if (onr >= core::elementNumber(core::Element::SceneFirst) &&
        onr < core::elementNumber(core::Element::SceneFirst) + 3)
        return choosePicture(onr - core::elementNumber(core::Element::SceneFirst) + kPicturesLow + 1);
    switch (onr) {
        case core::elementNumber(core::Element::VisualiserAuto):
            // Skipped while the poll runs, so a button the poll sets from the visualiser's state
            // is not sent back as a key.
            if (!AnimatorAbfrage) front_.SetKey("Z");
            return;
        case core::elementNumber(core::Element::VisualiserDeleteTake):
            return deleteRecord();
        case core::elementNumber(core::Element::VisualiserRecord):
            // State 1 means the switch was just turned on; any other state ends the take.
            if (page_.elementState(core::elementNumber(core::Element::VisualiserRecord)) == 1) {
                program_.resetByteOffset();
                AnimatorAufnahme = true;
                chooseRecordNames();
                // A leftover R2 would be merged into R at the stop as if it held earlier takes, so
                // it goes before the new take.
                if (sys::fileExists(AnimatorDatei2)) sys::deleteFile(AnimatorDatei2);
                program_.recordingChanged(true, AnimatorDatei);
                AnimatorAufnahmeStart();
            } else {
                AnimatorAufnahmeStop();
                AnimatorAufnahme = false;
                program_.recordingChanged(false, AnimatorDatei);
            }
            return;
        case core::elementNumber(core::Element::VisualiserFullScreen):
            fullScreen = true;
            // The full-screen button acts once: it goes back to passive right after the request.
            front_.SetFullScreen(-1);
            page_.setElement(core::elementNumber(core::Element::VisualiserFullScreen), 0,
                             ElementLook::Passive);
            return;
        // A command number below the page's element numbers, for the AVI export start.
        case kAviExport:
            return startAvi();
        default:
            return;
    }
}

void VisualiserHost::choosePicture(int32_t picture) {
    dialog_.SetWindowTitle(page_.text("A_LOAD_BMP_TITLE"));
    dialog_.SetDefFilter(page_.text("A_FILTER_BMP"));
    if (dialog_.StartLoadDialog()) {
        const std::string file = dialog_.GetSelectedFileName();
        // Names of three characters or fewer are ignored. A cancelled dialog changes nothing, but
        // the button is still released below.
        if (file.size() > 3) {
            page_.pictureName(picture - 1, sys::fileNameOf(file));
            page_.storeA("Bild" + std::to_string(picture), file);
        }
    }
    // Maps the picture back to its button: picture 3 gives PictureOpenFirst+2, and picture 7 gives
    // SceneFirst+1.
    const int32_t onr = picture <= kPicturesLow
                            ? core::elementNumber(core::Element::PictureOpenFirst) + picture - 1
                            : core::elementNumber(core::Element::SceneFirst) + picture - kPicturesLow - 1;
    page_.setElement(onr, 0, ElementLook::Passive);
}

void VisualiserHost::deleteRecord() {
    // A running take is stopped and its switch released before the record is deleted.
    if (page_.elementState(core::elementNumber(core::Element::VisualiserRecord)) == 1) {
        AnimatorAufnahme = false;
        program_.recordingChanged(false, AnimatorDatei);
        front_.StopRecord();
        page_.setElement(core::elementNumber(core::Element::VisualiserRecord), 0, ElementLook::Passive);
    }
    // Built from the current mix name rather than from AnimatorDatei.
    const std::string base = program_.animatorFolder() + mixStem(program_.mixFileName());
    // During the poll only the light is refreshed; the record is not deleted.
    if (!AnimatorAbfrage) {
        front_.SetSongInfo(base);
        front_.DeleteRecord();
    }
    if (front_.CheckForSongInfo(base) == 1)
        page_.setElement(core::elementNumber(core::Element::VisualiserRecordExists), 2, ElementLook::Active2);
    else
        page_.setElement(core::elementNumber(core::Element::VisualiserRecordExists), 0, ElementLook::Passive);
}

void VisualiserHost::AnimatorAufnahmeStart() {
    if (!AnimatorAufnahme) return;
    const std::string record = AnimatorDatei + ".yxa";
    // An existing record of at least kKeptTakeBytes must reach R2 before the take starts; a
    // missing or shorter record starts the take with no copy.
    if (const std::optional<uint64_t> size = sys::fileSizeOf(record);
        size && *size >= kKeptTakeBytes && !sys::copyFile(record, AnimatorDatei2)) {
        // A new recording starts the record afresh: without the copy of the earlier takes
        // they would be lost, so nothing is recorded and the switch goes off.
        program_.log("visualiser: the takes in " + record + " could not be kept aside; the recording does not start");
        AnimatorAufnahme = false;
        program_.recordingChanged(false, AnimatorDatei);
        page_.setElement(core::elementNumber(core::Element::VisualiserRecord), 0, ElementLook::Passive);
        return;
    }
    // Ends any record still running before the new one starts on R.
    front_.StopRecord();
    front_.SetSongInfo(AnimatorDatei);
    front_.StartRecord(AnimatorDatei);
    // Lights the switch when the start came from elsewhere than the button, for example from the
    // player's binding.
    if (page_.elementState(core::elementNumber(core::Element::VisualiserRecord)) == 0)
        page_.setElement(core::elementNumber(core::Element::VisualiserRecord), 2, ElementLook::Active2);
}

void VisualiserHost::AnimatorAufnahmeStop() {
    const std::string record = AnimatorDatei + ".yxa";
    if (AnimatorAufnahme) {
        front_.StopRecord();
        front_.SetSongInfo("-");
        // Merges only when both files exist. Its result goes to R3, so R stays intact until the
        // rename.
        if (sys::fileExists(AnimatorDatei2) && sys::fileExists(record)) {
            const std::string merged = AnimatorDatei + "3";
            front_.MergeRecordFiles(record, AnimatorDatei2, merged);
            if (sys::fileExists(merged)) {
                // Over the record in one step: a rename that fails keeps the record as it was.
                if (sys::renameFile(merged, record, true)) {
                    // R2 is removed only after a successful replace, so a failed rename leaves
                    // both the old R and the earlier takes.
                    sys::deleteFile(AnimatorDatei2);
                } else {
                    program_.log("visualiser: the merged record could not replace " + record);
                }
            }
        }
    }
    showRecordExists(record);
    if (AnimatorAufnahme && page_.elementState(core::elementNumber(core::Element::VisualiserRecord)) == 1)
        page_.setElement(core::elementNumber(core::Element::VisualiserRecord), 0, ElementLook::Passive);
    // While PlayKnopfStart is set, the flag and the program's recording state stay on.
    if (!PlayKnopfStart && AnimatorAufnahme) {
        AnimatorAufnahme = false;
        program_.recordingChanged(false, AnimatorDatei);
    }
}

void VisualiserHost::showRecordExists(const std::string& record) {
    if (sys::fileExists(record))
        page_.setElement(core::elementNumber(core::Element::VisualiserRecordExists), 2, ElementLook::Active2);
    else
        page_.setElement(core::elementNumber(core::Element::VisualiserRecordExists), 0, ElementLook::Passive);
}

int32_t VisualiserHost::query(const char* which, int32_t& last) {
    // A failed query leaves last as it was and returns it. Within one poll, last is shared by all
    // queries and starts at 0.
    if (const std::optional<int32_t> v = front_.change(which)) last = *v;
    return last;
}

void VisualiserHost::AnimatorZustandAbfragen() {
    AnimatorAbfrage = true;
    if (front_.IsStateChanged()) {
        int32_t last = 0;
        // Presses button base+index only for an index above 0 on a button not yet pressed, and
        // runs its command as a click would: Wave 3 presses kWaveBase+3, which is
        // WaveStyleFirst+2.
        const auto pressFrom = [&](int32_t base, int32_t index) {
            if (index > 0 && page_.elementState(base + index) == 0) {
                page_.setElement(base + index, 2, ElementLook::Active2);
                page_.objectCommand(base + index);
            }
        };
        pressFrom(kWaveBase, query("Wave", last));
        pressFrom(kColourBase, query("Color", last));
        pressFrom(kEffectBase, query("Effect", last));
        if (const int32_t s = query("Stereoscope", last);
            s >= 0 && s != page_.elementState(core::elementNumber(core::Element::StereoKey))) {
            if (s == 1)
                page_.setElement(core::elementNumber(core::Element::StereoKey), 1, ElementLook::Active2);
            else
                page_.setElement(core::elementNumber(core::Element::StereoKey), 0, ElementLook::Passive);
        }
        const int32_t a = query("Auto", last);
        if (a == 0 && page_.elementState(core::elementNumber(core::Element::VisualiserAuto)) != 0)
            page_.setElement(core::elementNumber(core::Element::VisualiserAuto), 0, ElementLook::Passive);
        if (a == 1 && page_.elementState(core::elementNumber(core::Element::VisualiserAuto)) != 1)
            page_.setElement(core::elementNumber(core::Element::VisualiserAuto), 1, ElementLook::Active2);
        // The slider runs opposite to the permille value: 0 gives 32767, 1000 gives 0, and 500
        // gives 16383.5 before rounding.
        if (const int32_t f = query("Fade", last); f >= 0)
            page_.moveSlider(core::elementNumber(core::Element::VisualiserFade),
                             kit::roundedOrZero(32767 - f * 32767 / 1000.0));
        if (const int32_t p = query("Pace", last); p >= 0)
            page_.moveSlider(core::elementNumber(core::Element::VisualiserPace),
                             kit::roundedOrZero(32767 - p * 32767 / 1000.0));
    }
    AnimatorAbfrage = false;
    // Runs after every poll, whether or not the state changed.
    tellRefusedPictures();
}

// Pictures a record named that were not shown because a link lies on their way read as
// missing; the user learns which, in one box for all refused since the last poll.
void VisualiserHost::tellRefusedPictures() {
    std::string paths;
    // Drains the queue until it answers "". Each path goes on a line of its own after the message
    // text.
    for (std::string p = front_.refusedPicture(); !p.empty(); p = front_.refusedPicture()) paths += "\r\n" + p;
    // Shows one box, and only when at least one picture was refused.
    if (!paths.empty()) program_.tell(page_.text("A_PICTURE_IS_A_LINK") + paths);
}

// The video's sound is heard at the song tempo's rate.
void VisualiserHost::sendOutputRate() { program_.SetPlaybackRate(core::outputRateOf(program_.PitchWert())); }

void VisualiserHost::startAvi() {
    dialog_.SetWindowTitle(page_.text("A_EXPORT_TITLE"));
    dialog_.SetFieldText(page_.text("A_AVI_WIDTH"), page_.text("A_AVI_HEIGHT"), page_.text("A_AVI_FRAMES"));
    const auto number = [this](const char* key) {
        // A page text that reads as out-of-range is clamped into int32 rather than wrapped.
        return kit::saturatingCast<int32_t>(kit::val(page_.text(key)));
    };
    dialog_.SetFieldValue(number("A_AVI_WIDTH_VALUE"), number("A_AVI_HEIGHT_VALUE"), number("A_AVI_FRAMES_VALUE"));
    dialog_.SetInfoText(page_.text("A_AVI_INFO_TEXT"));
    dialog_.SetDefFilter(page_.text("A_FILTER_AVI"));
    // The dialog proposes the song's name as a video, as the sound export proposes it as a sound.
    const std::string mix = program_.mixFileName();
    // With no dot, rfind gives npos and the whole name is kept: "song.mix" gives "song.avi", while
    // ".mix" gives "" and nothing is proposed.
    const std::string stem = mix.substr(0, mix.rfind('.'));
    dialog_.SetDefPathAndFile(stem.empty() ? std::string() : stem + ".avi");
    if (!dialog_.StartSaveDialog()) return;
    AviSettings s;
    dialog_.GetVideoInfo(s.width, s.height, s.fps);
    program_.clearPadKeys();
    // A width or height below 2 or a frame rate below 1 ends the export with nothing started.
    if (s.width < 2 || s.height < 2 || s.fps < 1) return;
    s.aviFile = dialog_.GetSelectedFileName();
    program_.hourglass(true);
    program_.clearPadKeys();
    // Set before the export starts and again once the output stage writes, then the view is
    // repainted.
    sendOutputRate();
    program_.startAviExport(s, [this] {
        sendOutputRate();
        program_.repaint();
    });
}

}  // namespace yx::visualiser_page
