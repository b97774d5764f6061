// REffekt: command words compared case-insensitively in table order, the first match wins.
// The play-ring words are answered here; a word whose area has not installed its handler
// answers 1 and does nothing.
#include <cstring>

#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/voices/voices.h"

namespace yx::engine {

namespace {

// Lengths must match first; then each byte is lowered only for ASCII A to Z, so "PlayStart"
// matches "playstart", while other bytes must match exactly.
bool sameWord(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Indexes of the first words_ entries: effectWord's switch expects the ring words first, in
// exactly this order, and kRingWords counts them.
enum RingWord { kGetPlayStatus, kGetPlayFertig, kDrumMute, kPlayStart, kPlaySimmulation, kGetPlayTime,
                kSetPlayTime, kGetPlayBuffer, kGetPlayBufferBreite, kRingWords };

}  // namespace

bool Renderer::setWordHandler(std::string_view word, std::function<intptr_t(intptr_t)> handler) {
    // The scan starts past the ring words, so a ring word never takes a handler; a word not in the
    // table returns false and adds no entry.
    for (size_t i = kRingWords; i < words_.size(); ++i) {
        // With a repeated word only the first entry takes the handler, the same one effectWord
        // matches.
        if (sameWord(word, words_[i].first.c_str())) {
            words_[i].second = std::move(handler);
            return true;
        }
    }
    return false;
}

intptr_t Renderer::effectWord(const char* word, intptr_t value) {
    // A null word answers 1, as an unhandled word does.
    if (!word) return 1;
    const std::string_view w(word);
    for (size_t i = 0; i < words_.size(); ++i) {
        if (!sameWord(w, words_[i].first.c_str())) continue;
        switch (i) {
            case kGetPlayStatus: return playStatus();
            case kGetPlayFertig: return e_.mixComplete_.load(std::memory_order_acquire);
            case kDrumMute: drumMute_.store(int32_t(value), std::memory_order_release); return 1;
            case kPlayStart:
                playStatus_.store(0, std::memory_order_release);
                startRingPlayer();
                return 1;
            case kPlaySimmulation:
                playStatus_.store(0, std::memory_order_release);
                simulateRingStart();
                return 1;
            case kGetPlayTime: return e_.voices().ringMeasured();
            case kSetPlayTime: e_.voices().setHostPlayTime(int32_t(value)); return 1;
            case kGetPlayBuffer: return ringAddress();
            case kGetPlayBufferBreite: return ringBytes();
            // A table word whose handler is still empty answers 1 without acting.
            default: return words_[i].second ? words_[i].second(value) : 1;
        }
    }
    // A word found nowhere in the table goes to unknownWord_ when one is set.
    return unknownWord_ ? unknownWord_(w) : 1;
}

void Renderer::resetDuplexMeasurement() {
    duplexOffset_.store(0, std::memory_order_release);
    // The offset is stored atomically, and the three readings start again from zero.
    lastRecordReading_ = lastPlayReading_ = duplexReadings_ = 0;
}

}  // namespace yx::engine
