// Extraction of the user samples embedded in a mix. Names come from the file, so each is
// reduced to a bare file name and confined to the extraction folder.
#include <algorithm>
#include <cerrno>

#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/song/mix_file.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace {

constexpr size_t kPiece = 1 << 20;  // large pieces: the copy is bound by the disk

// Told when names in the samples folder were symbolic links: the program has no text of its own for it.
constexpr const char* kLinkInSampleFolder =
    "A file in the mix's sample folder was not used because it is a symbolic link. The embedded sample was stored "
    "under another name:";
// Told when the samples folder itself, or a folder on its way, is a symbolic link.
constexpr const char* kSampleFolderIsALink =
    "The mix's sample folder is reached through a symbolic link, which may lead outside the program's folders. The "
    "mix's embedded samples were not stored:";

// The drive root of a Windows folder ("c:\"): the folder every sample folder is reached beneath,
// so that neither the sample folder nor any folder on its way may be a link.
std::string driveRootOf(const std::string& folder) {
    const std::string full = sys::absoluteWindowsPath(folder).value_or(folder);
    return full.size() >= 3 && full[1] == ':' ? full.substr(0, 3) : full;
}

bool nameAllowed(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == ':' || c == 0x7F) return false;
    return true;
}

// Whether the open file holds exactly the size bytes at pos of the source.
bool sameContent(sys::FileHandle f, ByteSource& q, uint64_t pos, uint64_t byteSize) {
    if (sys::fileSize(f).value_or(0) != byteSize) return false;
    std::vector<uint8_t> a(kPiece), b(kPiece);
    for (uint64_t o = 0; o < byteSize;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kPiece, byteSize - o));
        if (q.readFrom(pos + o, a.data(), n) != n || sys::fileReadAt(f, o, b.data(), n) != static_cast<int64_t>(n))
            return false;
        if (!std::equal(a.begin(), a.begin() + static_cast<long>(n), b.begin())) return false;
        o += n;
    }
    return true;
}

// Fills the file just created at ziel (open as h, closed here); a failed copy leaves no file.
bool writeData(sys::FileHandle h, const std::string& ziel, ByteSource& q, uint64_t pos, uint64_t byteSize) {
    std::vector<uint8_t> buffer(kPiece);
    bool ok = true;
    for (uint64_t o = 0; ok && o < byteSize;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kPiece, byteSize - o));
        ok = q.readFrom(pos + o, buffer.data(), n) == n &&
             sys::fileWrite(h, buffer.data(), n) == static_cast<int64_t>(n);
        o += n;
    }
    ok = sys::fileClose(h) && ok;
    if (!ok) sys::deleteFile(ziel);
    return ok;
}

// The file that receives (or already holds) the data: the name itself, else name0.ext,
// name1.ext, ... ; a file with equal content is reused. The folder may have come with the mix
// from elsewhere: every name is opened beneath it, so a name that is a link (or a folder) is
// neither read nor written through but passed over like a file of other content; such links
// are added to `links` for the user's message.
std::optional<std::string> storeTarget(const std::string& drive, const std::string& ordner, const std::string& name,
                                       ByteSource& q, uint64_t pos, uint64_t byteSize,
                                       std::vector<std::string>& links) {
    // Stem and extension come from the name only, never from the folder part.
    size_t point = name.rfind('.');
    std::string stem = point == std::string::npos ? name : name.substr(0, point);
    std::string extension = point == std::string::npos ? "" : name.substr(point);
    for (int k = -1; k < 10000; ++k) {
        std::string candidate = k < 0 ? name : stem + std::to_string(k) + extension;
        auto ziel = sys::confinedJoin(ordner, candidate);
        if (!ziel) return std::nullopt;
        if (const sys::FileHandle there = sys::fileOpenBeneath(drive, *ziel, sys::kRead, sys::kShareReadWrite,
                                                                sys::Disposition::OpenExisting)) {
            const bool same = sameContent(there, q, pos, byteSize);
            sys::fileClose(there);
            if (same) return candidate;
            continue;
        }
        const sys::FileHandle fresh =
            sys::fileOpenBeneath(drive, *ziel, sys::kWrite, sys::kShareNone, sys::Disposition::CreateNew);
        if (fresh != 0) return writeData(fresh, *ziel, q, pos, byteSize) ? std::optional(candidate) : std::nullopt;
        // Taken by something that is no file of ours to read: the next name. A folder that
        // became a link since it was checked takes no name at all.
        const int error = errno;
        if (error == EEXIST || error == ELOOP || error == EISDIR) {
            if (error == ELOOP && !sys::folderReachedBeneath(drive, ordner)) return std::nullopt;
            if (error == ELOOP) links.push_back(*ziel);
            sys::debugLog("mix load: embedded sample name taken by a link or folder: " + *ziel);
            continue;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

const std::string* EmbeddingMap::locate(std::string_view savedPath) const {
    for (const auto& [pfad, fileText] : entryList)
        if (kit::equalText(pfad, savedPath)) return &fileText;
    return nullptr;
}

bool MixSamplesAuspacken(SongContext& ctx, ByteSource& q, uint64_t position, std::string_view folderIn,
                         EmbeddingMap& nameMap) {
    ctx.svc.hourglass(true);
    nameMap.entryList.clear();
    std::string ordner = sys::withTrailingBackslash(folderIn);
    // The folder lies in the program's folders; a link there (or on its way) may lead anywhere,
    // so nothing is stored (nor a folder made) through it and the user is told. The list is
    // still read through.
    const std::string drive = driveRootOf(ordner);
    const bool folderRefused = !sys::folderReachedBeneath(drive, ordner) && sys::refusedBeneath(errno);
    if (!folderRefused && !sys::folderExists(ordner)) sys::createFolderTree(ordner);
    // -1: the free space could not be found out. Then nothing is refused for room; a write
    // that runs out of room still fails on its own, and the atomic replace keeps what was there.
    const int32_t freeSpace = FreierPlatz(ctx, ordner);
    if (folderRefused) {
        sys::debugLog("mix load: the sample folder is reached through a link: " + ordner);
        Message m;
        m.text = std::string(kSampleFolderIsALink) + "\r\n" + ordner;
        m.titleSlot = core::slotNumber(core::TextSlot::ProgramTitle);
        m.icon = static_cast<int>(core::box::IconExclamation);
        sendMessage(ctx, m);
    }
    MixReader r(q, position == 0 ? 0 : position - 1);
    std::vector<std::string> links;  // names in the folder passed over because each is a link
    int32_t n = r.i32();
    bool intact = !r.broken() && n >= 0;
    for (int32_t i = 0; intact && i < n; ++i) {
        std::string pfad = MixTextLesen(r);
        int32_t byteSize = r.i32();
        if (r.broken() || byteSize < 0 || static_cast<uint64_t>(byteSize) > r.rest()) {
            intact = false;
            break;
        }
        if (freeSpace >= 0 && byteSize > freeSpace) {
            Message m;
            m.slots = {core::slotNumber(core::TextSlot::NoRoomForSamples)};
            m.text = ctx.svc.textSlot(m.slots[0]);
            m.titleSlot = core::slotNumber(core::TextSlot::NoRoomForSamplesTitle);
            sendMessage(ctx, m);
            break;
        }
        uint64_t dataBytes = r.pos();
        r.setPos(dataBytes + static_cast<uint64_t>(byteSize));
        std::string name = sys::fileNameOf(pfad);
        if (!nameAllowed(name)) {
            sys::debugLog("mix load: embedded sample name refused: " + pfad);
            continue;
        }
        if (folderRefused) continue;
        auto picked = storeTarget(drive, ordner, name, q, dataBytes, static_cast<uint64_t>(byteSize), links);
        if (!picked) continue;
        if (!nameMap.locate(pfad)) nameMap.entryList.emplace_back(pfad, *picked);
    }
    if (!links.empty()) {
        // Nothing is lost (each sample went to a free name), but a link the user did not
        // expect sits in the samples folder.
        Message m;
        m.text = kLinkInSampleFolder;
        for (const std::string& l : links) m.text += "\r\n" + l;
        m.titleSlot = core::slotNumber(core::TextSlot::ProgramTitle);
        m.icon = static_cast<int>(core::box::IconExclamation);
        sendMessage(ctx, m);
    }
    ctx.svc.hourglass(false);
    return intact;
}

}  // namespace yx::song
