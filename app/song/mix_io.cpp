// Byte sources and sinks, the mix string form, and the small file services.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/song/mix_file.h"
#include "platform/sys/paths.h"

namespace yx::song {

size_t SpeicherQuelle::lesenAb(uint64_t offset, void* buf, size_t n) {
    if (offset >= data_.size()) return 0;
    size_t k = std::min<uint64_t>(n, data_.size() - offset);
    std::memcpy(buf, data_.data() + offset, k);
    return k;
}

DateiQuelle::DateiQuelle(std::string_view path) {
    if (!istRegulaereDatei(path)) return;
    h_ = sys::fileOpen(path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (h_ != 0) groesse_ = sys::fileSize(h_).value_or(0);
}

DateiQuelle::~DateiQuelle() {
    if (h_ != 0) sys::fileClose(h_);
}

size_t DateiQuelle::lesenAb(uint64_t offset, void* buf, size_t n) {
    constexpr size_t kFenster = 65536;
    if (h_ == 0 || offset >= groesse_) return 0;
    n = std::min<uint64_t>(n, groesse_ - offset);
    if (n >= kFenster) {
        int64_t k = sys::fileReadAt(h_, offset, buf, n);
        return k < 0 ? 0 : static_cast<size_t>(k);
    }
    if (offset < fensterAb_ || offset + n > fensterAb_ + fenster_.size()) {
        fenster_.resize(std::min<uint64_t>(kFenster, groesse_ - offset));
        int64_t k = sys::fileReadAt(h_, offset, fenster_.data(), fenster_.size());
        fenster_.resize(k < 0 ? 0 : static_cast<size_t>(k));
        fensterAb_ = offset;
    }
    size_t verfuegbar = offset + n <= fensterAb_ + fenster_.size() ? n : fensterAb_ + fenster_.size() - offset;
    std::memcpy(buf, fenster_.data() + (offset - fensterAb_), verfuegbar);
    return verfuegbar;
}

bool SpeicherSenke::schreiben(const void* p, size_t n) {
    auto b = static_cast<const uint8_t*>(p);
    dataBytes.insert(dataBytes.end(), b, b + n);
    return true;
}

bool DateiSenke::schreiben(const void* p, size_t n) {
    return sys::fileWrite(h_, p, n) == static_cast<int64_t>(n);
}

// --- sequential reader -----------------------------------------------------------------

bool MixLeser::bytes(void* p, size_t n) {
    if (kaputt_) {
        std::memset(p, 0, n);
        return false;
    }
    size_t k = n == 0 ? 0 : q_.lesenAb(pos_, p, n);
    if (k < n) {
        std::memset(static_cast<uint8_t*>(p) + k, 0, n - k);
        kaputt_ = true;
        return false;
    }
    pos_ += n;
    return true;
}

uint8_t MixLeser::u8() {
    uint8_t v;
    bytes(&v, 1);
    return v;
}
uint16_t MixLeser::u16() {
    uint8_t b[2];
    bytes(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}
int16_t MixLeser::i16() { return static_cast<int16_t>(u16()); }
uint32_t MixLeser::u32() {
    uint8_t b[4];
    bytes(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
int32_t MixLeser::i32() { return static_cast<int32_t>(u32()); }

std::string MixLeser::text(size_t n) {
    // Never allocate more than the source still holds.
    if (n > rest()) {
        kaputt_ = true;
        return {};
    }
    std::string s(n, '\0');
    bytes(s.data(), n);
    return s;
}

// --- mix strings -----------------------------------------------------------------------

namespace {
// Reads single bytes until (and including) a 0x01, at most 141, to find the end of a
// string whose length field was short.
void nachsynchronisieren(MixLeser& r, std::string& s) {
    for (int i = 0; i < 141 && r.rest() > 0; ++i) {
        char c = static_cast<char>(r.u8());
        s += c;
        if (c == '\x01') break;
    }
}

std::string mixFormLesen(MixLeser& r, uint16_t len) {
    std::string s = r.text(len);
    if (r.kaputt()) return {};
    if (s.empty() || s.back() != '\x01') nachsynchronisieren(r, s);
    if (!s.empty() && s.back() == '\x01') s.pop_back();
    if (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}
}  // namespace

std::string MixTextLesen(MixLeser& r) {
    uint16_t len = r.u16();
    if (r.kaputt() || len >= kMixTextGrenze) return {};
    return mixFormLesen(r, len);
}

bool MixTextSchreiben(std::vector<uint8_t>& out, std::string_view text) {
    size_t len = text.size() + 2;
    if (len >= kMixTextGrenze) return false;
    out.push_back(static_cast<uint8_t>(len & 0xFF));
    out.push_back(static_cast<uint8_t>(len >> 8));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0x00);
    out.push_back(0x01);
    return true;
}

std::string nex(MixLeser& r, bool mixForm) {
    uint16_t len = r.u16();
    if (r.kaputt()) return {};
    if (mixForm) return len < kMixTextGrenze ? mixFormLesen(r, len) : std::string();
    if (len >= 400) return {};
    std::string s = r.text(len);
    return r.kaputt() ? std::string() : s;
}

std::string ersteGenerationTitel(ByteQuelle& q) {
    MixLeser r(q);
    r.u16();
    for (int lauf = 0; lauf < 2; ++lauf)
        for (int i = 0; i < 351 && r.rest() >= 16; ++i) r.setPos(r.pos() + 16);
    uint16_t id2 = r.u16();
    uint16_t n = r.u16();
    if (r.kaputt() || n == 0) return {};
    return nex(r, id2 == 2568);
}

// --- file services ---------------------------------------------------------------------

bool istRegulaereDatei(std::string_view path) {
    auto native = sys::toNative(path);
    if (!native) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(*native, ec);
}

int32_t DateiLaenge(std::string_view path) {
    DateiQuelle q(path);
    if (!q.offen()) return -1;
    return static_cast<int32_t>(std::min<uint64_t>(q.byteSize(), INT32_MAX));
}

int32_t FreierPlatz(const SongContext& ctx, std::string_view path) {
    std::optional<uint64_t> freeSpace;
    if (ctx.dienste.freieBytes) {
        freeSpace = ctx.dienste.freieBytes(std::string(path));
    } else {
        std::string p(path);
        if (p.size() == 1) p += ":\\";
        auto abs = sys::absoluteWindowsPath(p);
        if (abs && !abs->empty()) freeSpace = sys::driveFreeBytes((*abs)[0]);
    }
    if (!freeSpace) return -1;
    uint64_t nutzbar = *freeSpace > 16777216u ? *freeSpace - 16777216u : 0;
    return static_cast<int32_t>(std::min<uint64_t>(nutzbar, INT32_MAX));
}

std::string OhneEndung(std::string_view path) {
    size_t p = path.rfind('.');
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p));
}

std::string Endung(std::string_view path) {
    size_t p = path.rfind('.');
    return p == std::string_view::npos ? std::string(path) : std::string(path.substr(p + 1));
}

}  // namespace yx::song
