/*
 * Worker threads post notices under a mutex, and take() hands the waiting one over and leaves the
 * board empty.
 */
#include "platform/sound/stream/notice_board.h"

#include <utility>

namespace yx::snd {

void NoticeBoard::post(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // While one notice waits, later texts are dropped but still counted in posted_.
    if (pending_.empty()) pending_ = std::move(text);
    posted_.fetch_add(1, std::memory_order_acq_rel);
}

std::string NoticeBoard::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(pending_, {});
}

}  // namespace yx::snd
