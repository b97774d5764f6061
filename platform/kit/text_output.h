// Writing a text file's bytes the way "Print #" and "Write #" do. Lines end with CR LF.
//
// Write # fields are separated by commas: strings in double quotes, numbers unquoted in
// their CStr form, Booleans as #TRUE# / #FALSE#, Empty as nothing. A double quote inside a
// string is written twice ("a""b"), which the field reader turns back into one.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/kit/status.h"
#include "platform/kit/variant.h"

namespace yx::kit {

class TextOutput {
  public:
    // Print #: the text and a line end.
    void print(std::string_view line);
    // Print # with a trailing ";": the text without a line end.
    void printPart(std::string_view text) { bytes_.append(text); }

    // Write #: one field of the current record.
    Status write(const Variant& v);
    // Ends the current record with a line end.
    void endRecord();
    // A whole record; the first failing field's status (every field is still written).
    Status writeRecord(std::initializer_list<Variant> fields);

    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

  private:
    std::string bytes_;
    bool inRecord_ = false;
};

}  // namespace yx::kit
