#include "platform/gui/draw/lz.h"

#include <algorithm>
#include <cstring>

namespace yx::gdi {

namespace {
constexpr uint8_t kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
}

bool isSzdd(const uint8_t* data, size_t n) { return n >= 8 && std::memcmp(data, kMagic, 8) == 0; }

SzddReader::SzddReader(Source src) : src_(std::move(src)) { std::memset(window_, ' ', sizeof window_); }

SzddReader::SzddReader(const uint8_t* data, size_t n) : in_(data), inLen_(n) {
    std::memset(window_, ' ', sizeof window_);
    eof_ = true;
}

int SzddReader::nextByte() {
    if (inPos_ == inLen_) {
        if (eof_) return -1;
        inLen_ = src_ ? src_(inBuf_, sizeof inBuf_) : 0;
        inPos_ = 0;
        if (inLen_ == 0) {
            eof_ = true;
            return -1;
        }
    }
    return in_[inPos_++];
}

bool SzddReader::open() {
    uint8_t h[kSzddHeaderSize];
    for (auto& b : h) {
        int c = nextByte();
        if (c < 0) return false;
        b = static_cast<uint8_t>(c);
    }
    if (!isSzdd(h, sizeof h) || h[8] != 'A') return false;
    length_ = static_cast<uint32_t>(h[10] | (h[11] << 8) | (h[12] << 16) | (static_cast<uint32_t>(h[13]) << 24));
    return true;
}

size_t SzddReader::readBytewise(void* outv, size_t n) {
    auto* out = static_cast<uint8_t*>(outv);
    size_t got = 0;
    while (got < n && produced_ < length_) {
        if (copyLeft_ > 0) {
            uint8_t b = window_[copyPos_ & 4095];
            ++copyPos_;
            --copyLeft_;
            window_[pos_] = b;
            pos_ = (pos_ + 1) & 4095;
            out[got++] = b;
            ++produced_;
            continue;
        }
        if (flagBits_ == 0) {
            int f = nextByte();
            if (f < 0) break;
            flags_ = f;
            flagBits_ = 8;
        }
        bool literal = flags_ & 1;
        flags_ >>= 1;
        --flagBits_;
        if (literal) {
            int c = nextByte();
            if (c < 0) break;
            window_[pos_] = static_cast<uint8_t>(c);
            pos_ = (pos_ + 1) & 4095;
            out[got++] = static_cast<uint8_t>(c);
            ++produced_;
        } else {
            int a = nextByte(), b = nextByte();
            if (a < 0 || b < 0) break;
            copyPos_ = static_cast<uint32_t>(a | ((b & 0xF0) << 4));
            copyLeft_ = static_cast<uint32_t>((b & 0x0F) + 3);
        }
    }
    return got;
}

// Moves the unread input to the buffer's front and reads behind it until `want` bytes are
// buffered or the source ends; true when they are.
bool SzddReader::topUp(size_t want) {
    if (inLen_ - inPos_ >= want) return true;
    if (eof_ || !src_) return false;  // a memory block is whole from the start
    std::memmove(inBuf_, inBuf_ + inPos_, inLen_ - inPos_);
    inLen_ -= inPos_;
    inPos_ = 0;
    while (inLen_ < want) {
        const size_t k = src_(inBuf_ + inLen_, sizeof inBuf_ - inLen_);
        if (k == 0) {
            eof_ = true;
            return false;
        }
        inLen_ += k;
    }
    return true;
}

// One flag byte and its eight items, all of the group's input (17 bytes at most) buffered
// and room for 144 bytes of output plus 16 of slack. Literal runs and back references move
// as words; a reference that reads what it writes itself (a run) goes a byte at a time.
size_t SzddReader::expandGroup(uint8_t* out) {
    const uint8_t* in = in_ + inPos_;
    unsigned flags = *in++;
    uint8_t* o = out;
    if (flags == 0xFF) {
        std::memcpy(o, in, 8);
        if (pos_ <= 4096 - 8) std::memcpy(window_ + pos_, in, 8);
        else
            for (int i = 0; i < 8; ++i) window_[(pos_ + uint32_t(i)) & 4095] = in[i];
        pos_ = (pos_ + 8) & 4095;
        inPos_ += 9;
        return 8;
    }
    for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
            window_[pos_] = *in;
            *o++ = *in++;
            pos_ = (pos_ + 1) & 4095;
            continue;
        }
        const uint32_t from = uint32_t(in[0] | ((in[1] & 0xF0) << 4));
        const uint32_t len = uint32_t((in[1] & 0x0F) + 3);
        in += 2;
        const uint32_t distance = (pos_ - from) & 4095;
        if ((distance == 0 || distance >= len) && from <= 4096 - 18 && pos_ <= 4096 - 18) {
            // No byte read is one this reference writes: the old bytes, copied whole.
            uint8_t run[18];
            std::memcpy(run, window_ + from, 18);
            std::memcpy(o, run, 18);
            std::memcpy(window_ + pos_, run, len);
            o += len;
            pos_ = (pos_ + len) & 4095;
        } else {
            for (uint32_t i = 0; i < len; ++i) {
                const uint8_t b = window_[(from + i) & 4095];
                window_[pos_] = b;
                *o++ = b;
                pos_ = (pos_ + 1) & 4095;
            }
        }
    }
    inPos_ = size_t(in - in_);
    return size_t(o - out);
}

// `total` bytes just written to the output before `end` enter the window as if one at a
// time from the write position on: only the last 4096 of them stay.
void SzddReader::keepTail(const uint8_t* end, size_t total) {
    const size_t count = std::min(total, sizeof window_);
    const size_t start = (pos_ + total - count) & 4095;
    const uint8_t* from = end - count;
    const size_t first = std::min(count, sizeof window_ - start);
    std::memcpy(window_ + start, from, first);
    std::memcpy(window_, from + first, count - first);
    pos_ = uint32_t((pos_ + total) & 4095);
}

size_t SzddReader::read(void* outv, size_t n) {
    auto* out = static_cast<uint8_t*>(outv);
    size_t got = 0;
    while (got < n && produced_ < length_) {
        if (copyLeft_ == 0 && flagBits_ == 0 && n - got >= 160 && length_ - produced_ >= 144 && topUp(17)) {
            // As many whole groups as the buffered input and the room surely hold.
            size_t groups = std::min({(inLen_ - inPos_) / 17, (n - got - 16) / 144, size_t(length_ - produced_) / 144});
            uint8_t* o = out + got;
            while (groups > 0) {
                // Runs of literal groups (what the writer makes) go to the output alone; the
                // window takes the run's last 4096 bytes from there once the run ends.
                const uint8_t* in = in_ + inPos_;
                const uint8_t* const runStart = o;
                size_t run = 0;
                for (; run < groups && in[0] == 0xFF; ++run, in += 9, o += 8) std::memcpy(o, in + 1, 8);
                if (run > 0) keepTail(o, size_t(o - runStart));
                inPos_ = size_t(in - in_);
                groups -= run;
                if (groups > 0) {
                    o += expandGroup(o);
                    --groups;
                }
            }
            const size_t k = size_t(o - (out + got));
            got += k;
            produced_ += uint32_t(k);
            continue;
        }
        const size_t k = readBytewise(out + got, 1);
        if (k == 0) break;
        got += k;
    }
    return got;
}

std::optional<std::vector<uint8_t>> szddExpand(const uint8_t* data, size_t n) {
    SzddReader r(data, n);
    if (!r.open()) return std::nullopt;
    // The stated length is only a claim: room for what the body can give at most (a group
    // of 17 bytes gives 144), grown as bytes really arrive.
    std::vector<uint8_t> out(std::min<size_t>(r.expandedLength(), (n / 17 + 1) * 144) + 256);
    size_t used = 0;
    for (;;) {
        if (used == out.size()) out.resize(out.size() * 2);
        const size_t k = r.read(out.data() + used, out.size() - used);
        if (k == 0) break;
        used += k;
    }
    out.resize(used);
    return out;
}

std::vector<uint8_t> szddCompressLiteral(const uint8_t* data, size_t n, char missingChar) {
    std::vector<uint8_t> out(kMagic, kMagic + 8);
    out.push_back('A');
    out.push_back(static_cast<uint8_t>(missingChar));
    uint32_t len = static_cast<uint32_t>(n);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(len >> (8 * i)));
    for (size_t i = 0; i < n; i += 8) {
        size_t k = std::min<size_t>(8, n - i);
        out.push_back(static_cast<uint8_t>((1u << k) - 1u));
        out.insert(out.end(), data + i, data + i + k);
    }
    return out;
}

}  // namespace yx::gdi
