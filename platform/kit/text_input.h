// Reading a text file's bytes the way "Line Input #" and "Input #" do. One cursor serves
// both, so a reader can mix whole lines and delimited fields.
//
// A field: leading blanks (space, tab) are skipped; an unquoted field ends at a comma or a
// line end and loses its trailing blanks; a field that starts with a double quote runs to
// the closing quote (commas and line breaks inside are kept) and whatever follows up to the
// next comma or line end is ignored. Inside a quoted field two quotes in a row stand for one
// quote of the text (the writer's escape); a file without the escape never holds them, since
// a closing quote is always followed by a comma or a line end. A comma at the very end still yields one empty field.
// Reading past the end fails with kPastEnd and leaves the target unchanged. Line ends are
// CR LF, LF or a lone CR.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/kit/numbers.h"
#include "platform/kit/status.h"
#include "platform/kit/variant.h"

namespace yx::kit {

class TextInput {
  public:
    TextInput() = default;
    explicit TextInput(std::string bytes) : bytes_(std::move(bytes)) {}

    // EOF(): every byte has been consumed. Like the language's EOF it does not count the one
    // empty field that a comma at the very end still yields to a read.
    bool atEnd() const { return pos_ >= bytes_.size(); }
    std::size_t position() const { return pos_; }
    // Only blanks and line ends are left (a trailing empty line is no further record).
    bool onlyBlanksLeft() const;
    std::size_t size() const { return bytes_.size(); }

    // Line Input: the bytes up to the next line end, without it.
    Status lineInput(std::string& out);

    // Input #: the next field's text, and whether it was quoted.
    struct Field {
        std::string text;
        bool quoted = false;
    };
    Status readField(Field& out);
    Status input(std::string& out);
    // Numbers are read with Val from the field's first word; Integer/Long round halves to
    // even and fail on overflow (the field is consumed all the same).
    Status input(Long& out);
    Status input(Integer& out);
    Status input(Double& out);
    // A quoted field gives a String, #TRUE#/#FALSE# a Boolean, an empty unquoted field Empty,
    // a whole number in Long range a Long, another number a Double, anything else a String.
    Status input(Variant& out);

  private:
    void skipBlanks();
    void skipLineEnd();
    void endField();  // consumes the comma or line end after a field

    std::string bytes_;
    std::size_t pos_ = 0;
    bool fieldPending_ = false;  // the last field ended at a comma: one more field follows
};

}  // namespace yx::kit
