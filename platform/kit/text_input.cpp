/*
 * Implements TextInput over one byte string and one cursor: lineInput takes raw lines, readField
 * parses one delimited field, and each typed input overload calls readField and then converts the
 * text. endField and fieldPending_ record that a comma was just consumed, so a trailing comma
 * still yields one empty field before reads fail with kPastEnd.
 */
#include "platform/kit/text_input.h"

#include "platform/kit/number_text.h"
#include "platform/kit/text.h"

namespace yx::kit {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

bool TextInput::onlyBlanksLeft() const {
    for (std::size_t i = pos_; i < bytes_.size(); ++i)
        if (!isBlank(bytes_[i]) && !isLineEnd(bytes_[i])) return false;
    return true;
}

void TextInput::skipBlanks() {
    while (pos_ < bytes_.size() && isBlank(bytes_[pos_])) ++pos_;
}

// CR LF counts as one line end, and a lone CR or LF as one; LF CR is two, and the CR is left for
// the next read.
void TextInput::skipLineEnd() {
    if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
}

// A comma sets fieldPending_ so that a readField at the end of the bytes still returns an empty
// field; a line end, or the end itself, clears it.
void TextInput::endField() {
    fieldPending_ = false;
    if (pos_ >= bytes_.size()) return;
    if (bytes_[pos_] == ',') {
        ++pos_;
        fieldPending_ = true;
    } else {
        skipLineEnd();
    }
}

Status TextInput::lineInput(std::string& out) {
    // Only a cursor already at the end fails; an empty line gives an empty string and still
    // consumes its line end.
    if (pos_ >= bytes_.size()) return Status::failed(kPastEnd);
    std::size_t end = pos_;
    while (end < bytes_.size() && !isLineEnd(bytes_[end])) ++end;
    out.assign(bytes_, pos_, end - pos_);
    pos_ = end;
    skipLineEnd();
    fieldPending_ = false;
    return Status::ok();
}

Status TextInput::readField(Field& out) {
    skipBlanks();
    if (pos_ >= bytes_.size()) {
        // At the end, only a comma just before makes one more empty, unquoted field: for 1, the
        // second read gives an empty text and the third gives kPastEnd.
        if (!fieldPending_) return Status::failed(kPastEnd);
        out.text.clear();
        out.quoted = false;
        fieldPending_ = false;
        return Status::ok();
    }
    if (bytes_[pos_] == '"') {
        std::size_t start = pos_ + 1;
        std::size_t close = bytes_.find('"', start);
        out.text.clear();
        // A doubled quote is one quote of the text; the field goes on after it.
        while (close != std::string::npos && close + 1 < bytes_.size() && bytes_[close + 1] == '"') {
            // For the bytes "a""b",x the first pass appends a and one quote, then resumes after
            // the doubled quote, and the quote before the comma ends the text as a"b.
            out.text.append(bytes_, start, close + 1 - start);
            start = close + 2;
            close = bytes_.find('"', start);
        }
        if (close == std::string::npos) close = bytes_.size();  // unterminated: the rest
        out.text.append(bytes_, start, close - start);
        out.quoted = true;
        pos_ = close < bytes_.size() ? close + 1 : close;
        while (pos_ < bytes_.size() && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_])) ++pos_;
    } else {
        std::size_t end = pos_;
        while (end < bytes_.size() && bytes_[end] != ',' && !isLineEnd(bytes_[end])) ++end;
        std::size_t last = end;
        while (last > pos_ && isBlank(bytes_[last - 1])) --last;
        out.text.assign(bytes_, pos_, last - pos_);
        out.quoted = false;
        pos_ = end;
    }
    endField();
    return Status::ok();
}

Status TextInput::input(std::string& out) {
    Field f;
    if (Status s = readField(f); !s) return s;
    out = std::move(f.text);
    return Status::ok();
}

namespace {

// The number a numeric target reads: Val of the field up to its first blank.
double fieldNumber(const std::string& text) {
    // With no blank in the field, find_first_of returns npos and substr keeps the whole text; "12
    // 34" reads as 12.
    return val(std::string_view(text).substr(0, text.find_first_of(" \t")));
}

}  // namespace

Status TextInput::input(Double& out) {
    Field f;
    if (Status s = readField(f); !s) return s;
    out = fieldNumber(f.text);
    return Status::ok();
}

Status TextInput::input(Long& out) {
    Field f;
    if (Status s = readField(f); !s) return s;
    return roundToLong(fieldNumber(f.text), out);
}

Status TextInput::input(Integer& out) {
    Field f;
    if (Status s = readField(f); !s) return s;
    return roundToInteger(fieldNumber(f.text), out);
}

Status TextInput::input(Variant& out) {
    Field f;
    if (Status s = readField(f); !s) return s;
    // A quoted field is tested first, so a quoted 12 stays a String while an unquoted 12 becomes a
    // number.
    if (f.quoted) {
        out = Variant::string(std::move(f.text));
    } else if (f.text.empty()) {
        out = Variant();
    } else if (equalText(f.text, "#TRUE#") || equalText(f.text, "#FALSE#")) {
        out = Variant::boolean(equalText(f.text, "#TRUE#"));
    } else if (double d = 0; parseNumber(f.text, d).isOk()) {
        Long l = 0;
        // A whole number that roundToLong accepts becomes a Long (3 gives Long 3); a fraction such
        // as 2.5 stays a Double.
        if (d == vbFix(d) && roundToLong(d, l).isOk())
            out = Variant(l);
        else
            out = Variant(d);
    } else {
        out = Variant::string(std::move(f.text));
    }
    return Status::ok();
}

}  // namespace yx::kit
