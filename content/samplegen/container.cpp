/*
 * Lays samples end to end after a zero-filled lead, keeping each one's offset and length.
 */
#include "content/samplegen/container.h"

namespace yx::samplegen {

ContainerBuilder::ContainerBuilder(size_t leadingBytes) : bytes_(leadingBytes, 0) {}

const ContainerBuilder::Entry& ContainerBuilder::add(std::string name, const std::vector<uint8_t>& bytes) {
    // Offsets include the lead: with 16 leading bytes, a 100-byte first sample sits at 16 and the
    // next at 116.
    entries_.push_back({std::move(name), uint32_t(bytes_.size()), uint32_t(bytes.size())});
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return entries_.back();
}

}  // namespace yx::samplegen
