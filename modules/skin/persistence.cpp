// Persistence strings (entries name + "#°_#" + value + "%°_%") and the scene ini files.
#include <cerrno>

#include "modules/skin/procedure_trace.h"
#include "modules/skin/skin_store.h"
#include "modules/skin/text_fold.h"
#include "platform/kit/text.h"
#include "platform/kit/text_input.h"
#include "platform/kit/text_output.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::skin {
namespace {

// Whether `needle` stands in `hay` at `at`, letter case ignored.
bool equalFrom(std::string_view hay, std::size_t at, std::string_view needle) {
    if (hay.size() - at < needle.size()) return false;
    const std::array<char, 256>& fold = foldTable();
    auto folded = [&](char c) { return fold[static_cast<unsigned char>(c)]; };
    for (std::size_t i = 0; i < needle.size(); ++i)
        if (folded(hay[at + i]) != folded(needle[i])) return false;
    return true;
}

// The start of the entry of `name`: the name must begin the string or follow a closing
// separator, so "vol" never matches the tail of "mastervol". npos when there is none.
// Letter case is ignored without copying the string, which may hold hundreds of entries.
std::size_t findEntry(std::string_view kategorie, std::string_view name) {
    if (name.empty()) return equalFrom(kategorie, 0, kValueStart) ? 0 : std::string::npos;
    if (equalFrom(kategorie, 0, name) && equalFrom(kategorie, name.size(), kValueStart)) return 0;
    for (std::size_t at = kategorie.find(kValueEnd); at != std::string_view::npos;
         at = kategorie.find(kValueEnd, at + 1)) {
        std::size_t start = at + kValueEnd.size();
        if (equalFrom(kategorie, start, name) && equalFrom(kategorie, start + name.size(), kValueStart)) return start;
    }
    return std::string::npos;
}

// Texts that would not survive the entry format or the ini file's line and field reader.
bool unsafeForEntry(std::string_view s) {
    return s.find_first_of(",\"\r\n") != std::string_view::npos || s.find(kValueStart) != std::string_view::npos ||
           s.find(kValueEnd) != std::string_view::npos;
}

}  // namespace

std::string SkinStore::GetEintrag(std::string_view kategorie, std::string_view name) {
    const ProcedureTrace trace("GetEintrag");
    std::size_t at = findEntry(kategorie, name);
    if (at == std::string::npos) return {};
    std::size_t valueStart = at + name.size() + kValueStart.size();
    std::size_t end = kategorie.find(kValueEnd, at);
    if (end == std::string_view::npos || end < valueStart) return {};
    return std::string(kategorie.substr(valueStart, end - valueStart));
}

void SkinStore::SetEintrag(std::string& kategorie, const std::string& name, const std::string& wert) {
    const ProcedureTrace trace("SetEintrag");
    std::string current = GetPersistenz(name);
    if (kit::equalText(wert, current)) return;
    if (unsafeForEntry(name) || unsafeForEntry(wert)) {
        sys::debugLog("SetEintrag: value of " + name + " refused, the old entry stays");
        return;
    }
    std::size_t at = findEntry(kategorie, name);
    if (at != std::string::npos) {
        std::size_t end = kategorie.find(kValueEnd, at);
        std::size_t stop = end == std::string::npos ? kategorie.size() : end + kValueEnd.size();
        kategorie.erase(at, stop - at);
    }
    kategorie += name;
    kategorie += kValueStart;
    kategorie += wert;
    kategorie += kValueEnd;
}

std::string* SkinStore::categoryString(std::string_view kategorie) {
    struct Row {
        std::string_view name;
        std::string SkinStore::*field;
    };
    static const Row rows[] = {
        {"Global", &SkinStore::PersistenzGlobal},   {"Mix", &SkinStore::PersistenzMix},
        {"Preset", &SkinStore::PersistenzPreset},   {"presetSpecial", &SkinStore::PersistenzPresetSpecial},
        {"Gruppe1", &SkinStore::PersistenzGruppe1}, {"Gruppe2", &SkinStore::PersistenzGruppe2},
        {"Gruppe3", &SkinStore::PersistenzGruppe3}, {"Hyper", &SkinStore::PersistenzHyper},
    };
    for (const Row& r : rows)
        if (kit::equalText(kategorie, r.name)) return &(this->*r.field);
    return nullptr;
}

std::string SkinStore::categoryOf(const std::string& name) const {
    const Long* i = ButtonCollection.item(name);
    if (!i || *i < 1 || *i >= static_cast<Long>(Buttons.size())) return {};
    return Buttons[static_cast<std::size_t>(*i)].persistent;
}

std::string SkinStore::GetPersistenz(const std::string& name) {
    const ProcedureTrace trace("GetPersistenz");
    const std::string* s = categoryString(categoryOf(name));
    std::string wert = s ? GetEintrag(*s, name) : std::string();
    events_.raise("get", name, wert);
    return wert;
}

void SkinStore::SetPersistenz(const std::string& name, const std::string& wert) {
    const ProcedureTrace trace("SetPersistenz");
    std::string kategorie = categoryOf(name);
    std::string* s = categoryString(kategorie);
    if (!s) return;
    if (kit::equalText(kategorie, "Preset")) events_.raise(name, wert, "");
    SetEintrag(*s, name, wert);
}

void SkinStore::ReadIniFile(std::string_view pfad) {
    const ProcedureTrace trace("ReadIniFile");
    if (pfad.empty()) return;
    // Scene ini files come with the skin: read only from inside the module folder, never
    // through a link shipped there.
    auto bytes = sys::readFileBeneath(moduleFolderOf(pfad), pfad);
    if (!bytes) {
        noteLinked(pfad, errno);
        return;
    }
    kit::TextInput in(std::string(bytes->begin(), bytes->end()));
    std::string* targets[] = {&PersistenzGlobal,  &PersistenzMix,     &PersistenzPreset,        &PersistenzGruppe1,
                              &PersistenzGruppe2, &PersistenzGruppe3, &PersistenzPresetSpecial, &PersistenzEQ1,
                              &PersistenzEQ2,     &PersistenzHyper};
    for (std::string* t : targets)
        if (in.input(*t).isFailed()) break;
}

bool SkinStore::WriteIniFile(std::string_view pfad) {
    const ProcedureTrace trace("WriteIniFile");
    if (pfad.empty()) return true;
    kit::TextOutput out;
    for (const std::string* s : {&PersistenzGlobal, &PersistenzMix, &PersistenzPreset, &PersistenzGruppe1,
                                 &PersistenzGruppe2, &PersistenzGruppe3, &PersistenzPresetSpecial, &PersistenzEQ1,
                                 &PersistenzEQ2, &PersistenzHyper})
        out.print(*s);
    const std::string& bytes = out.bytes();
    // A link shipped in the skin at this name is replaced by the saved file, never written
    // through.
    bool ok = sys::atomicReplaceBeneath(moduleFolderOf(pfad), pfad, [&](sys::FileHandle h) {
        return sys::fileWrite(h, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
    });
    if (!ok) sys::debugLog("WriteIniFile: could not write " + std::string(pfad));
    return ok;
}

}  // namespace yx::skin
