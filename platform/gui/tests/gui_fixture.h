// A headless window layer per test, with helpers to read composed pixels.
#pragma once

#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::gui::testing {

class HeadlessGui : public ::testing::Test {
protected:
    // Each test starts its own headless layer, so windows and frames never carry over from one
    // test to the next.
    void SetUp() override { ASSERT_TRUE(initialize(BackendKind::Headless)); }
    void TearDown() override {
        shutdown();
        // Run after shutdown so the next test starts with no quit requested.
        clearQuit();
    }
    static HWND topLevel(Rect r, WndProc proc = {}) {
        CreateParams p;
        p.rect = r;
        p.style = WS_VISIBLE | WS_CAPTION;
        p.proc = std::move(proc);
        return createWindow(p);
    }
    static HWND child(HWND parent, Rect r, WndProc proc = {}, uint32_t style = WS_VISIBLE | WS_CHILD) {
        CreateParams p;
        p.parent = parent;
        p.rect = r;
        p.style = style;
        p.proc = std::move(proc);
        return createWindow(p);
    }
    // Fills the backing image and shows it.
    static void paint(HWND w, gdi::ColorRef c) {
        setBackColor(w, c);
        updateWindow(w);
    }
    // Pumps once first so pending paints are presented before the read; with no presented frame,
    // or a point outside it, it returns 0xFFFFFFFF.
    static gdi::ColorRef frameAt(HWND top, int32_t x, int32_t y) {
        pumpOnce();
        auto f = headless::presentedFrame(top);
        if (!f || !f->contains(x, y)) return 0xFFFFFFFF;
        return f->getColor(x, y);
    }
    // Loops while a pass reports work (a result above zero), stopping after ten such passes, then
    // always runs one more pass.
    static void pumpAll() {
        for (int i = 0; i < 10 && pumpOnce() > 0;) ++i;
        pumpOnce();
    }
};

}  // namespace yx::gui::testing
