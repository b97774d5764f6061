#include "app/ui/text/language_texts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/kit/text_input.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::ui::text {
namespace {

constexpr std::string_view kProductMarker = "##PRODUCT##";
constexpr std::string_view kSplitMarker = "##";
constexpr std::string_view kCrLf = "\r\n";

// Language files come with a language a user put in place: read beneath their own folder, so a
// link there leads nowhere and the file counts as missing.
std::optional<std::string> readBytes(std::string_view windowsPath) {
    std::optional<std::vector<uint8_t>> bytes = sys::readFileBeneath(sys::folderOf(windowsPath), windowsPath);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The key as the second pass reads it: cut before the first "(" and trimmed.
std::string secondPassKey(std::string_view line) {
    const size_t comment = line.find('(');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    return std::string(kit::trim(line));
}

}  // namespace

// ---------------------------------------------------------------- TextTabelle

TextTabelle::TextTabelle() = default;

std::string TextTabelle::Text(std::string_view key) const {
    const std::string* t = keys_.item(key);
    return t ? *t : std::string();
}

bool TextTabelle::offer(std::string_view key, std::string text) {
    if (keys_.exists(key)) return false;
    return keys_.add(std::move(text), key).isOk();
}

std::string TextTabelle::Slot(int n) const {
    if (n < 0 || n > kLastSlot) return {};
    return slots_[static_cast<size_t>(n)];
}

bool TextTabelle::setSlot(int n, std::string text) {
    if (n < 0 || n > kLastSlot) return false;
    slots_[static_cast<size_t>(n)] = std::move(text);
    return true;
}

std::optional<double> TextTabelle::slotNumber(std::string_view key) const {
    const double* n = slotNumbers_.item(key);
    return n ? std::optional<double>(*n) : std::nullopt;
}

void TextTabelle::addSlotNumber(std::string_view key, double n) {
    (void)slotNumbers_.add(n, key);  // an existing key keeps its first number
}

// ---------------------------------------------------------------- entries

bool isKeyLine(std::string_view line) {
    return (line.size() >= 2 && line[1] == '_') || startsWith(line, "DLG_") || startsWith(line, "DISK_");
}

void collectEntries(std::string_view bytes, int pass, const std::function<void(LanguageEntry&)>& each) {
    kit::TextInput in{std::string(bytes)};
    std::optional<LanguageEntry> current;
    // The value is built in one buffer that keeps its capacity and copied out once per entry.
    std::string line, value;
    auto finish = [&] {
        if (!current) return;
        current->value.assign(value);
        each(*current);
    };
    while (!in.atEnd()) {
        if (!in.lineInput(line).isOk()) break;
        // The second pass trims its lines before it looks at them.
        const std::string_view seen = pass == 2 ? kit::trim(line) : std::string_view(line);
        if (isKeyLine(seen)) {
            finish();
            current = LanguageEntry{pass == 2 ? secondPassKey(seen) : line, {}};
            value.clear();
            continue;
        }
        if (!current) continue;  // text before the first key belongs to no entry
        const bool first = value.empty();
        if (!first) value += kCrLf;
        value += line;
        if (pass == 2) {
            // Trimmed at both ends after each line; only a fresh value can start with blanks.
            const size_t end = value.find_last_not_of(' ');
            value.erase(end == std::string::npos ? 0 : end + 1);
            if (first) value.erase(0, std::min(value.size(), value.find_first_not_of(' ')));
        }
    }
    // The entry whose value runs to the end of the file counts like every other.
    finish();
}

// ---------------------------------------------------------------- LanguageFileReader

void LanguageFileReader::readR2Inf(std::string_view bytes) {
    kit::TextInput in{std::string(bytes)};
    while (!in.atEnd()) {
        std::string key, number;
        if (!in.input(key).isOk()) break;
        if (!in.input(number).isOk()) break;
        table_.addSlotNumber(key, kit::val(number));
    }
}

void LanguageFileReader::storeSlot(double n, std::string text) {
    const double rounded = kit::vbRound(n);
    if (!std::isfinite(rounded) || rounded < 1 || rounded > kLastSlot) {
        if (sys::debugLogEnabled()) sys::debugLog("r2inf: slot number out of range skipped: " + kit::str(n));
        return;
    }
    table_.setSlot(static_cast<int>(rounded), std::move(text));
}

void LanguageFileReader::fillSlots(std::string_view key, std::string_view value) {
    if (startsWith(key, "H_") || startsWith(key, "DLG")) return;
    const std::optional<double> number = table_.slotNumber(key);
    if (!number) return;
    const double n = kit::vbRound(*number);
    if (value.find(kSplitMarker) == std::string_view::npos) {
        storeSlot(n, std::string(value));
        return;
    }
    if (value.find(kProductMarker) != std::string_view::npos) {
        // The marker stands at the start of the value.
        storeSlot(n, std::string(value.substr(std::min(value.size(), kProductMarker.size()))));
        return;
    }
    // Split at the markers; the text between the first and the second and between the third
    // and the fourth (the line break around a marker pair) is dropped. A tail is the whole
    // text after its marker.
    const size_t m1 = value.find(kSplitMarker);
    storeSlot(n, std::string(value.substr(0, m1)));
    const size_t m2 = value.find(kSplitMarker, m1 + 2);
    if (m2 == std::string_view::npos) return;
    const size_t m3 = value.find(kSplitMarker, m2 + 2);
    if (m3 == std::string_view::npos) {
        storeSlot(n + 1, std::string(value.substr(m2 + 2)));
        return;
    }
    storeSlot(n + 1, std::string(value.substr(m2 + 2, m3 - m2 - 2)));
    const size_t m4 = value.find(kSplitMarker, m3 + 2);
    if (m4 == std::string_view::npos) return;
    std::string tail(value.substr(m4 + 2));
    if (n == 74) {
        storeSlot(100, table_.Slot(75));
        storeSlot(75, std::move(tail));
    } else {
        storeSlot(n + 2, std::move(tail));
    }
}

void LanguageFileReader::firstPass(std::string_view bytes) {
    collectEntries(bytes, 1, [&](LanguageEntry& e) {
        fillSlots(e.key, e.value);
        if (table_.offered() < kFirstPassLimit) {
            table_.offer(e.key, std::move(e.value));
            table_.countOffer();
        }
    });
}

std::string LanguageFileReader::adjustDialogText(std::string_view key, std::string_view value, bool mp3Present) {
    std::string v(value);
    if (kit::equalText(key, "DLG_LI_FILEFILTER")) {
        constexpr std::string_view kWith = "(*.zul, *.wav, *.mp3)|*.zul;*.wav;*.mp3";
        v = kit::replace(v, "(*.zul, *.wav)|*.zul;*.wav", kWith, 1, -1, kit::Compare::Text);
        v = kit::replace(v, "(*.zul,*.wav)|*.zul;*.wav", kWith, 1, -1, kit::Compare::Text);
    } else if (mp3Present && kit::equalText(key, "DLG_SE_FILEFILTER")) {
        v = kit::replace(v, "(*.wav)|*.wav",
                         "(*.wav)|*.wav|MP3 HighQuality 256kbit/s|*.ma3|MP3 Normal-Quality 128kbit/s|*.mb3"
                         "|MP3 Half-Quality 64kbit/s|*.mc3|MP3 Low-Quality 32kbit/s|*.md3",
                         1, -1, kit::Compare::Text);
    }
    return v;
}

void LanguageFileReader::secondPass(std::string_view bytes, const SecondPassTargets& targets) {
    collectEntries(bytes, 2, [&](LanguageEntry& e) {
        if (startsWith(e.key, "H_") && targets.elements) {
            const std::optional<int> element = targets.elements->elementNamed(e.key);
            if (element && *element >= 0 && *element <= kLastHelpElement) targets.elements->setHelpText(*element, e.value);
        }
        if (startsWith(e.key, "DLG") && targets.dialogs)
            targets.dialogs->DLG_SetKey(e.key, adjustDialogText(e.key, e.value, targets.mp3Present));
        if (table_.offered() < kSecondPassLimit) {
            table_.offer(e.key, std::move(e.value));
            table_.countOffer();
        }
    });
}

bool LanguageFileReader::readR2InfFile(std::string_view windowsPath) {
    const std::optional<std::string> bytes = readBytes(windowsPath);
    if (!bytes) return false;
    readR2Inf(*bytes);
    return true;
}

bool LanguageFileReader::firstPassFile(std::string_view windowsPath) {
    const std::optional<std::string> bytes = readBytes(windowsPath);
    if (!bytes) return false;
    firstPass(*bytes);
    return true;
}

bool LanguageFileReader::secondPassFile(std::string_view windowsPath, const SecondPassTargets& targets) {
    const std::optional<std::string> bytes = readBytes(windowsPath);
    if (!bytes) return false;
    secondPass(*bytes, targets);
    return true;
}

}  // namespace yx::ui::text
