// Arbitrary bytes as "r2inf" and as the language file: the input's first half is read as
// "r2inf", the whole as the language file in both passes. Nothing may crash, and every
// lookup stays within the slot table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/ui/text/language_texts.h"

namespace {

struct AnyElement : yx::ui::text::ElementNames {
    std::optional<int> elementNamed(std::string_view name) const override {
        return static_cast<int>(name.size()) * 97 - 500;  // also numbers outside 0..1999
    }
    void setHelpText(int element, std::string_view) override {
        if (element < 0 || element > yx::ui::text::kLastHelpElement) std::abort();
    }
};

struct AnyDialogs : yx::ui::text::DialogTexts {
    void DLG_SetKey(std::string_view key, std::string_view) override {
        if (key.substr(0, 3) != "DLG") std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::ui::text;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TextTabelle table;
    LanguageFileReader reader(table);
    reader.readR2Inf(bytes.substr(0, size / 2));
    reader.readR2Inf(bytes);
    reader.firstPass(bytes);
    AnyElement elements;
    AnyDialogs dialogs;
    reader.secondPass(bytes, {&elements, &dialogs, (size & 1) != 0});
    if (table.offered() > kSecondPassLimit) std::abort();
    for (int n = -2; n <= kLastSlot + 2; ++n) (void)table.Slot(n);
    return 0;
}
