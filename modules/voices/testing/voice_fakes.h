// Test support for the wave views, the vocoder and the robot voice: a scratch drawing fake
// that keeps its pictures and its current one as the library does, a scene module with
// elements set directly, and helpers for generated wave files.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/scenes/scene_module.h"
#include "modules/voices/elements.h"
#include "modules/voices/robot_voice.h"
#include "modules/voices/vocoder_tool.h"
#include "modules/voices/wave_view.h"
#include "platform/gui/headless.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/sound/wave_file.h"

namespace yx::voices::testing {

using CallLog = std::vector<std::string>;

// The head position of the element's `startwert` in its track, rounded halves to even and
// held to 0..1000; a track of no length fails.
inline Status scrollerPromille(const skin::SkinElement& s, Long& out) {
    const double track = static_cast<double>(s.height) - s.pointerheight;
    if (track == 0) return Status::failed("division by zero");
    Long p = 0;
    if (Status st = kit::roundToLong(1000.0 - (s.startwert - s.pointerheight / 2.0) * 1000.0 / track, p); !st.isOk())
        return st;
    out = std::clamp<Long>(p, 0, 1000);
    return Status::ok();
}

// The tools' scrollers read by their own head positions, for tests that place the heads
// directly instead of through the value parts.
inline ScrollerPercent ownHeadPositions(module::ModuleContext& ctx) {
    return [&ctx](const std::string& name, Long& promille) {
        const skin::SkinElement* s = elementOf(ctx.store, name);
        if (!s) return Status::failed("no such element");
        return scrollerPromille(*s, promille);
    };
}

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

// A control called by dispatch id that records each call ("call 6 hello", "put 72 100")
// and answers reads from a table.
class FakeControl : public ControlCalls {
  public:
    explicit FakeControl(CallLog& log) : log_(log) {}
    Status call(int id, std::span<kit::Variant> args, kit::Variant* result) override {
        std::string line = "call " + std::to_string(id);
        for (const kit::Variant& a : args) {
            std::string t;
            (void)a.toText(t);
            line += " " + t;
        }
        log_.push_back(line);
        if (result) {
            if (id == 19 && !args.empty()) {
                Long i = 0;
                (void)args[0].toLong(i);
                *result = kit::Variant(i >= 1 && i <= static_cast<Long>(voices.size()) ? voices[static_cast<std::size_t>(i - 1)] : "");
            } else if (id == 18) {
                *result = kit::Variant(static_cast<Long>(voices.size()));
            } else if (auto it = answers.find(id); it != answers.end()) {
                *result = it->second;
            }
        }
        if (failing.count(id)) return Status::failed("fake failure");
        return Status::ok();
    }
    Status put(int id, const kit::Variant& value) override {
        std::string t;
        (void)value.toText(t);
        log_.push_back("put " + std::to_string(id) + " " + t);
        return Status::ok();
    }
    std::vector<std::string> voices{"alpha", "beta", "gamma"};
    std::map<int, kit::Variant> answers;
    std::set<int> failing;

  private:
    CallLog& log_;
};

// The text field's window.
class FakeTextField : public scenes::SpecialWindow, public TextFieldWindow {
  public:
    void init(scenes::SceneWindow&, scenes::HWND, const std::string&) override {}
    void Start() override {}
    void close() override {}
    scenes::HWND hwnd() const override { return 0; }
    std::string text() const override { return value; }
    void setText(const std::string& t) override { value = t; }
    std::string selectedText() const override { return selection; }
    void takeFocus() override { ++focused; }
    std::string value, selection;
    int focused = 0;
};

// The sample list's window: a list box of `rows` shown rows.
class FakeList : public scenes::SpecialWindow, public ListWindow {
  public:
    void init(scenes::SceneWindow&, scenes::HWND, const std::string&) override {}
    void Start() override {}
    void close() override {}
    scenes::HWND hwnd() const override { return 0; }
    void AddEntry(const std::string& t) override { entries.push_back(t); }
    Long listIndex() const override { return index; }
    void setListIndex(Long i) override { index = i; }
    Long topIndex() const override { return top; }
    void setTopIndex(Long i) override { top = std::clamp<Long>(i, 0, std::max<Long>(0, listCount() - rows)); }
    Long listCount() const override { return static_cast<Long>(entries.size()); }
    std::string entry(Long row) const override {
        return row >= 0 && row < listCount() ? entries[static_cast<std::size_t>(row)] : std::string();
    }
    Long shownRows() const override { return rows; }
    std::vector<std::string> entries;
    Long index = -1, top = 0, rows = 2;
};

// The Vocoder library's calls, recorded.
class FakeVocoder : public VocoderLibrary {
  public:
    explicit FakeVocoder(CallLog& log) : log_(log) {}
    void Initialise() override { log_.push_back("Initialise"); }
    void End() override { log_.push_back("End"); }
    void ReInitialise() override { log_.push_back("ReInitialise"); }
    void SetCarrierFile(const std::string& p) override { log_.push_back("SetCarrierFile " + p); }
    void SetModulatorFile(const std::string& p) override { log_.push_back("SetModulatorFile " + p); }
    void SetTimeFactor(int32_t f) override { log_.push_back("SetTimeFactor " + std::to_string(f)); }
    void SetHiBoost(float t) override { log_.push_back("SetHiBoost " + kit::cstrSingle(t)); }
    void SetSmearing(int32_t c) override { log_.push_back("SetSmearing " + std::to_string(c)); }
    void SetVolume(float v) override { log_.push_back("SetVolume " + kit::cstrSingle(v)); }
    void StartPlayback(int32_t l) override { log_.push_back("StartPlayback " + std::to_string(l)); }
    void StopPlayback() override { log_.push_back("StopPlayback"); }
    void WriteToFile(const std::string& p) override { log_.push_back("WriteToFile " + p); }

  private:
    CallLog& log_;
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

// Adds a display picture (the passive picture of a display element) to the store.
inline void addPicture(skin::SkinStore& store, const std::string& name) {
    skin::SkinBitmap b;
    b.name = name;
    store.Bitmaps.push_back(b);
    (void)store.BitmapCollection.add(static_cast<kit::Long>(store.Bitmaps.size() - 1), name);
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
