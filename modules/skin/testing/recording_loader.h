// A recording picture loader for the store's tests and the scene tests: it decodes
// nothing, answers each path with the size the test gave it (files it does not know fail,
// leaving every output 0) and logs every call ("LoadRGBBitmap <file>", "CloseRGB <handle>").
// Handles count up from 100; pixels point into memory the fake owns.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modules/skin/seams.h"
#include "platform/kit/text.h"

namespace yx::skin::testing {

class RecordingPictureLoader : public PictureLoader {
  public:
    struct Size {
        Long width, height;
    };
    // Files the fake knows, by the full path the store asks for (compared without case).
    std::map<std::string, Size> pictures;
    std::vector<std::string> calls;

    void LoadRGBBitmap(const std::string& file, Long& w, Long& h, Long& stride, std::intptr_t& pixel,
                       std::intptr_t& handle) override {
        calls.push_back("LoadRGBBitmap " + file);
        answer(file, w, h, stride, pixel, handle);
    }
    void LoadRGBJPEG(const std::string& file, Long& w, Long& h, Long& stride, std::intptr_t& pixel,
                     std::intptr_t& handle) override {
        calls.push_back("LoadRGBJPEG " + file);
        answer(file, w, h, stride, pixel, handle);
    }
    void CloseRGB(std::intptr_t handle) override {
        calls.push_back("CloseRGB " + std::to_string(handle));
        open_.erase(handle);
    }
    // Handles loaded and not yet closed.
    std::size_t openPictures() const { return open_.size(); }
    std::size_t count(const std::string& prefix) const {
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.compare(0, prefix.size(), prefix) == 0;
        }));
    }

  private:
    void answer(const std::string& file, Long& w, Long& h, Long& stride, std::intptr_t& pixel, std::intptr_t& handle) {
        w = h = stride = 0;
        pixel = handle = 0;
        for (const auto& [path, size] : pictures) {
            if (!kit::equalText(path, file)) continue;
            w = size.width;
            h = size.height;
            stride = (3 * w + 3) & ~3;
            auto bytes = std::make_unique<std::vector<uint8_t>>(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h) + 1);
            pixel = reinterpret_cast<std::intptr_t>(bytes->data());
            handle = next_++;
            open_[handle] = std::move(bytes);
            return;
        }
    }
    std::intptr_t next_ = 100;
    std::map<std::intptr_t, std::unique_ptr<std::vector<uint8_t>>> open_;
};

}  // namespace yx::skin::testing
