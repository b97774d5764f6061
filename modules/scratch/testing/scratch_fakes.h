// Test support for the scratch tool: libraries that record every call (and hand it on to
// other libraries when given some), and value elements that record their steps.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "modules/scratch/scratch_tool.h"
#include "platform/kit/number_text.h"

namespace yx::scratchtool::testing {

using CallLog = std::vector<std::string>;

// Records each call as "name a,b,c" (or "name path,a,b"). Without a library to hand on to, a call answers 1,
// except: scratchCreateBitmap a new handle from 100 on, the two update calls leave their
// arguments, scratchGetAbsoluteCursorX `cursorX`, AWaveDauer `waveBytes` (none = the
// call fails). With `missing` set every call fails.
class RecordingLibraries : public ScratchLibraries {
  public:
    // The log is held by reference and must outlive the object. With next null, every call is
    // answered from the fields below instead of being forwarded.
    explicit RecordingLibraries(CallLog& log, ScratchLibraries* next = nullptr) : log_(log), next_(next) {}

    // What scratchGetAbsoluteCursorX answers when no library is given.
    int32_t cursorX = 0;
    // The window divides these 352800 bytes by 176.4 into 2000 ms; nullopt makes AWaveDauer fail.
    std::optional<int32_t> waveBytes = 176400 * 2;  // 2000 ms
    // Checked after logging, so a failing call still shows in the log.
    bool missing = false;

    Result scratchRGB(int32_t a, int32_t b, int32_t c) override {
        return rec("scratchRGB", {a, b, c}, [&] { return next_->scratchRGB(a, b, c); });
    }
    Result scratchCreateBitmap(int32_t w, int32_t h) override {
        // The counter moves on at every call, also when the call is forwarded or fails; without a
        // next library, successive answers are 100, 101 and so on.
        return rec("scratchCreateBitmap", {w, h}, [&] { return next_->scratchCreateBitmap(w, h); }, nextHandle_++);
    }
    Result scratchDeleteBitmap() override { return rec("scratchDeleteBitmap", {}, [&] { return next_->scratchDeleteBitmap(); }); }
    Result scratchSelectBitmap(int32_t hdc) override {
        return rec("scratchSelectBitmap", {hdc}, [&] { return next_->scratchSelectBitmap(hdc); });
    }
    Result scratchLoadWave(const std::string& p) override {
        // The path goes into the name after a space, and rec then joins any numbers after it with
        // commas, as in "scratchLoadWave a.wav".
        return rec("scratchLoadWave " + p, {}, [&] { return next_->scratchLoadWave(p); });
    }
    Result scratchDrawWave() override { return rec("scratchDrawWave", {}, [&] { return next_->scratchDrawWave(); }); }
    Result scratchDeleteWave() override { return rec("scratchDeleteWave", {}, [&] { return next_->scratchDeleteWave(); }); }
    Result scratchDrawLine(int32_t x, int32_t y) override {
        return rec("scratchDrawLine", {x, y}, [&] { return next_->scratchDrawLine(x, y); });
    }
    Result scratchGetLineUpdate(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
        // The rectangle is not logged, and without a next library l, t, w and h are left as the
        // caller passed them.
        return rec("scratchGetLineUpdate", {}, [&] { return next_->scratchGetLineUpdate(l, t, w, h); });
    }
    Result scratchGetFlowUpdate(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
        return rec("scratchGetFlowUpdate", {}, [&] { return next_->scratchGetFlowUpdate(l, t, w, h); });
    }
    Result scratchStartFlow(const std::string& p) override {
        return rec("scratchStartFlow " + p, {}, [&] { return next_->scratchStartFlow(p); });
    }
    Result scratchDrawFlow(int32_t x, int32_t y, int32_t s, int32_t b) override {
        return rec("scratchDrawFlow", {x, y, s, b}, [&] { return next_->scratchDrawFlow(x, y, s, b); });
    }
    Result scratchStopFlow() override { return rec("scratchStopFlow", {}, [&] { return next_->scratchStopFlow(); }); }
    Result scratchStartPoint(const std::string& p) override {
        return rec("scratchStartPoint " + p, {}, [&] { return next_->scratchStartPoint(p); });
    }
    Result scratchDrawPoint(int32_t x, int32_t y, int32_t s) override {
        return rec("scratchDrawPoint", {x, y, s}, [&] { return next_->scratchDrawPoint(x, y, s); });
    }
    Result scratchStopPoint(const std::string& p) override {
        return rec("scratchStopPoint " + p, {}, [&] { return next_->scratchStopPoint(p); });
    }
    Result scratchStartRecord(const std::string& p) override {
        return rec("scratchStartRecord " + p, {}, [&] { return next_->scratchStartRecord(p); });
    }
    Result scratchStopRecord() override { return rec("scratchStopRecord", {}, [&] { return next_->scratchStopRecord(); }); }
    Result scratchStartAbsoluteCursor(int32_t l, int32_t t, int32_t r, int32_t b, int32_t s) override {
        return rec("scratchStartAbsoluteCursor", {l, t, r, b, s},
                   [&] { return next_->scratchStartAbsoluteCursor(l, t, r, b, s); });
    }
    // Answers cursorX rather than 1 when nothing is forwarded.
    Result scratchGetAbsoluteCursorX() override {
        return rec("scratchGetAbsoluteCursorX", {}, [&] { return next_->scratchGetAbsoluteCursorX(); }, cursorX);
    }
    Result scratchStopAbsoluteCursor() override {
        return rec("scratchStopAbsoluteCursor", {}, [&] { return next_->scratchStopAbsoluteCursor(); });
    }
    Result scratchSaveAudioStreamWithVolume(const std::string& wave, const std::string& out, const std::string& flow,
                                            int32_t start, int32_t speed, int32_t volume) override {
        return rec("scratchSaveAudioStreamWithVolume " + wave + "," + out + "," + flow, {start, speed, volume}, [&] {
            return next_->scratchSaveAudioStreamWithVolume(wave, out, flow, start, speed, volume);
        });
    }
    // The wave path goes into the name, and start, speed and attenuation follow as numbers.
    Result Sinit(const std::string& wave, int32_t start, int32_t speed, int32_t att) override {
        return rec("Sinit " + wave, {start, speed, att}, [&] { return next_->Sinit(wave, start, speed, att); });
    }
    Result Supdate(int32_t x) override { return rec("Supdate", {x}, [&] { return next_->Supdate(x); }); }
    Result Sclose() override { return rec("Sclose", {}, [&] { return next_->Sclose(); }); }
    Result AWaveDauer(const std::string& p) override {
        // AWaveDauer is not logged; missing wins over next, and next wins over waveBytes.
        if (missing) return std::nullopt;
        if (next_) return next_->AWaveDauer(p);
        return waveBytes;
    }

  private:
    // Logs first, then answers: nullopt when missing, the forwarded result when a next library is
    // set, and answer otherwise. scratchDrawFlow(150, 0, 1000, 352800) logs "scratchDrawFlow
    // 150,0,1000,352800", and Sinit("a.wav", 88200, 1000, 0) logs "Sinit a.wav,88200,1000,0".
    template <class F>
    Result rec(std::string name, std::vector<int32_t> args, F&& forward, Result answer = 1) {
        // "name a,b", or "name path,a,b" after a path.
        const bool hasPath = name.find(' ') != std::string::npos;
        // The first number follows a space unless the name already holds a path; every later one
        // follows a comma.
        for (std::size_t i = 0; i < args.size(); ++i) name += (i || hasPath ? "," : " ") + std::to_string(args[i]);
        log_.push_back(std::move(name));
        if (missing) return std::nullopt;
        return next_ ? forward() : answer;
    }

    CallLog& log_;
    // Not owned; rec calls the forwarding lambda only when it is set.
    ScratchLibraries* next_;
    // The next scratchCreateBitmap answer when nothing is forwarded.
    int32_t nextHandle_ = 100;
};

// Appends one line per call to the shared log: the call's name, the element name where there is
// one, and the numbers as kit::cstr writes them.
class RecordingValues : public ValueElements {
  public:
    explicit RecordingValues(CallLog& log) : log_(log) {}
    void SetzeScrollerWert(const std::string& e, Long w) override { log_.push_back("SetzeScrollerWert " + e + " " + kit::cstr(w)); }
    void SetScrollerProzent(const std::string& e, Long w) override {
        log_.push_back("SetScrollerProzent " + e + " " + kit::cstr(w));
    }
    void ZeigePegel(Long i, Long p) override { log_.push_back("ZeigePegel " + kit::cstr(i) + " " + kit::cstr(p)); }

  private:
    CallLog& log_;
};

// Scrollers and a level meter that show nothing.
class QuietValues : public ValueElements {
  public:
    // Every call is accepted and nothing is kept.
    void SetzeScrollerWert(const std::string&, Long) override {}
    void SetScrollerProzent(const std::string&, Long) override {}
    void ZeigePegel(Long, Long) override {}
};

// The name display's bindings, kept in order.
class KeptNameBindings : public NameDisplayBinder {
  public:
    // Every call appends, so repeated bindings of the same name each appear, in call order.
    void bindNameDisplay(const std::string& related) override { bound.push_back(related); }
    std::vector<std::string> bound;
};

}  // namespace yx::scratchtool::testing
