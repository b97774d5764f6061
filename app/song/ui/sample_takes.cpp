/*
 * Brings files into the sample library while the program runs and measures and batch-converts
 * sample tempos. An import follows one path: Mp3WavName decides whether the file is decoded first,
 * decodeMp3 writes the WAV, takeIntoLibrary turns the file into a copy the library can play, and
 * song::SampleImportieren finds or writes the row. TimeEffektSave reserves a numbered take file,
 * has the engine, renderer or a tool fill it, and then imports it through that same path.
 * KonvertAbfrage takes one sample per call from KonvertListe, sets ZeitQuelle and calls
 * TimeEffektSave("time"), so KonvertAktiv must be set by startConversion first.
 */
#include "app/song/ui/sample_takes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/song/archives.h"
#include "app/song/mix_file.h"
#include "app/song/sound_intake.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::song::ui {

namespace {

// Group that dialog imports, recordings and tool takes go into unless a source sample gives its
// own group.
constexpr int16_t kOwnGroup = 12;
// The group buttons: group g is button kGroupPageBase + g.
constexpr int32_t kGroupPageBase = core::elementNumber(core::Element::SoundGroupFirst) - 1;
// Button of the own group, for example kGroupPageBase + 12.
constexpr int32_t kOwnGroupPage = kGroupPageBase + kOwnGroup;
// Take numbers run from 1 to this, so a take folder holds at most this many takes per base name.
constexpr int32_t kMaxTake = 9999;
// Files below this size are never taken for MP3s by IstMp3Datei.
constexpr uint64_t kMinMp3Bytes = 100;

bool endsWithNoCase(std::string_view s, std::string_view tail) {
    // Compares only the last tail.size() characters, ignoring case; a string shorter than tail
    // never matches.
    return s.size() >= tail.size() && kit::equalText(s.substr(s.size() - tail.size()), tail);
}

// A file name from the import dialog's list: a plain name, never a path.
bool plainFileName(std::string_view n) {
    // Rejecting both separators and ".." keeps folder + n from naming a file outside or below the
    // chosen folder.
    return !n.empty() && n.find('\\') == std::string_view::npos && n.find('/') == std::string_view::npos &&
           n.find("..") == std::string_view::npos;
}

bool fileWithBytes(const std::string& path) {
    // A missing file and a zero-byte file both count as "no bytes".
    const auto size = sys::fileSizeOf(path);
    return size && *size > 0;
}

// One take kind: the modus word TimeEffektSave is called with, the work folder below the install
// root, and the prefix used for tool-take file names and in the "[prefix]" ending of name2.
struct TakeKind {
    std::string_view modus, folder, prefix;
};
constexpr std::array<TakeKind, 6> kTakeKinds{{{"effekt", "EFFECSAV\\", "effect"},
                                              {"record", "RECSAV\\", "record"},
                                              {"hyper", "HYPER\\", "RecHyper"},
                                              {"voice", "VOICESAV\\", "SavVoice"},
                                              {"vocoder", "VOCODERSAV\\", "SavVoice"},
                                              {"scratch", "SCRATCH\\", "SavScrat"}}};
// Used for every modus not found in kTakeKinds, "time" included.
constexpr TakeKind kTimeTake{"time", "TIMESAV\\", "time"};

// The text that names an import fault.
int reasonSlot(ImportFault f) {
    using core::TextSlot;
    // None, NotSound and any value not listed all end at the NotSound text below.
    switch (f) {
        case ImportFault::Empty: return core::slotNumber(TextSlot::ImportEmpty);
        case ImportFault::Unsupported: return core::slotNumber(TextSlot::ImportUnsupported);
        case ImportFault::Damaged: return core::slotNumber(TextSlot::ImportDamaged);
        case ImportFault::NoSound: return core::slotNumber(TextSlot::ImportNoSound);
        case ImportFault::TooLong: return core::slotNumber(TextSlot::ImportTooLong);
        case ImportFault::NotWritten: return core::slotNumber(TextSlot::ImportNotWritten);
        case ImportFault::None:
        case ImportFault::NotSound: break;
    }
    return core::slotNumber(TextSlot::ImportNotSound);
}

bool allDigits(std::string_view w) {
    // An empty word is not a number, so runs of spaces never count as a tempo word.
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string stretchedName2(std::string_view source, int32_t tempo) {
    // Example: source "Bass 120-2[time]", tempo 140: the ending "-2[time]" is cut, "120" is found
    // as the last number word, giving "Bass 140".
    std::string stem(kit::trim(source));
    // A take's own "-n[kind]" ending goes: the new take gets its own.
    if (!stem.empty() && stem.back() == ']') {
        const size_t open = stem.rfind('[');
        // The dash is searched only before the last "[", and the text between them must be all
        // digits, so "Lo-fi[x]" keeps its ending.
        const size_t dash = open == std::string::npos ? std::string::npos : stem.rfind('-', open);
        if (dash != std::string::npos && allDigits(std::string_view(stem).substr(dash + 1, open - dash - 1)))
            stem.resize(dash);
    }
    // The last word that is a number is the tempo the sample was made at.
    size_t end = stem.size();
    // Walks the words from the right; end is one past the word being tested.
    while (end > 0) {
        const size_t space = stem.rfind(' ', end - 1);
        const size_t begin = space == std::string::npos ? 0 : space + 1;
        if (allDigits(std::string_view(stem).substr(begin, end - begin)))
            return stem.substr(0, begin) + std::to_string(tempo) + stem.substr(end);
        // The first word was not a number either, so no tempo word exists.
        if (space == std::string::npos) break;
        end = space;
    }
    // "Bass" gives "Bass 140"; an empty or all-blank source gives just "140".
    return stem.empty() ? std::to_string(tempo) : stem + " " + std::to_string(tempo);
}

std::string Mp3WavName(std::string_view pfad) {
    // Names of four characters or fewer cannot carry an extension and are never decoded.
    if (pfad.size() <= 4) return std::string(pfad);
    const std::string stem(pfad.substr(0, pfad.size() - 4));
    // A missing ".mp3" file keeps its own name, so SampleImportieren skips the decoder and leaves
    // it to the row lookup.
    if (endsWithNoCase(pfad, ".mp3")) return sys::fileExists(pfad) ? stem + ".wav" : std::string(pfad);
    // A file of another name whose bytes look like an MP3 gets "!.wav", for example "loop.wav"
    // becomes "loop!.wav", so the decoded output never lands on the source file itself.
    return IstMp3Datei(pfad) ? stem + "!.wav" : std::string(pfad);
}

bool IstMp3Datei(std::string_view pfad) {
    const auto size = sys::fileSizeOf(pfad);
    if (!size || *size < kMinMp3Bytes) return false;
    const sys::FileHandle h = sys::fileOpen(pfad, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    // A file that exists but cannot be opened is treated as no MP3.
    if (h == 0) return false;
    std::array<uint8_t, 80> head{};
    const int64_t got = sys::fileReadAt(h, 0, head.data(), head.size());
    sys::fileClose(h);
    // Only whole four-byte groups that were actually read are tested, at offsets 0, 4, 8 and so
    // on; a short read shortens the scan.
    for (int64_t at = 0; at + 4 <= got; at += 4)
        if (head[at] == 0xFF && head[at + 1] == 0xFB && head[at + 2] == 0x92 && head[at + 3] == 0x64) return true;
    return false;
}

std::string takeNumber(int32_t n) {
    std::string s = std::to_string(n);
    // Pads to three digits: 7 gives "007", 1234 stays "1234".
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

int32_t tempoSliderValue(int32_t b, int32_t basisTempo) { return core::stretchSliderValue(b, basisTempo); }

SampleTakes::SampleTakes(SongContext& ctx, TakePort& port, core::StretchTempos& stretch)
    : stretch(stretch), ctx_(ctx), port_(port) {}

// ---------------------------------------------------------------- import

SampleTakes::Decoded SampleTakes::decodeMp3(const std::string& mp3, const std::string& wavName) {
    const std::string folder = sys::folderOf(wavName);
    // The decoder writes into a fresh working file in the target's folder, never straight into
    // wavName.
    const std::optional<std::string> part = sys::createFileIn(folder, "~dec", ".wav");
    if (!part) {
        port_.log("import: cannot write a decoded MP3 into " + folder);
        return {Mp3Decoding::NotWritten, {}};
    }
    const Mp3Decoding end = port_.MP3Decode(mp3, *part);
    // A decoding reported Done that left an empty file is handed on as Broken, and the working
    // file is removed in every failed case.
    if (end != Mp3Decoding::Done || !fileWithBytes(*part)) {
        sys::deleteFile(*part);
        return {end == Mp3Decoding::Done ? Mp3Decoding::Broken : end, {}};
    }
    // The decoded file goes to wavName, or the first "-n" sibling that is free or already
    // holds the same sound (a second import of the same MP3 then reuses its row).
    const std::optional<std::string> placed = placeFile(*part, wavName);
    if (!placed) {
        port_.log("import: no free name for the decoded " + mp3);
        return {Mp3Decoding::NotWritten, {}};
    }
    return {Mp3Decoding::Done, *placed};
}

int16_t SampleTakes::refuse(const std::string& file, int reasonSlot) {
    port_.log("import: " + file + " is no usable sound: " + port_.text(reasonSlot));
    const core::Answer a = port_.messageBox("[" + file + "]\r\n" + port_.text(reasonSlot),
                                            core::slotNumber(core::TextSlot::ImportTitle),
                                            gui::MB_OKCANCEL | core::box::IconExclamation);
    // Only Cancel ends a batch; OK and any other answer let it go on.
    return a == core::Answer::Cancel ? int16_t{-1} : int16_t{0};
}

int16_t SampleTakes::SampleImportieren(const std::string& pfad, const std::string& name,
                                       const std::string& name2, int16_t herkunft, int16_t gruppe) {
    using core::TextSlot;
    std::string file = pfad;
    bool mp3Broken = false;
    const std::string wav = Mp3WavName(pfad);
    // A changed name means the MP3 rule applies and the file is decoded before anything else.
    if (wav != pfad) {
        const Decoded decoded = decodeMp3(pfad, wav);
        switch (decoded.end) {
            case Mp3Decoding::Done: file = decoded.wav; break;
            case Mp3Decoding::Cancelled: return -1;
            case Mp3Decoding::NotWritten: return refuse(pfad, core::slotNumber(TextSlot::ImportNotWritten));
            // No MP3 the decoder reads, or one it broke off: the sound reader below reads
            // what the file is (a WAV under an MP3's name plays as the WAV it is).
            case Mp3Decoding::NotMp3: break;
            // A broken stream still goes on to the sound reader; only when that reader refuses the
            // file is the fault reported as damage rather than the reader's own reason.
            case Mp3Decoding::Broken: mp3Broken = true; break;
        }
    }
    // A sound the library cannot play as it is goes in as a copy in its wave form; a file
    // that gives no sound is named with what is wrong with it. A path that names no file is
    // left to the row lookup, which finds a moved file by its names.
    bool cutShort = false, copied = false;
    if (isRegularFile(file)) {
        const Intake in = takeIntoLibrary(file, port_.InstallWurzel() + std::string(kImportFolder));
        if (in.fault != ImportFault::None)
            return refuse(pfad, mp3Broken ? core::slotNumber(TextSlot::ImportDamaged) : reasonSlot(in.fault));
        // The intake returns the source path when the file plays as it is, and another path when
        // it made a copy.
        copied = in.path != file;
        file = in.path;
        cutShort = in.cutShort;
    }
    bool tooShort = false, rangeFull = false;
    // The row lookup reports through tooShort and rangeFull why it gave no row.
    const int16_t row = song::SampleImportieren(ctx_, file, name, name2, herkunft, gruppe, &tooShort, &rangeFull);
    // A copy no row names is not kept (a row naming it would have been reused).
    if (row <= 0 && copied) sys::deleteFile(file);
    // The truncation note is shown only for a file that did get a row.
    if (row > 0 && cutShort) {
        port_.log("import: " + pfad + " holds less sound than its header says");
        port_.messageBox("[" + pfad + "]\r\n" + port_.text(core::slotNumber(TextSlot::ImportTruncated)),
                         core::slotNumber(TextSlot::ImportTitle), core::kExclamationOk);
    }
    if (row > 0) return row;
    if (rangeFull) {
        port_.log("import: the user range is full, " + pfad + " not imported");
        port_.messageBox("[" + pfad + "]\r\n" + port_.text(core::slotNumber(TextSlot::ImportNoRoom)),
                         core::slotNumber(TextSlot::ImportTitle), core::kExclamationOk);
        return 0;
    }
    // No row without either reason ends silently with 0; a file with too little sound is refused
    // like any other fault, so Cancel can still end the batch.
    if (!tooShort) return 0;
    return refuse(pfad, core::slotNumber(TextSlot::ImportNoSound));
}

void SampleTakes::WaveImport() {
    port_.hourglass(false);
    // The dialog starts in the last import's folder, at first in the user's home: never in
    // the program's own folders.
    const std::string start = ImportOrdner.empty() ? sys::homeFolder() : ImportOrdner;
    // An empty home folder leaves the dialog's current folder as it is.
    if (!start.empty()) port_.setCurrentFolder(start);
    const std::string result = port_.importDialog();
    port_.stopPlayback();
    port_.ZeigeWindow();
    // Remembered even when the dialog was cancelled, so the next import starts where the user last
    // looked.
    ImportOrdner = port_.currentFolder();
    port_.readKeysOnce();
    if (kit::trim(result).empty()) return;

    std::vector<std::pair<std::string, std::string>> files;  // folder, name
    // A multi-file result holds the folder, then the names each in quotes; a result with no quote
    // is one full path.
    const size_t quote = result.find('"');
    if (quote != std::string::npos) {
        std::string folder = result.substr(0, quote);
        // A doubled trailing backslash before the first quote is cut so that withTrailingBackslash
        // leaves exactly one.
        if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, "\\\\") == 0) folder.resize(folder.size() - 2);
        folder = sys::withTrailingBackslash(folder);
        // The appended quote closes the last name; the blank pieces between quoted names are
        // dropped by the trim test below.
        const std::vector<std::string> parts = kit::split(result.substr(quote + 1) + "\"", "\"");
        for (const std::string& part : parts)
            if (!kit::trim(part).empty()) files.emplace_back(folder, part);
    } else {
        files.emplace_back(sys::folderOf(result), sys::fileNameOf(result));
    }
    for (const auto& [folder, n] : files) {
        if (!plainFileName(n)) {
            port_.log("import: skipped the name \"" + n + "\" from the dialog");
            continue;
        }
        port_.hourglass(true);
        const int16_t r = SampleImportieren(folder + n, n, folder, 0, kOwnGroup);
        port_.hourglass(false);
        // A negative result comes from Cancel in a refusal box and skips the rest of the
        // selection; 0 goes on to the next file.
        if (r < 0) break;
    }
    // The list is rebuilt and the own group shown even when nothing was imported.
    port_.rebuildList(-1, true);
    port_.AktiviereGruppe(kOwnGroupPage, -1, core::group_word::Plain);
    port_.hourglass(false);
}

// ---------------------------------------------------------------- takes

std::string SampleTakes::freeName2(const std::string& name, const std::string& stem, const std::string& prefix,
                                   int16_t slot) const {
    const Bibliothek& b = ctx_.library;
    auto taken = [&](const std::string& name2) {
        auto rowMatches = [&](int32_t r) {
            return b.valid(r) && kit::equalText(b.Name[r], name) && kit::equalText(b.Name2[r], name2);
        };
        // Rows inside the slot's predefined range are checked first; the r > 0 test ends the scan
        // at once for a range starting at 0 or below.
        if (slot >= 0 && slot < static_cast<int16_t>(ctx_.SampleBereiche.size())) {
            const SampleRange& range = ctx_.SampleBereiche[static_cast<size_t>(slot)];
            for (int32_t r = range.Von; r <= range.Bis && r > 0; ++r)
                if (rowMatches(r)) return true;
        }
        // User rows count only when their group equals slot, and only up to the library's last
        // row.
        for (int32_t r = kUserFrom; r <= kUserTo && r <= b.max(); ++r)
            if (b.Gruppe[r] == slot && rowMatches(r)) return true;
        return false;
    };
    // Tries "stem-1[prefix]", "stem-2[prefix]" and so on, returning the first that no matching row
    // uses with the same name.
    for (int32_t n = 1;; ++n) {
        std::string name2 = stem + "-" + std::to_string(n) + "[" + prefix + "]";
        if (!taken(name2)) return name2;
    }
}

void SampleTakes::TimeEffektSave(std::string_view modus) {
    port_.hourglass(true);
    TakeKind kind = kTimeTake;
    for (const TakeKind& k : kTakeKinds)
        if (kit::equalText(modus, k.modus)) kind = k;
    const bool effekt = kind.modus == "effekt";
    // This local shadows the member stretch, which is why the tempos below are reached through
    // this->stretch.
    const bool stretch = kind.modus == "time";
    const bool toolTake = kind.modus == "hyper" || kind.modus == "scratch" || kind.modus == "voice" || kind.modus == "vocoder";
    const Bibliothek& b = ctx_.library;

    int32_t a = 0;
    if (effekt) {
        a = port_.EffektSampleNr();
        if (a < 1 || !b.valid(a) || kit::trim(port_.effectSampleName()).empty()) {
            port_.log("take: no sample on the effect page to keep");
            return port_.hourglass(false);
        }
    } else if (stretch) {
        // The engine is switched into stretch mode before ZeitQuelle is checked, so an invalid
        // source still leaves that mode set.
        port_.REffekt(core::engine_effect::StretchMode, 1);
        a = ZeitQuelle;
        if (a < 1 || !b.valid(a)) return port_.hourglass(false);
    }

    const std::string folder = port_.InstallWurzel() + std::string(kind.folder);
    if (!sys::folderExists(folder)) sys::createFolderTree(folder);
    const std::string mixName = sys::fileNameOf(ctx_.currentMixFile);  // MixName
    // Example: mix file "Party.mix" gives the base "Party" and the first take "Party001.wav"; tool
    // takes, and mix names of two characters or fewer, use the kind's prefix instead.
    const std::string base = mixName.size() > 2 && !toolTake ? kit::left(mixName, 5) : std::string(kind.prefix);

    // The take's number is reserved by creating its file exclusively; the renderer or the
    // copy writes into it, so an existing take is never overwritten.
    std::string file, takeName;
    for (int32_t n = 1; n <= kMaxTake && file.empty(); ++n) {
        const std::string candidate = folder + base + takeNumber(n) + ".wav";
        const sys::FileHandle h =
            sys::fileOpen(candidate, sys::kWrite, sys::kShareReadWrite, sys::Disposition::CreateNew);
        if (h == 0) {
            // Creation failed on a name that does not exist, so no later number can succeed
            // either.
            if (!sys::fileExists(candidate)) break;  // the folder cannot be written
            continue;
        }
        sys::fileClose(h);
        file = candidate;
        takeName = base + takeNumber(n);
    }
    if (file.empty()) {
        port_.log("take: no free take name in " + folder);
        return port_.hourglass(false);
    }

    std::string name, stem;
    int16_t slot = kOwnGroup;
    if (effekt || stretch) {
        name = b.Name[a];
        // A stretched take is labelled with the tempo it was stretched to.
        stem = stretch ? stretchedName2(b.Name2[a], this->stretch.ZielBPM) : b.Name2[a];
        slot = b.Gruppe[a];
    } else {
        name = takeName;
        // Non-source takes use the full file path as the stem of name2.
        stem = file;
        if (kind.modus == "record" && ctx_.ed().Special()) slot = 6;
    }
    const std::string name2 = freeName2(name, stem, std::string(kind.prefix), slot);

    // A recording only reserves its file and names here; the three fields hold them for whoever
    // records into it.
    if (kind.modus == "record") {
        AufnahmeZiel = file;
        AufnahmeName = name;
        AufnahmeName2 = name2;
        return port_.hourglass(false);
    }

    // The origin is the source's own origin when it has one, else the source row, so a take of a
    // take points back to the first sample.
    const int16_t origin = a > 0 ? (b.Herkunft[a] != 0 ? b.Herkunft[a] : static_cast<int16_t>(a)) : 0;
    if (port_.pageActive(core::pageBitNumber(core::PageBit::Effect))) {
        const bool tail = port_.elementValue(core::elementNumber(core::Element::EchoSwitch)) == 1 ||
                          port_.elementValue(core::elementNumber(core::Element::ReverbSwitch)) == 1;
        const RenderResult r = port_.RenderFile(port_.SpielerTemp(), file, true, tail ? 1 : 0);
        // A cancelled render wrote nothing on purpose: no second try then.
        if (tail && r != RenderResult::Cancelled && !fileWithBytes(file))
            port_.RenderFile(port_.SpielerTemp(), file, true, 0);
    } else if (effekt || stretch) {
        port_.REffekt(file, -123);
    } else if (kind.modus == "hyper") {
        sys::copyFile(port_.WerkdateiNeu(), file, false);
    } else {
        sys::copyFile(port_.WerkzeugErgebnis(), file, false);
    }
    if (!fileWithBytes(file)) {
        // Nothing was written: give the reserved name back.
        sys::deleteFile(file);
        port_.log("take: nothing was written to " + file);
    }

    int16_t r = 0;
    if (effekt || stretch) {
        r = SampleImportieren(file, name, name2, origin, b.Gruppe[a]);
        // In the Special edition the new row shares the origin row's Datei value.
        if (r > 0 && ctx_.ed().Special()) ctx_.library.Datei[r] = ctx_.library.Datei[origin];
    } else {
        r = SampleImportieren(file, name, name2, 0, kOwnGroup);
    }
    // The new row, or 0 or -1 when the import gave none, becomes the previewed sample.
    VorhoerSample = r;
    port_.highlightCurrent();
    port_.rebuildList(0, false);
    // During a batch the page to return to is only remembered; KonvertAbfrage switches to it when
    // the batch ends.
    if (KonvertAktiv) {
        KonvertSeite = kGroupPageBase + b.Gruppe[a];
    } else if (effekt) {
        port_.AktiviereGruppe(kGroupPageBase + b.Gruppe[a], -1, core::group_word::Save);
    } else if (toolTake) {
        port_.AktiviereGruppe(kOwnGroupPage, -1, core::group_word::Save);
    }
    port_.hourglass(false);
}

// ---------------------------------------------------------------- tempo

int16_t SampleTakes::Wav2Bpm(int16_t sample) {
    const Edition& ed = ctx_.ed();
    int64_t f = 0;
    if (ctx_.library.valid(sample)) {
        // A location with handle 0 is a loose file measured by path; otherwise the length is read
        // from the open archive at its offset.
        if (const auto loc = ArchiveForRow(ctx_, sample, ArchivePurpose::Measure)) {
            if (loc->handle == 0)
                f = ctx_.svc.waveLength(std::string(loc->path));
            else
                f = port_.BWaveDauer(loc->handle, loc->offset);
        }
    }
    const int32_t base = ed.BasisTempo;
    const int64_t u = ed.SchlagBytes;
    int32_t bpm = base;
    if (f >= 100) {
        while (f > 2 * u + 1) f = static_cast<int64_t>(kit::vbRound(f / 2.0));
        // Example with SchlagBytes 100000 and f 350000: f becomes 175000, which is neither below
        // 100000 nor within 600 of 200000, so bpm = floor(0.2 + 44100 / 175000 * 240) = 60.
        if (!(f < u || (2 * u - 600 < f && f < 2 * u + 600)))
            bpm = static_cast<int32_t>(std::floor(0.2 + 44100.0 / static_cast<double>(f) * 240));
    }
    // The stored source tempo is clamped to half and twice the base tempo, while the returned
    // value is the unclamped bpm.
    stretch.SourceBPM = std::clamp(bpm, static_cast<int32_t>(kit::vbRound(base / 2.0)), 2 * base);
    // The stored value follows the sliders' own rule, so it reads back as the same tempo.
    port_.setElementValue(core::elementNumber(core::Element::StretchSourceSlider),
                          tempoSliderValue(stretch.SourceBPM, base));
    // The texts and sliders are updated only when the time-stretch page is showing; the stored
    // element value above is set either way.
    if (port_.pageActive(core::pageBitNumber(core::PageBit::TimeStretch))) {
        port_.Textanzeige("TimeStretchOrginal", std::to_string(stretch.SourceBPM));
        port_.Textanzeige("TimeStretchZiel", std::to_string(stretch.ZielBPM));
        port_.setSlider(core::elementNumber(core::Element::StretchSourceSlider),
                        tempoSliderValue(stretch.SourceBPM, base));
        port_.setSlider(core::elementNumber(core::Element::StretchTargetSlider),
                        tempoSliderValue(stretch.ZielBPM, base));
    }
    return static_cast<int16_t>(bpm);
}

// ---------------------------------------------------------------- batch conversion

void SampleTakes::startConversion(std::vector<int16_t> samples) {
    KonvertListe = std::move(samples);
    KonvertIndex = 0;
    // KonvertSeite is not set here; TimeEffektSave sets it on each converted sample.
    KonvertAktiv = true;
}

void SampleTakes::KonvertAbfrage() {
    if (!KonvertAktiv) return;
    // Only entries of tiles drawn now take part; entries beyond them are treated as done.
    const int32_t end = std::min<int32_t>(static_cast<int32_t>(KonvertListe.size()), std::max(port_.tilesDrawn(), 0));
    int32_t i = std::max(KonvertIndex, 0);
    while (i < end && KonvertListe[static_cast<size_t>(i)] == 0) ++i;
    // Nothing left: the batch ends, the remembered group page and scene 1 are shown, and the done
    // message follows.
    if (i >= end) {
        KonvertAktiv = false;
        port_.AktiviereGruppe(KonvertSeite, -1, core::group_word::Save);
        port_.SzeneAktivieren("TimeStretchbild", 1);
        port_.hourglass(false);
        port_.messageBox(port_.text(core::slotNumber(core::TextSlot::ConvertDone)),
                         core::slotNumber(core::TextSlot::ConvertTitle), core::kExclamationOk);
        return;
    }
    const int16_t s = KonvertListe[static_cast<size_t>(i)];
    // The entry is zeroed and the index moved past it before converting, so a repeated call never
    // converts it twice.
    KonvertListe[static_cast<size_t>(i)] = 0;
    KonvertIndex = i + 1;
    ZeitQuelle = s;
    if (ctx_.library.valid(s))
        port_.Textanzeige("TimeStretchOrginal", ctx_.library.Name[s] + " " + ctx_.library.Name2[s]);
    port_.hourglass(true);
    // Konvert mode 3 is set only around StretchPlay and reset to 0 before the take is saved from
    // ZeitQuelle.
    port_.REffekt(core::engine_effect::KonvertMode, 3);
    port_.StretchPlay("neu");
    port_.REffekt(core::engine_effect::KonvertMode, 0);
    port_.Effektstop(core::effect_stop_word::Always);
    TimeEffektSave("time");
    port_.repaint();
    port_.hourglass(false);
}

void SampleTakes::KonvertFrage() {
    if (port_.messageBox(port_.text(core::slotNumber(core::TextSlot::ConvertStop)),
                         core::slotNumber(core::TextSlot::ConvertTitle),
                         core::kYesNoQuestion) == core::Answer::Yes) {
        port_.SzeneAktivieren("TimeStretchbild", 2);
        // Stopping only clears the flag, so the next KonvertAbfrage returns at once and the done
        // message is never shown.
        KonvertAktiv = false;
    }
}

}  // namespace yx::song::ui
