// Keyed collection: items in insertion order with 1-based indexes and optional keys.
// Keys compare without regard to case (Windows-1252 letters included); adding a key that
// is present fails and changes nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kit/status.h"
#include "platform/kit/text.h"
#include "platform/kit/variant.h"

namespace yx::kit {

template <class T>
class KeyedCollection {
  public:
    long count() const { return static_cast<long>(items_.size()); }

    // Appends; with `before` (1-based, 1..count) inserts in front of that item instead.
    Status add(T value, std::optional<std::string_view> key = std::nullopt, long before = 0) {
        if (before != 0 && (before < 1 || before > count())) return Status::failed(kBadIndex);
        std::string folded;
        if (key) {
            folded = lcase(*key);
            if (byKey_.count(folded) != 0) return Status::failed(kDuplicateKey);
        }
        auto e = std::make_unique<Entry>(
            Entry{std::move(value), key ? std::optional<std::string>(*key) : std::nullopt});
        Entry* raw = e.get();
        if (before != 0)
            items_.insert(items_.begin() + (before - 1), std::move(e));
        else
            items_.push_back(std::move(e));
        if (key) byKey_.emplace(std::move(folded), raw);
        return Status::ok();
    }

    bool exists(std::string_view key) const { return byKey_.count(lcase(key)) != 0; }

    // Item by 1-based index or by key; null when absent (the caller's failed step).
    const T* item(long index) const { return valid(index) ? &items_[index - 1]->value : nullptr; }
    T* item(long index) { return valid(index) ? &items_[index - 1]->value : nullptr; }
    const T* item(std::string_view key) const {
        auto it = byKey_.find(lcase(key));
        return it == byKey_.end() ? nullptr : &it->second->value;
    }
    T* item(std::string_view key) {
        auto it = byKey_.find(lcase(key));
        return it == byKey_.end() ? nullptr : &it->second->value;
    }
    // Copies the item into `out`; fails (leaving `out`) when absent.
    Status get(std::string_view key, T& out) const {
        const T* p = item(key);
        if (!p) return Status::failed(kNotFound);
        out = *p;
        return Status::ok();
    }
    Status get(long index, T& out) const {
        const T* p = item(index);
        if (!p) return Status::failed(kBadIndex);
        out = *p;
        return Status::ok();
    }
    // The key given when the item was added ("" when none).
    std::string keyOf(long index) const {
        return valid(index) && items_[index - 1]->key ? *items_[index - 1]->key : std::string();
    }

    Status remove(long index) {
        if (!valid(index)) return Status::failed(kBadIndex);
        if (items_[index - 1]->key) byKey_.erase(lcase(*items_[index - 1]->key));
        items_.erase(items_.begin() + (index - 1));
        return Status::ok();
    }
    Status remove(std::string_view key) {
        auto it = byKey_.find(lcase(key));
        if (it == byKey_.end()) return Status::failed(kNotFound);
        const Entry* target = it->second;
        byKey_.erase(it);
        for (auto p = items_.begin(); p != items_.end(); ++p)
            if (p->get() == target) {
                items_.erase(p);
                break;
            }
        return Status::ok();
    }
    void clear() {
        items_.clear();
        byKey_.clear();
    }

  private:
    struct Entry {
        T value;
        std::optional<std::string> key;
    };
    bool valid(long index) const { return index >= 1 && index <= count(); }

    std::vector<std::unique_ptr<Entry>> items_;
    std::unordered_map<std::string, Entry*> byKey_;  // lower-case fold of the key
};

using Collection = KeyedCollection<Variant>;

}  // namespace yx::kit
