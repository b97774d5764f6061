/*
 * Records the running program's state around each tour action and compares two such records.
 * takeSnapshot fills a Snapshot from element values, the page mask, FNV-1a fingerprints (song,
 * grooves, parameter stores, sample list), the arranger position, the tools and windows shown, the
 * stage copy's files and the shown and opened counters. differences turns two snapshots into
 * Change bits, which changeNames spells out. LogFollower keeps a byte offset and an unfinished
 * last line between reads. ModalAnswerer owns a hidden popup whose 10 ms timer still fires inside
 * modal loops, and from it presses the policy's keys in the focused modal window.
 */
#include "app/main/tests/tour_observer.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <system_error>

#include "platform/sys/process.h"

namespace yx::app::testing {
namespace {

namespace fs = std::filesystem;

// FNV-1a over plain bytes: the tour keeps fingerprints, not copies, of the big tables.
class Fingerprint {
  public:
    template <class T>
    Fingerprint& add(const T& v) {
        // Only types whose bytes fully stand for the value may be hashed this way; anything else
        // fails at compile time.
        static_assert(std::is_trivially_copyable_v<T>);
        return bytes(&v, sizeof v);
    }
    Fingerprint& add(const std::string& s) {
        // The length goes in first so that "ab" then "c" and "a" then "bc" hash differently.
        add(s.size());
        return bytes(s.data(), s.size());
    }
    template <class T>
    Fingerprint& addAll(const std::vector<T>& v) {
        add(v.size());
        for (const T& x : v) add(x);
        return *this;
    }
    std::string text() const {
        // 16 hex digits plus the terminator fill the 17 chars exactly.
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h_));
        return out;
    }

  private:
    Fingerprint& bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        // Each byte is xored in and then multiplied by the 64-bit FNV prime, wrapping modulo 2^64.
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ c[i]) * 1099511628211ull;
        return *this;
    }
    uint64_t h_ = 14695981039346656037ull;
};

std::string songFingerprint(const song::SongContext& s) {
    Fingerprint f;
    for (const song::Spur& t : s.Spuren) {
        f.add(t.Anzahl);
        // Only the first Anzahl slots count, capped at kTrackSlots, so stale slots past the count
        // never change the fingerprint.
        for (int32_t i = 0; i < t.Anzahl && i < song::kTrackSlots; ++i) {
            const song::Platzierung& p = t.Slots[static_cast<size_t>(i)];
            f.add(p.Pos).add(p.SampleNr).add(p.Links).add(p.Rechts).add(p.Volume).add(p.Markiert);
        }
    }
    // The order of the adds is part of the hash; both snapshots go through this same function, so
    // they agree.
    f.add(s.Header.Tempo).addAll(s.Header.Pan).addAll(s.Header.Lautstaerke).addAll(s.Header.Mute).addAll(s.Header.Solo);
    const song::DrumEinstellungen& d = s.Drums;
    f.add(s.Header.Titel).add(s.Header.Autor);
    f.add(d.FilterLed).add(d.CutOff).add(d.Resonanz).add(d.EchoLed).add(d.EchoZeit).add(d.Feedback);
    f.add(d.DistortionLed).add(d.Loop).add(d.Distortion).add(d.DrumVolume);
    for (const song::Pad& p : s.PadTabelle)
        f.add(p.Name).add(p.Sample).add(p.Pitch).add(p.Pan).add(p.Reverse).add(p.Volume).add(p.Gerendert);
    for (const auto& cells : s.GrooveZellen) f.add(cells);
    f.add(s.currentMixFile).add(s.MixGeaendert).add(s.library.rowWrites).add(s.LibHeader.SchnellHilfe);
    return f.text();
}

// Folders the program only reads and that hold most of the copy: the layout classes'
// pictures. The log folder changes with every step.
bool skippedFolder(const fs::path& relative) {
    // The first path component, or empty for an empty path; "log" is skipped only at the top level
    // of the copy.
    const std::string first = relative.begin() == relative.end() ? std::string() : relative.begin()->string();
    if (first == "log") return true;
    const std::string name = relative.filename().string();
    // At any depth, "grafik" plus one character is skipped: "grafik1" yes, but "grafik" and
    // "grafik12" no.
    return name.size() == 7 && name.compare(0, 6, "grafik") == 0;
}

std::map<std::string, std::pair<uintmax_t, int64_t>> filesOf(const std::string& root) {
    std::map<std::string, std::pair<uintmax_t, int64_t>> files;
    std::error_code ec;
    // The error_code overloads end the walk on the first error and return what was gathered, with
    // no exception.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(root);
        if (it->is_directory(ec)) {
            // Stops descent into the skipped folder; directories themselves are never added to the
            // map.
            if (skippedFolder(relative)) it.disable_recursion_pending();
            continue;
        }
        std::error_code e2;
        // Entries that are not regular files are recorded with size 0.
        const uintmax_t size = it->is_regular_file(e2) ? it->file_size(e2) : 0;
        // The raw clock tick count is only compared for equality between snapshots, never read as
        // a time.
        const int64_t written = static_cast<int64_t>(it->last_write_time(e2).time_since_epoch().count());
        files[relative.string()] = {size, written};
    }
    return files;
}

}  // namespace

std::string changeNames(uint32_t changes) {
    static const char* const names[] = {"page",  "elements", "song",   "files",    "sound", "settings",
                                        "shown", "opened",   "position", "list", "tools", "own state"};
    std::string out;
    // Bit i picks names[i], in the order of Change; e.g. 0b101 gives "page+song", and 0 gives
    // "nothing".
    for (size_t i = 0; i < std::size(names); ++i)
        if (changes & (1u << i)) out += (out.empty() ? "" : "+") + std::string(names[i]);
    return out.empty() ? "nothing" : out;
}

size_t ShownCounter::total() const {
    // A callback that is not set counts as zero.
    return gui::headless::shownMessageBoxes().size() + gui::headless::shownMenus().size() +
           (fileDialogs ? fileDialogs() : 0) + (answeredWindows ? answeredWindows() : 0);
}

std::string visibleWindows() {
    std::set<std::string> shown;
    int misses = 0;
    // Handles are probed upward from 1; the scan stops only after 256 handles in a row that are
    // not windows.
    for (gui::HWND h = 1; misses < 256; ++h) {
        if (!gui::isWindow(h)) {
            ++misses;
            continue;
        }
        misses = 0;
        const gui::HWND parent = gui::getParent(h);
        // Keeps top-level windows and their direct children; deeper windows are skipped.
        if (parent && gui::getParent(parent)) continue;  // a control inside a window
        if (!gui::isVisible(h)) continue;
        // The set sorts and merges entries, so the text does not depend on handle order.
        shown.insert(gui::className(h) + "(" + gui::getCaption(h) + ")" + (gui::isMinimized(h) ? " minimised" : ""));
    }
    std::string out;
    for (const std::string& s : shown) out += s + "; ";
    return out;
}

Snapshot takeSnapshot(const TourParts& p, const std::string& root, const ShownCounter& shown) {
    Snapshot s;
    s.mask = p.pages->scene().state().SeitenMaske;
    s.values.resize(ui::pages::kObjectCount);
    for (int32_t onr = 0; onr < ui::pages::kObjectCount; ++onr)
        if (const ui::pages::ElementEintrag* e = p.pages->pages().elements().at(onr)) s.values[static_cast<size_t>(onr)] = e->Wert;
    if (p.song) s.song = songFingerprint(*p.song);
    if (p.grooves) {
        Fingerprint f;
        for (int row = 0; row < playback::kDrumRows; ++row)
            for (int c = 0; c < playback::kDrumCells; ++c) f.add(p.grooves->cell(row, c));
        // The grooves' fingerprint is appended to the song's, so a groove edit reports as
        // kSongChange.
        s.song += f.text();
    }
    s.settings = Fingerprint()
                     .add(p.k->parameterStores.Einstellungen.text())
                     .add(p.k->parameterStores.MixParameter.text())
                     .text();
    ui::commands::SongViewPort& view = p.commands->context().view;
    // E.g. cursor bar 12, first bar 8, first track 0 gives "12/8/0".
    s.position = std::to_string(view.CursorTakt()) + "/" + std::to_string(view.ErsterTakt()) + "/" +
                 std::to_string(view.ErsteSpur());
    if (p.list) {
        Fingerprint f;
        f.add(p.list->currentPage).add(p.list->ErsteZeile).add(p.list->SortierModus).add(p.list->AuswahlVorhanden);
        f.add(p.list->KachelAuswahl).addAll(p.list->SampleListe);
        s.list = f.text();
    }
    // Fixed tool order keeps equal states as equal strings.
    for (playback::Tool t : {playback::Tool::Hyper, playback::Tool::Robot, playback::Tool::Scratch, playback::Tool::Vocoder})
        s.tools += p.k->tools.active(t) ? std::string(playback::toolName(t)) + " on; " : "";
    s.tools += visibleWindows() + (gui::fullScreenOpen() ? " full screen" : "");
    s.files = filesOf(root);
    s.shown = shown.total();
    s.opened = sys::recordedOpenRequests().size();
    s.playing = p.k->playbackState.playing();
    return s;
}

uint32_t differences(const Snapshot& a, const Snapshot& b, int32_t pressed) {
    uint32_t c = 0;
    if (a.mask != b.mask) c |= kPageChange;
    // Only indices present in both snapshots are compared; a change at the pressed index sets
    // kOwnChange instead.
    for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        if (a.values[i] != b.values[i]) c |= static_cast<int32_t>(i) == pressed ? kOwnChange : kElementChange;
    if (a.song != b.song) c |= kSongChange;
    if (a.files != b.files) c |= kFileChange;
    if (a.playing != b.playing) c |= kSoundChange;
    if (a.settings != b.settings) c |= kSettingChange;
    if (a.shown != b.shown) c |= kShownChange;
    if (a.opened != b.opened) c |= kOpenedChange;
    if (a.position != b.position) c |= kPositionChange;
    if (a.list != b.list) c |= kListChange;
    if (a.tools != b.tools) c |= kToolChange;
    return c;
}

std::string elementDifferences(const Snapshot& a, const Snapshot& b, int32_t pressed) {
    std::string out;
    // The pressed element is left out of the report, matching its separate kOwnChange bit.
    for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        if (static_cast<int32_t>(i) != pressed && a.values[i] != b.values[i])
            out += (out.empty() ? "" : ", ") + std::to_string(i) + ": " + std::to_string(a.values[i]) + "->" +
                   std::to_string(b.values[i]);
    return out;
}

std::vector<std::string> LogFollower::newLines() {
    std::vector<std::string> lines;
    // The file is reopened on each call; if it cannot be opened, nothing is returned and the
    // offset stays.
    std::ifstream in(file_, std::ios::binary);
    if (!in) return lines;
    in.seekg(offset_);
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The offset moves past every byte read, including a line not yet ended.
    offset_ += static_cast<std::streamoff>(chunk.size());
    partial_ += chunk;
    size_t start = 0;
    for (size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = partial_.substr(start, nl - start);
        // Strips the carriage return of CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    // The unfinished tail stays for the next call, which completes it.
    partial_.erase(0, start);
    return lines;
}

void ModalAnswerer::start(Policy policy) {
    // The policy is replaced on every call, but the helper window and its timer are made only
    // once.
    policy_ = std::move(policy);
    if (helper_) return;
    gui::CreateParams p;
    p.rect = {0, 0, 4, 4};
    p.style = gui::WS_POPUP;
    p.proc = [this](gui::HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m == gui::WM_TIMER) look();
        return gui::defaultProc(h, m, wp, lp);
    };
    helper_ = gui::createWindow(p);
    // Timer 1 every 10 ms; modal loops dispatch its messages, so look() still runs while a box is
    // open.
    gui::setTimer(helper_, 1, 10);
}

ModalAnswerer::~ModalAnswerer() {
    // The window is destroyed only if the handle still names a window.
    if (helper_ && gui::isWindow(helper_)) gui::destroyWindow(helper_);
}

void ModalAnswerer::look() {
    static const std::set<std::string> modal = {"Yx_Box", "yxhelp", "Msg", "TimeStretch", "#32770"};
    const gui::HWND focus = gui::getFocus();
    const gui::HWND w = focus ? gui::topLevelOf(focus) : 0;
    const std::string cls = w && gui::isVisible(w) ? gui::className(w) : std::string();
    if (!modal.count(cls)) {
        // Clearing last_ makes the next modal window a new one, even under a handle that was used
        // before.
        last_ = 0;  // a later window under the same handle is a new one
        return;
    }
    // The program's own box is answered once it is laid out.
    if (cls == "Yx_Box" && !gui::headless::presentedFrame(w)) return;
    const auto now = std::chrono::steady_clock::now();
    // A window answered before and still open gets Return again, at most every 300 ms.
    if (w == last_) {
        // Still open a while after its answer: a box with OK alone takes no Escape.
        if (now - lastAt_ < std::chrono::milliseconds(300)) return;
        lastAt_ = now;
        gui::headless::pressKey(gui::VK_RETURN);
        return;
    }
    last_ = w;
    lastAt_ = now;
    // The window is noted before its keys go out, so answered() already counts it.
    answered_.push_back({cls, gui::getCaption(w)});
    // Without a policy the default Reply applies: nothing typed, then Escape.
    const Reply r = policy_ ? policy_(cls) : Reply{};
    if (!r.typed.empty()) gui::headless::typeText(r.typed);
    gui::headless::pressKey(r.key);
}

}  // namespace yx::app::testing
