// Feeds arbitrary bytes to the line and field readers. Besides memory safety it checks
// that every call makes progress, and that field texts written back with the field writer
// read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kit/text_input.h"
#include "platform/kit/text_output.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    yx::kit::TextInput lines(bytes);
    std::string line;
    std::size_t lineCount = 0;
    while (lines.lineInput(line)) check(++lineCount <= size);

    yx::kit::TextInput fields(bytes);
    std::vector<yx::kit::Variant> values;
    yx::kit::Variant v;
    while (fields.input(v)) {
        values.push_back(v);
        check(values.size() <= size + 1);  // at most one field per byte, plus a trailing empty one
    }

    // A list file read entry by entry, as the sample list reads it: each field moves on.
    yx::kit::TextInput entries(bytes);
    while (!entries.atEnd() && !entries.onlyBlanksLeft()) {
        const std::size_t before = entries.position();
        yx::kit::TextInput::Field f;
        if (!entries.readField(f).isOk()) break;
        check(entries.position() > before);
    }

    // Every text, quotes included, goes through the writer and reads back unchanged.
    std::vector<std::string> texts;
    for (const yx::kit::Variant& value : values) texts.push_back(value.textOr(""));
    yx::kit::TextOutput out;
    for (const std::string& text : texts) check(out.write(yx::kit::Variant::string(text)).isOk());
    out.endRecord();
    yx::kit::TextInput again(out.take());
    for (const std::string& text : texts) {
        std::string back;
        check(again.input(back).isOk());
        check(back == text);
    }
    return 0;
}
