// Test support for the wave views, the vocoder and the robot voice: a scratch drawing fake
// that keeps its pictures and its current one as the library does, a scene module with
// elements set directly, and helpers for generated wave files.
#pragma once
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/scenes/scene_module.h"
#include "modules/voices/wave_view.h"
#include "platform/gui/headless.h"
#include "platform/kit/number_text.h"
#include "platform/sound/wave_file.h"

namespace yx::voices::testing {

using CallLog = std::vector<std::string>;

// The scratch library's picture rules: one current picture, chosen by create or select;
// delete frees the current one.
class FakeWaveDrawing : public WaveDrawing {
  public:
    explicit FakeWaveDrawing(CallLog& log) : log_(log) {}
    int32_t RGB(int32_t r, int32_t g, int32_t b) override {
        log_.push_back("RGB " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
        return 1;
    }
    int32_t CreateBitmap(int32_t w, int32_t h) override {
        const int32_t dc = next_++;
        alive.insert(dc);
        current = dc;
        log_.push_back("Create " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(dc));
        return dc;
    }
    int32_t DeleteBitmap() override {
        log_.push_back("Delete " + std::to_string(current));
        alive.erase(current);
        current = 0;
        return 1;
    }
    int32_t SelectBitmap(int32_t dc) override {
        if (!alive.count(dc)) return 0;
        current = dc;
        return 1;
    }
    int32_t LoadWave(const std::string& path) override {
        log_.push_back("LoadWave " + path + " into " + std::to_string(current));
        return 1;
    }
    int32_t DrawWave() override {
        log_.push_back("DrawWave " + std::to_string(current));
        return 1;
    }
    int32_t DeleteWave() override { return 1; }

    std::set<int32_t> alive;
    int32_t current = 0;

  private:
    CallLog& log_;
    int32_t next_ = 1001;
};

// Adds an element to the store's table and index; free values as key/value pairs.
inline skin::SkinElement& addElement(skin::SkinStore& store, const std::string& name, const std::string& subtyp,
                                     kit::Long left, kit::Long top, kit::Long width, kit::Long height,
                                     const std::vector<std::pair<std::string, std::string>>& values = {}) {
    skin::SkinElement e;
    e.name = name;
    e.subtyp = subtyp;
    e.state = "passive";
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    e.values.reset();
    for (const auto& [k, v] : values) {
        const kit::Long c = e.values.addColumn();
        e.values.cell(1, c) = k;
        e.values.cell(2, c) = v;
    }
    store.Buttons.push_back(std::move(e));
    (void)store.ButtonCollection.add(static_cast<kit::Long>(store.Buttons.size() - 1), name);
    return store.Buttons.back();
}

// A mono 16-bit wave of `seconds` at 44100 Hz: a sine of `hz` at `amplitude` (0..1).
inline bool writeTone(const std::string& windowsPath, double seconds, double hz, double amplitude) {
    const auto n = static_cast<std::size_t>(seconds * 44100);
    std::vector<int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100)));
    return snd::saveWave(windowsPath, s, 44100, 1);
}

}  // namespace yx::voices::testing
