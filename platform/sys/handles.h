// Process-wide handle tables: files, windows, device contexts, bitmaps, brushes, sound
// buffers and the like are small positive integers that index one of these tables, so
// they fit the 32-bit slots of file formats and dispatch calls. 0 is never a handle.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace yx::sys {

template <class T>
class HandleTable {
public:
    // Stores obj under the lowest free handle (1, 2, ...); 0 when obj is null or the
    // table is full.
    int32_t add(std::shared_ptr<T> obj) {
        if (!obj) return 0;
        std::lock_guard<std::mutex> g(m_);
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i]) {
                slots_[i] = std::move(obj);
                ++count_;
                return static_cast<int32_t>(i + 1);
            }
        }
        if (slots_.size() >= kMax) return 0;
        slots_.push_back(std::move(obj));
        ++count_;
        return static_cast<int32_t>(slots_.size());
    }
    // The object behind h, or null for 0, negative, unknown or removed handles.
    std::shared_ptr<T> get(int32_t h) const {
        std::lock_guard<std::mutex> g(m_);
        if (h <= 0 || static_cast<size_t>(h) > slots_.size()) return nullptr;
        return slots_[static_cast<size_t>(h) - 1];
    }
    // Removes h; the object lives on while someone still holds it. False if h was not set.
    bool remove(int32_t h) {
        std::lock_guard<std::mutex> g(m_);
        if (h <= 0 || static_cast<size_t>(h) > slots_.size() || !slots_[static_cast<size_t>(h) - 1])
            return false;
        slots_[static_cast<size_t>(h) - 1].reset();
        --count_;
        return true;
    }
    size_t size() const {
        std::lock_guard<std::mutex> g(m_);
        return count_;
    }
    // Calls fn(handle, obj) for every live entry (a snapshot; fn may use the table).
    template <class Fn>
    void forEach(Fn fn) const {
        std::vector<std::pair<int32_t, std::shared_ptr<T>>> snap;
        {
            std::lock_guard<std::mutex> g(m_);
            for (size_t i = 0; i < slots_.size(); ++i)
                if (slots_[i]) snap.emplace_back(static_cast<int32_t>(i + 1), slots_[i]);
        }
        for (auto& [h, o] : snap) fn(h, o);
    }

    static constexpr size_t kMax = 1u << 20;

private:
    mutable std::mutex m_;
    std::vector<std::shared_ptr<T>> slots_;
    size_t count_ = 0;
};

}  // namespace yx::sys
