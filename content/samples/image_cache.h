// A folder of made sounds, keyed by everything that makes them: the sources of the synthesis,
// the speech library and the codec (hashed at build time) and each entry's own inputs. A
// build whose inputs match another's (the sanitizer, thread and release builds of one
// checkout) reads the sounds instead of making them again.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/samples/catalogue.h"

namespace yx::demo {

class ImageCache {
  public:
    // An empty folder makes a cache that finds nothing and keeps nothing.
    explicit ImageCache(std::string folder);

    // The entry's .zul image when a whole, unchanged one is kept.
    std::optional<std::vector<uint8_t>> find(const Entry& e);
    // Keeps the image (written beside and renamed, so a reader never sees half of it).
    void store(const Entry& e, const std::vector<uint8_t>& image);
    // Removes every kept image this run did not ask for (a run that made every edition).
    void dropUnused();

    bool enabled() const { return !folder_.empty(); }
    size_t found() const { return found_; }

  private:
    std::string fileOf(const Entry& e) const;
    std::string folder_;
    std::set<std::string> used_;
    size_t found_ = 0;
};

}  // namespace yx::demo
