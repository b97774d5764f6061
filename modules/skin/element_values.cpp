// Element values by key (free keys first, then the fixed fields) and the persistence
// transfer of one element.
#include "modules/skin/procedure_trace.h"
#include "modules/skin/skin_store.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"

namespace yx::skin {
namespace {

enum class FieldKind { Long, Text };
// One fixed field reachable by key: exactly one of number and text is set, matching kind. When
// settable is false, SetWert ignores writes to that key while GetWert still reads it.
struct FixedKey {
    std::string_view key;
    FieldKind kind;
    bool settable;
    Long SkinElement::*number;
    std::string SkinElement::*text;
};

// These are searched only after an element's free keys. Of these keys, only min, max, pointerwidth
// and pointerheight are read-only.
const FixedKey kFixedKeys[] = {
    {"min", FieldKind::Long, false, &SkinElement::min, nullptr},
    {"max", FieldKind::Long, false, &SkinElement::max, nullptr},
    {"pointerposition", FieldKind::Long, true, &SkinElement::pointerposition, nullptr},
    {"pointerwidth", FieldKind::Long, false, &SkinElement::pointerwidth, nullptr},
    {"pointerheight", FieldKind::Long, false, &SkinElement::pointerheight, nullptr},
    {"startwert", FieldKind::Long, true, &SkinElement::startwert, nullptr},
    {"state", FieldKind::Text, true, nullptr, &SkinElement::state},
    {"subtyp", FieldKind::Text, true, nullptr, &SkinElement::subtyp},
    {"height", FieldKind::Long, true, &SkinElement::height, nullptr},
    {"left", FieldKind::Long, true, &SkinElement::left, nullptr},
    {"width", FieldKind::Long, true, &SkinElement::width, nullptr},
    {"top", FieldKind::Long, true, &SkinElement::top, nullptr},
    {"quicktip", FieldKind::Text, true, nullptr, &SkinElement::quicktip},
};

// A value as a Long: numbers and numeric texts, rounded halves to even.
bool toLongValue(const kit::Variant& v, Long& out) {
    double d = 0;
    if (v.isString()) {
        if (kit::parseNumber(v.stringRef(), d).isFailed()) return false;
    } else if (v.toDouble(d).isFailed()) {
        return false;
    }
    return kit::roundToLong(d, out).isOk();
}

// A subtyp in this list makes UebertragePersistenz treat the element as a button, whose persisted
// value is its state text.
const char* const kButtonKinds[] = {"on",           "off",           "onoff",         "onrollover",
                                    "offrollover",  "onrolloveroff", "onoffrollover", "onrolloveroffrollover"};

bool isButtonKind(std::string_view subtyp) {
    for (const char* k : kButtonKinds)
        if (kit::equalText(subtyp, k)) return true;
    return false;
}

}  // namespace

kit::Variant SkinStore::GetWert(const std::string& name, const std::string& key) const {
    const ProcedureTrace trace("GetWert");
    const Long* i = ButtonCollection.item(name);
    // Record 0 is never a real element, so valid indexes run from 1 to size-1. An unknown name or
    // an index out of range yields an empty Variant.
    if (!i || *i < 1 || *i >= static_cast<Long>(Buttons.size())) return {};
    const SkinElement& e = Buttons[static_cast<std::size_t>(*i)];
    // Free keys form a grid with names in row 1 and values in row 2, over columns 1 to lastColumn.
    // A free key hides a fixed field of the same name, and its value always comes back as a
    // string.
    for (Long k = 1; k <= e.values.lastColumn(); ++k)
        if (kit::equalText(e.values.cell(1, k), key)) return kit::Variant::string(e.values.cell(2, k));
    for (const FixedKey& f : kFixedKeys) {
        if (!kit::equalText(f.key, key)) continue;
        if (f.kind == FieldKind::Long) return kit::Variant::fromLong(e.*f.number);
        return kit::Variant::string(e.*f.text);
    }
    return {};
}

void SkinStore::SetWert(const std::string& name, const std::string& key, const kit::Variant& value) {
    const ProcedureTrace trace("SetWert");
    const Long* i = ButtonCollection.item(name);
    if (!i || *i < 1 || *i >= static_cast<Long>(Buttons.size())) return;
    SkinElement& e = Buttons[static_cast<std::size_t>(*i)];
    // A matching free key ends the search: if the value has no text form, nothing changes and the
    // fixed fields are not tried.
    for (Long k = 1; k <= e.values.lastColumn(); ++k) {
        if (!kit::equalText(e.values.cell(1, k), key)) continue;
        std::string text;
        if (value.toText(text).isOk()) e.values.cell(2, k) = std::move(text);
        return;
    }
    for (const FixedKey& f : kFixedKeys) {
        if (!kit::equalText(f.key, key)) continue;
        // A read-only fixed key ends the search without any change.
        if (!f.settable) return;
        if (f.kind == FieldKind::Long) {
            Long v = 0;
            if (toLongValue(value, v)) e.*f.number = v;
        } else {
            std::string text;
            if (value.toText(text).isOk()) e.*f.text = std::move(text);
        }
        return;
    }
}

void SkinStore::UebertragePersistenz(std::string_view kategorie, std::string_view persistString, Long index) {
    const ProcedureTrace trace("UebertragePersistenz");
    // The category arguments are the callers' and are not consulted: the element's own
    // category selects the string inside GetPersistenz and SetPersistenz.
    auto valid = [&] { return index >= 1 && index < static_cast<Long>(Buttons.size()); };
    if (!valid()) return;
    const std::string name = Buttons[static_cast<std::size_t>(index)].name;
    const std::string subtyp = Buttons[static_cast<std::size_t>(index)].subtyp;
    // Both "slider" and "turn" persist startwert as number text.
    const bool slider = kit::equalText(subtyp, "slider") || kit::equalText(subtyp, "turn");
    const bool button = isButtonKind(subtyp);
    const bool equaliser = kit::equalText(subtyp, "Yx_Equilizer");
    const bool sampleList = kit::equalText(subtyp, "Yx_Samplelist");
    std::string stored = GetPersistenz(name);
    // With nothing stored yet, the element's current value seeds the persistence and nothing is
    // applied. A sample list has nothing to seed and is left empty.
    if (stored.empty()) {
        if (slider)
            SetPersistenz(name, kit::cstr(Buttons[static_cast<std::size_t>(index)].startwert));
        else if (button)
            SetPersistenz(name, Buttons[static_cast<std::size_t>(index)].state);
        else if (equaliser)
            SetPersistenz(name, hooks().EQWerteZuString(index));
        return;
    }
    // Other kinds have no way to apply a stored value, so they skip the second read.
    if (!(slider || button || equaliser || sampleList)) return;
    // Each applying branch reads the value again, so the host sees a second report.
    stored = GetPersistenz(name);
    // The index is checked again after the event raised inside GetPersistenz, and only then is a
    // reference into Buttons taken.
    if (!valid()) return;
    SkinElement& e = Buttons[static_cast<std::size_t>(index)];
    if (slider) {
        Long v = 0;
        if (toLongValue(kit::Variant::string(stored), v)) e.startwert = v;
        // The clamp runs even when the parse fails, so an old out-of-range startwert is corrected
        // too. For example, a stored "150" with max 100 gives 100. If min exceeds max, min wins
        // because it is applied last.
        if (e.startwert > e.max) e.startwert = e.max;
        if (e.startwert < e.min) e.startwert = e.min;
    } else if (button) {
        e.state = stored;
    } else if (equaliser) {
        // The stored equaliser string goes to the host with "$%$" and the element name appended.
        hooks().SetzeEQWerte(stored + "$%$" + name);
    } else if (sampleList) {
        Long entry = 0;
        SpecialControl* control = hooks().specialControl(e.specialindex);
        // The entry is activated only when the element's special control exists and the stored
        // text parses as a whole number.
        if (control && toLongValue(kit::Variant::string(stored), entry)) control->SetListEntryActive(entry);
    }
}

}  // namespace yx::skin
