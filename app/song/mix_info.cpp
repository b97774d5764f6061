// The info readers of the open dialog: title, composer and format name from a file's start.
#include "app/song/mix_file.h"

#include "app/core/mix_format_ids.h"

namespace yx::song {

namespace mix_format = core::mix_format;

namespace {
// Reads up to 500 bytes from offset 16 and shrinks the string to the count actually read, so a
// file of 16 bytes or fewer gives an empty window.
std::string mainWindow(ByteSource& q) {
    std::string s(500, '\0');
    s.resize(q.readFrom(16, s.data(), s.size()));
    return s;
}
}  // namespace

std::string mixFormatNameOfId(uint16_t id) {
    // Unknown identifiers give an empty name, and three identifiers share the name "Yaxo SE 1".
    switch (id) {
        case mix_format::VimsaYaxo2: return "Murla/Vimsa Yaxo2";
        case mix_format::RiloYaxo1: return "Rilo Yaxo1";
        case mix_format::VimsaYaxo1: return "Vimsa Yaxo1";
        case mix_format::KolboYaxo1: return "Kolbo Yaxo1";
        case mix_format::SpecialYaxo1First:
        case mix_format::SpecialYaxo1Second:
        case mix_format::SpecialYaxo1Third: return "Yaxo SE 1";
        case mix_format::RiloYaxo2: return "Rilo Yaxo2";
        case mix_format::KolboYaxo2: return "Kolbo Yaxo2";
        case mix_format::RiloYaxo3: return "Rilo Yaxo3";
        case mix_format::VimsaYaxo: return "Vimsa Yaxo";
        case mix_format::KolboYaxo: return "Kolbo Style/Pelmo Yaxo";
        case mix_format::SpecialYaxo2: return "Yaxo SE 2";
        case mix_format::RiloYaxo4: return "Rilo Yaxo4";
        default: return "";
    }
}

std::string MixTitelLesen(ByteSource& q) {
    std::string f = mainWindow(q);
    // The title runs to the first zero byte. With no zero in the window, including an empty
    // window, the result is "-".
    size_t null = f.find('\0');
    return null == std::string::npos ? "-" : f.substr(0, null);
}

std::string MixAutorLesen(ByteSource& q) {
    std::string f = mainWindow(q);
    // The composer lies behind the first zero byte followed by 0x01. Four bytes are skipped: the
    // pair itself and the next string's two-byte length. No pair gives "-", a window ending before
    // the text gives "", and otherwise the text runs to the next zero or to the window's end.
    size_t pairs = f.find(std::string("\0\x01", 2));
    if (pairs == std::string::npos) return "-";
    size_t start = pairs + 4;  // behind the pair and the next string's length
    if (start >= f.size()) return "";
    size_t endPos = f.find('\0', start);
    return f.substr(start, endPos == std::string::npos ? std::string::npos : endPos - start);
}

std::string MixFormatName(ByteSource& q) {
    uint8_t b[2] = {0, 0};
    if (q.readFrom(0, b, 2) != 2) return "";
    // The identifier is little-endian, so bytes 0x34 0x12 give 0x1234. A file shorter than two
    // bytes gives "".
    return mixFormatNameOfId(static_cast<uint16_t>(b[0] | b[1] << 8));
}

std::string MixTitelLesen(std::string_view path) {
    // A FileSource that did not open reads nothing, so a missing file gives "-" here and in
    // MixAutorLesen, and "" in MixFormatName.
    FileSource q(path);
    return MixTitelLesen(static_cast<ByteSource&>(q));
}

std::string MixAutorLesen(std::string_view path) {
    FileSource q(path);
    return MixAutorLesen(static_cast<ByteSource&>(q));
}

std::string MixFormatName(std::string_view path) {
    FileSource q(path);
    return MixFormatName(static_cast<ByteSource&>(q));
}

}  // namespace yx::song
