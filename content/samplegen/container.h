// A sample container: samples concatenated, each found by its offset and length (the form
// in which an archive hands samples to the engine).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yx::samplegen {

class ContainerBuilder {
public:
    struct Entry {
        std::string name;
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    // Optional bytes before the first sample (a header of the archive's own).
    explicit ContainerBuilder(size_t leadingBytes = 0);
    // Appends a sample; returns its entry.
    const Entry& add(std::string name, const std::vector<uint8_t>& bytes);
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<Entry> entries_;
};

}  // namespace yx::samplegen
