// The cross-fade queue: one BlendAuftrag per object number and the ordered list of the
// objects whose fade runs (each at most once), stepped round-robin, one object per step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yx::ui::draw {

// Looks and fade directions.
enum : int16_t { kLookPassive = 0, kLookActive = 1, kLookActive2 = 2 };
enum : int16_t { kIntoActive = -1, kIntoPassive = 0 };

struct BlendAuftrag {
    bool queued = false;     // the start time 0 of the original; a clock may start at 0
    int64_t start = 0;       // ms
    int32_t dauer = 0;       // ms
    int16_t lastPercent = -1;
    int16_t look = 0;
    int16_t direction = kIntoActive;
};

// One step's outcome: onr 0 when nothing runs; prozent -1 when nothing new is to be drawn.
struct BlendStep {
    int32_t onr = 0;
    int32_t prozent = -1;
    int16_t look = 0;
};

class BlendQueue {
  public:
    explicit BlendQueue(int32_t objects);

    void BlendAktivVormerken(int32_t item, int64_t start, int32_t dauer, int16_t look);
    void BlendPassivVormerken(int32_t item, int64_t start, int32_t dauer, int16_t look);
    BlendStep NaechsterBlendSchritt(int64_t jetzt);
    BlendStep NaechsterBlendAuftrag();

    const std::vector<int32_t>& BlendWarteschlange() const { return list_; }
    const BlendAuftrag* request(int32_t onr) const;

  private:
    void enqueue(int32_t item, int64_t start, int32_t dauer, int16_t look, int16_t direction);
    size_t wrapIndex();

    std::vector<BlendAuftrag> requests_;
    std::vector<int32_t> list_;
    int32_t BlendIndex_ = 1;  // 1-based
};

}  // namespace yx::ui::draw
