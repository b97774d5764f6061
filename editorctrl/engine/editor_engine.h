// The wave editor's engine: one document (a track list of clips and envelopes over a cache
// of samples), the selection and cursor, the clip and envelope clipboards, the edit commands
// with their 11-slot undo ring, loading a file and saving the document or the selection as a
// mixdown through the volume and pan envelopes. The control library holds one instance that
// all its controls share; tests make fresh ones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editorctrl/engine/clip_file.h"
#include "editorctrl/engine/model.h"
#include "editorctrl/engine/peaks.h"
#include "editorctrl/engine/view_port.h"
#include "platform/sys/files.h"

namespace yx::editor {

// Why an edit was refused (the length guard); the control then skips its repaint and events.
enum class Refusal : int {
    None = 0,
    TooShort = 1,     // the edit would leave fewer than 20 frames
    NothingLeft = 4,  // a cut of the whole document
};

inline constexpr int64_t kMinEditFrames = 20;
inline constexpr int64_t kMinFadeFrames = 20;
inline constexpr int64_t kMinSilenceFrames = 5;  // silence needs more than 4 frames
inline constexpr int kUndoSlots = 11;
inline constexpr int64_t kMixBlockFrames = 10000;

struct Totals {
    int64_t frames = 0;
    double bars = 0;
    bool stereo = false;
};

class EditorEngine {
public:
    EditorEngine();

    // The view the commands redraw; may be null (nothing is drawn).
    void attachView(ViewPort* view) { view_ = view; }

    // --- loading and saving ---
    // Reads the file first; only when it reads does it replace the document: the sample and
    // peak caches are emptied, the undo ring is cleared, and the document becomes one clip
    // on track 0. A failed load keeps everything as it was and returns false.
    bool load(std::string_view path);
    // Writes the whole document or the selected range (which needs a selected track range)
    // through an atomic replace: true when the file was written, false (target untouched,
    // no temporary left) otherwise.
    bool save(std::string_view path, bool whole);
    // How save writes a block to the open temporary file; the default writes it whole.
    using BlockWriter = std::function<bool(sys::FileHandle, const void*, size_t)>;
    void setBlockWriter(BlockWriter writer) { writer_ = std::move(writer); }
    // Mixes frames [start, start + count) of track 0 into interleaved stereo frames.
    void mixStereo(int64_t start, int64_t count, int16_t* out);

    // --- commands ---
    Refusal cut();
    void copy();
    Refusal paste();
    Refusal trim();
    void insertSilence();
    void normalize();
    void fadeIn(int32_t curveType);
    void fadeOut(int32_t curveType);
    void setSilencePerFX();
    void undo();

    // --- state ---
    bool loaded() const { return loaded_; }
    bool undoAvailable() const { return undoAvailable_; }
    const TrackList& tracks() const { return tracks_; }
    TrackList& tracks() { return tracks_; }
    Selection& selection() { return sel_; }
    const Selection& selection() const { return sel_; }
    Cursor& cursor() { return cursor_; }
    const Totals& totals() const { return totals_; }
    const TrackList& clipClipboard() const { return clipboard_; }
    const TrackList& envelopeClipboard() const { return envelopeClipboard_; }
    int undoCount() const { return ringCount_; }

    // --- model operations (also used by the view and the mouse selection) ---
    const SampleRecord* findSample(std::string_view name) const { return samples_.find(name); }
    // Looks the name up, reading the file of that name on a miss; null when it cannot be read.
    const SampleRecord* findOrLoadSample(std::string_view name);
    const PeakLevels* peakLevels(std::string_view name);
    // Samples whose peak levels are built.
    size_t peakCacheSize() const { return peaks_.size(); }
    // Min/max of one channel of a sample over frames [first, last], through its peak levels.
    MinMax sampleMinMax(const SampleRecord& sample, int channel, int64_t first, int64_t last);
    void setRawScanning(bool on) { rawScanning_ = on; }
    void recomputeTotals();
    void clearSelection();
    void setCursor(double position, bool visible);
    // Splits every selected track at the selection edges and marks the clips inside;
    // true when some track had a clip starting at or after the selection start.
    bool markRange();
    void deleteMarked();
    void unmarkAll();
    // Resets the document to one empty track with fresh caches.
    void reset();

private:
    void copyMarkedToClipboard();
    void pasteClipboard(int64_t at, int firstTrack);
    int64_t clipboardLength() const;
    void copyPoints();
    void pastePoints(double at);
    Refusal lengthGuard(std::string_view name) const;
    void snapshot();
    void pushRing();
    void render();
    bool hasDocument() const { return loaded_ && totals_.frames > 0; }
    // The start of a fade or silence: checks the selection's length, takes the snapshot,
    // reads the volume just outside both ends and clears the points around the selection.
    struct Levels {
        float before, after;
    };
    std::optional<Levels> beginLevelEdit(int64_t minFrames);
    void fade(int32_t curveType, bool in);
    void selectedTracks(const std::function<void(Track&)>& f);

    SampleCache samples_;
    PeakCache peaks_;
    TrackList tracks_;
    TrackList clipboard_;
    int64_t clipboardMinStart_ = 0;
    TrackList envelopeClipboard_;
    std::array<TrackList, kUndoSlots> ring_;
    int ringCount_ = 0;
    int ringHead_ = 0;
    bool lastWasUndo_ = false;
    bool undoAvailable_ = false;
    ViewRange savedView_;
    Selection savedSel_;
    double savedCursor_ = 0;
    Selection sel_;
    Cursor cursor_;
    Totals totals_;
    bool loaded_ = false;
    bool rawScanning_ = true;
    int clipboardSerial_ = 0;
    ViewPort* view_ = nullptr;
    BlockWriter writer_;
};

}  // namespace yx::editor
