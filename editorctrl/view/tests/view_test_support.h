// Shared pieces of the view's tests: a fresh root, engine, view and mouse selection, a
// 24-bit bottom-up pixel buffer, documents written and loaded in code, and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editorctrl/engine/tests/editor_test_support.h"
#include "editorctrl/view/editor_view.h"
#include "editorctrl/view/mouse_selection.h"

namespace yx::editor::testing {

// FNV-1a over the buffer's bytes: the golden images are hashes.
inline uint64_t hashOf(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

class ViewFixture : public sys::testing::TestRootFixture {
protected:
    void SetUp() override { engine.attachView(&view); }

    // A new zeroed buffer; the area is the whole of it.
    void resize(int32_t w, int32_t h) {
        buffer.width = w;
        buffer.height = h;
        buffer.stride = size_t((3 * w + 3) & ~3);
        pixels.assign(buffer.stride * size_t(h), 0);
        buffer.bits = pixels.data();
        area = {0, 0, w, h};
    }
    void draw() { view.render(buffer, area, zoom, 0, 120.0, fields); }
    void loadBytes(const std::string& bytes, const std::string& name = "doc.raw") {
        root_.writeNative("docs/" + name, bytes);
        ASSERT_TRUE(engine.load("c:\\docs\\" + name)) << name;
    }
    void loadMono(const std::vector<int16_t>& s) { loadBytes(bytesOf(s)); }
    void loadStereo(const std::vector<int16_t>& s) { loadBytes(wavOf(s, 2), "doc.wav"); }
    // Interleaved samples of one or two channels.
    void loadChannels(const std::vector<int16_t>& s, int channels) {
        if (channels == 1) {
            loadMono(s);
        } else {
            loadStereo(s);
        }
    }
    // A sized, drawn view of a mono document of `frames` frames of silence-free ramp.
    void showMono(int64_t frames, int32_t w, int32_t h) {
        resize(w, h);
        draw();
        loadMono(ramp(size_t(frames)));
        draw();
    }

    std::array<uint8_t, 3> at(int32_t x, int32_t y) const {
        const uint8_t* p = buffer.pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    static std::array<uint8_t, 3> bgr(int32_t c) {
        return {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
    }
    // Distinct colours, so that every kind of pixel can be told apart.
    void distinctColors() {
        ViewColors& c = view.colors();
        c.waveTop = 0xF00000;
        c.waveMiddle = 0x00F000;
        c.waveBottom = 0x0000F0;
        c.backDark = 0x101010;
        c.backLight = 0x202020;
        c.cursor = 0x808080;
    }
    bool isBackground(int32_t x, int32_t y) const {
        const auto p = at(x, y);
        return p == bgr(view.colors().backDark) || p == bgr(view.colors().backLight);
    }

    EditorEngine engine;
    EditorView view{engine};
    MouseSelection mouse{engine, view};
    std::vector<uint8_t> pixels;
    PixelBuffer buffer;
    Area area;
    ViewFields fields;
    float zoom = 0;
};

}  // namespace yx::editor::testing
