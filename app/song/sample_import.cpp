// The library-row core of a sample import: the one way a user sample enters the library.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/song/mix_file.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace {

// The one read-only handle an import holds on the file it looks at.
class ImportFile {
public:
    explicit ImportFile(const std::string& path) { open(path); }
    ~ImportFile() { close(); }
    ImportFile(const ImportFile&) = delete;
    ImportFile& operator=(const ImportFile&) = delete;

    bool isOpen() const { return h_ != 0; }
    bool reopen(const std::string& path) {
        close();
        open(path);
        return isOpen();
    }
    sys::FileHandle handle() const { return h_; }
    int64_t size() const { return static_cast<int64_t>(std::min<uint64_t>(size_, INT64_MAX)); }
    void close() {
        if (h_ != 0) sys::fileClose(h_);
        h_ = 0;
    }

private:
    void open(const std::string& path) {
        h_ = sys::fileOpen(path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
        size_ = h_ != 0 ? sys::fileSizeAtOpen(h_).value_or(0) : 0;
    }
    sys::FileHandle h_ = 0;
    uint64_t size_ = 0;
};

}  // namespace

int16_t SampleImportieren(SongContext& ctx, std::string pfad, std::string name, std::string name2,
                          int16_t herkunft, int16_t gruppe, bool* tooShort, bool* rangeFull) {
    if (tooShort) *tooShort = false;
    if (rangeFull) *rangeFull = false;
    Bibliothek& b = ctx.library;
    ctx.BibliothekGeaendert = true;
    int32_t rowIndex = 0;
    // The file is looked at through one read-only handle: its open says whether it is a
    // regular file and how long it is, and the length is read from it. Each path the import
    // settles on is opened once.
    ImportFile file(pfad);
    // A file that cannot be read still counts as there: its length 0 then says so.
    bool regular = file.isOpen() || isRegularFile(pfad);
    // One walk over the user range: the first row with this path wins; failing that, the
    // first row with these names whose file is still there. Both need a path.
    const int32_t last = std::min(kUserTo, b.max());
    int32_t byNames = 0;
    // Lengths are compared first: most rows differ in length, and the folding compare is not
    // inlined.
    for (int32_t n = kUserFrom; n <= last; ++n) {
        const std::string& path = b.Pfad[n];
        if (path.empty()) continue;
        if (regular && path.size() == pfad.size() && kit::equalText(path, pfad)) {
            rowIndex = n;
            name = b.Name[n];
            name2 = b.Name2[n];
            gruppe = b.Gruppe[n];
            break;
        }
        if (byNames == 0 && b.Name[n].size() == name.size() && b.Name2[n].size() == name2.size() &&
            kit::equalText(b.Name[n], name) && kit::equalText(b.Name2[n], name2))
            byNames = n;
    }
    for (int32_t n = byNames; rowIndex == 0 && n != 0 && n <= last; ++n) {
        if (!b.Pfad[n].empty() && kit::equalText(b.Name[n], name) && kit::equalText(b.Name2[n], name2) &&
            (file.reopen(b.Pfad[n]) || isRegularFile(b.Pfad[n]))) {
            rowIndex = n;
            pfad = b.Pfad[n];
            regular = true;
            gruppe = b.Gruppe[n];
        }
    }
    // Only regular files are imported: never a device, a FIFO or a folder.
    if (!regular && !ctx.LetzterImportOrdner.empty()) {
        pfad = ctx.LetzterImportOrdner + sys::fileNameOf(pfad);
        regular = file.reopen(pfad) || isRegularFile(pfad);
    }
    if (!regular) return 0;
    ctx.LetzterImportOrdner = sys::folderOf(pfad);
    int32_t len = ctx.svc.openWaveLength(file.handle(), file.size());
    file.close();
    if (len <= 9) {
        if (tooShort) *tooShort = true;
        return 0;
    }
    // A sample shorter than 800 bytes still gets one bar: with none it has no width, so the
    // sample list could neither show nor delete it.
    double bars = std::max(1.0, kit::vbRound(1 + std::floor((len - 800.0) / ctx.ed().TaktBytes)));
    if (rowIndex == 0) {
        rowIndex = b.firstFreeRow(kUserFrom, kUserTo);
        if (rowIndex == 0) {  // the user range is full
            if (rangeFull) *rangeFull = true;
            return 0;
        }
    }
    b.Pfad[rowIndex] = pfad;
    b.Name[rowIndex] = name;
    b.Name2[rowIndex] = name2;
    b.Takte[rowIndex] = kit::saturatingCast<int32_t>(bars);
    b.Breite[rowIndex] = kit::saturatingCast<int32_t>(bars * ctx.TaktBreite);  // bars is whole
    ++b.rowWrites;
    b.Gruppe[rowIndex] = gruppe;
    b.Herkunft[rowIndex] = herkunft;
    b.setLibraryState(rowIndex, 99);
    return static_cast<int16_t>(rowIndex);
}

}  // namespace yx::song
