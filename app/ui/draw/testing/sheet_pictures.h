// Test pictures for the page engine: flat backgrounds and stacked look sheets (three bands
// of flat colour, passive on top, then active and second active, each with a marker pixel
// at its top-left), served through the picture loader port as memory device contexts.
#pragma once

#include <map>
#include <string>

#include "app/core/testing/recording_seam.h"
#include "app/ui/draw/draw_services.h"
#include "app/ui/pages/page_ports.h"
#include "platform/gui/draw/gdi.h"
#include "platform/kit/text.h"
#include "app/ui/draw/testing/recording_draw_services.h"

namespace yx::ui::draw::testing {

inline constexpr gdi::ColorRef kMarker = gdi::rgb(1, 2, 3);

inline gdi::SurfacePtr flatPicture(int32_t w, int32_t h, gdi::ColorRef c) {
    gdi::SurfacePtr s = gdi::makeSurface(w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->setColor(x, y, c);
    return s;
}

// Bands of bandHeight rows: passive, active, second active.
inline gdi::SurfacePtr stackedSheet(int32_t w, int32_t bandHeight, gdi::ColorRef passive,
                                    gdi::ColorRef active, gdi::ColorRef active2) {
    gdi::SurfacePtr s = gdi::makeSurface(w, 3 * bandHeight, 24);
    const gdi::ColorRef bands[] = {passive, active, active2};
    for (int b = 0; b < 3; ++b) {
        for (int32_t y = 0; y < bandHeight; ++y)
            for (int32_t x = 0; x < w; ++x) s->setColor(x, b * bandHeight + y, bands[b]);
        s->setColor(0, b * bandHeight, kMarker);
    }
    return s;
}

// Pictures by path (without regard to case); a path not given fails to load (hdc 0).
class SheetPictures : public pages::PictureLoaderPort {
  public:
    explicit SheetPictures(core::CallLog* log = nullptr) : log_(log) {}
    ~SheetPictures() override {
        for (auto& [hdc, path] : open_) gdi::deleteDC(hdc);
    }
    void add(const std::string& path, gdi::SurfacePtr s) { sheets_[kit::lcase(path)] = std::move(s); }

    pages::LoadedPicture ALoad(const std::string& path) override {
        if (log_) log_->enter("ALoad(" + path + ")");
        ++loads;
        auto it = sheets_.find(kit::lcase(path));
        if (it == sheets_.end()) return {};
        const gdi::HDC dc = gdi::createSurfaceDC(it->second);
        open_[dc] = path;
        return {dc, it->second->width, it->second->height, reinterpret_cast<intptr_t>(it->second->bits), 0};
    }
    void AClose(int32_t hdc) override {
        if (log_) log_->enter("AClose");
        if (open_.erase(hdc)) gdi::deleteDC(hdc);
    }
    size_t openCount() const { return open_.size(); }
    int loads = 0;

  private:
    core::CallLog* log_;
    std::map<std::string, gdi::SurfacePtr> sheets_;
    std::map<int32_t, std::string> open_;
};

// Drawing services on a test clock, with text slots a test fills.
class TestDrawServices : public RecordingDrawServices {
  public:
    int64_t now() override { return clock; }
    std::string textSlot(int slot) override { return slots.count(slot) ? slots[slot] : std::string(); }
    std::string GetEinstellung(const std::string& key) override {
        RecordingDrawServices::GetEinstellung(key);
        return settings.count(key) ? settings[key] : std::string();
    }
    int32_t ATempPic(int32_t w, int32_t h, int32_t slot) override {
        RecordingDrawServices::ATempPic(w, h, slot);
        return w > 0 ? 900 + slot : 0;
    }
    int64_t clock = 10000;
    std::map<int, std::string> slots;
    std::map<std::string, std::string> settings;
};

}  // namespace yx::ui::draw::testing
