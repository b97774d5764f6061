/*
 * Builds mix-file bytes by hand. Bytes appends little-endian integers, raw bytes and the mix
 * string form to one vector, and each call returns the builder so that calls can chain.
 * buildOldMix and buildFirstGeneration use it to lay out whole files in the older layouts, and
 * OldOptions chooses the id, the first three pan codes and the groove number.
 */
#include "app/song/tests/mix_bytes.h"

#include <cstring>

namespace yx::song::testing {

Bytes& Bytes::u8(int v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
}
Bytes& Bytes::i16(int v) {
    // Writes the low byte first and keeps only 16 bits, so -1 is written as FF FF.
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    return *this;
}
Bytes& Bytes::i32(int64_t v) {
    // The cast keeps the low 32 bits, so ~0 is written as four FF bytes.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
}
Bytes& Bytes::raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
}
Bytes& Bytes::mixText(std::string_view s) {
    // The length prefix counts the text plus the trailing 0 and 1 bytes, so "Old" is written as 05
    // 00, then O l d, then 00 01.
    i16(static_cast<int>(s.size() + 2));
    raw(s);
    return u8(0).u8(1);
}

std::vector<uint8_t> buildOldMix(const OldOptions& o) {
    Bytes f;
    f.i32(o.id).i32(3).i16(140).i32(120).mixText("Old title").mixText("Old composer");
    for (int e = 0; e < 18; ++e) {
        // Entries 0 to 2 take the pan codes and entry 3 takes 77; the later entries take 0.
        int code = e < 3 ? o.panCode[e] : e == 3 ? 77 : 0;
        f.i16(code).i16(e == 16 ? 4321 : e == 17 ? 999 : 100 + e);
    }
    f.i16(0).mixText("creator").i16(0).i32(2000).i32(3399).mixText("Rilo Yaxo");
    for (int p = 1; p <= 10; ++p) f.mixText("pad" + std::to_string(p)).i16(p).mixText("name").i16(1).i16(2).i16(3).i16(4);
    for (int i = 0; i < 9; ++i) f.i16(i);
    // Remembers where the block's length goes; the four zero bytes are a placeholder that is
    // patched after the tracks are written.
    size_t block = f.b.size();
    f.i32(0);
    for (int t = 0; t <= 16; ++t) {
        f.u8(t + 1);
        if (t == 0) {
            f.i32(2).u8(0).i32(~0).i16(5).u8(3).i32(~128).i16(2500);
        } else if (t == 16) {
            f.i32(1).u8(2).i32(~64).i16(o.grooveNr);
            for (int z = 1; z <= 10; ++z) f.i16(z);
            f.mixText("Groove").mixText("Old");
        } else {
            f.i32(0);
        }
    }
    // The length is counted from the placeholder's start, so it includes the placeholder's own
    // four bytes.
    auto len = static_cast<uint32_t>(f.b.size() - block);
    for (int i = 0; i < 4; ++i) f.b[block + i] = static_cast<uint8_t>(len >> (8 * i));
    f.i32(0x018A7AA9);
    return f.b;
}

std::vector<uint8_t> buildFirstGeneration(uint16_t id, uint16_t id2, const std::string& title) {
    Bytes f;
    f.i16(id);
    for (int i = 0; i < 351 * 8; ++i) f.i16(i);
    for (int i = 0; i < 351 * 8; ++i) f.i16(0);
    f.i16(id2).i16(1);
    // An id2 of 2568 selects the mix string form; any other id2 writes a 16-bit length without the
    // extra 2, followed by the bare text.
    if (id2 == 2568)
        f.mixText(title);
    else
        f.i16(static_cast<int>(title.size())).raw(title);
    return f.b;
}

}  // namespace yx::song::testing
