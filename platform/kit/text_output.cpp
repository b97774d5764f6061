/*
 * Builds the output bytes in memory. print and printPart add raw text, while write, endRecord and
 * writeRecord build comma-separated records, and inRecord_ decides whether a field needs a leading
 * comma.
 */
#include "platform/kit/text_output.h"

namespace yx::kit {

void TextOutput::print(std::string_view line) {
    bytes_.append(line);
    bytes_.append("\r\n");
}

Status TextOutput::write(const Variant& v) {
    if (inRecord_) bytes_ += ',';
    // Set even for Empty, so write(1), write(Empty), write(2) gives 1,,2.
    inRecord_ = true;
    switch (v.kind()) {
        case Variant::Kind::Empty:
            return Status::ok();
        case Variant::Kind::String: {
            const std::string& s = v.stringRef();
            bytes_ += '"';
            for (char c : s) {
                // Each quote is doubled: a"b is written as "a""b".
                if (c == '"') bytes_ += '"';
                bytes_ += c;
            }
            bytes_ += '"';
            return Status::ok();
        }
        case Variant::Kind::Boolean: {
            Boolean b = kFalse;
            (void)v.toBoolean(b);
            bytes_ += b ? "#TRUE#" : "#FALSE#";
            return Status::ok();
        }
        case Variant::Kind::Array:
            return Status::failed(kTypeMismatch);
        default: {
            std::string text;
            (void)v.toText(text);
            bytes_ += text;
            return Status::ok();
        }
    }
}

void TextOutput::endRecord() {
    bytes_.append("\r\n");
    // Clearing this keeps the next record's first field from getting a leading comma.
    inRecord_ = false;
}

Status TextOutput::writeRecord(std::initializer_list<Variant> fields) {
    Steps steps;
    for (const Variant& f : fields) steps(write(f));
    endRecord();
    return steps.first();
}

}  // namespace yx::kit
