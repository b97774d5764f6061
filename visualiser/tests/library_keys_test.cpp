// The built library played from the keyboard as the visualiser page plays it: loaded by path
// on a foreground headless window, the keys typed into that window polled by the library's
// render thread, Enter forwarded by the host as the full-screen command; a take recorded in
// the data root's "ANIMATOR\" folder replays its changes at their play times.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"
#include "platform/sys/library.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/include/animation_exports.h"
#include "visualiser/tests/loaded_library.h"
#include "visualiser/tests/process_threads.h"
#include "visualiser/tests/ring_fixture.h"

namespace {

namespace gui = yx::gui;
namespace headless = yx::gui::headless;
using yx::testing::eventually;

// What the host hands the library through its callbacks: a sine in the ring and a virtual
// play time the test moves.
std::atomic<const yx::vis::testing::FakeRing*> gSineRing{nullptr};
std::atomic<int32_t> gSongMs{-1};
std::atomic<int64_t> gRingReads{0};  // one a frame, at the frame's start
intptr_t sineRingPointer() {
    gRingReads.fetch_add(1);
    const auto* r = gSineRing.load();
    return r ? reinterpret_cast<intptr_t>(r->data()) : 0;
}
int32_t sineRingSize() { return gSineRing.load() ? gSineRing.load()->bytes() : 0; }
int32_t songTimeMs() { return gSongMs.load(); }

// The host's key forwarding: Enter pressed in its window is the full-screen command
// (polling takes Enter only while full screen is on).
std::atomic<decltype(&animationSetKey)> gHostSetKey{nullptr};

// A full-screen picture of 640 x 480 that is black outside rows 60..419 and shows a frame
// inside them.
bool frameInMiddleRows(const yx::gdi::Surface& s) {
    if (s.width != 640 || s.height != 480) return false;
    bool lit = false;
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            const bool black = (s.getRaw(x, y) & 0xFFFFFFu) == 0;
            if (y < 60 || y >= 420) {
                if (!black) return false;
            } else {
                lit = lit || !black;
            }
        }
    }
    return lit;
}

TEST(Animation2Library, KeysTypedIntoTheForegroundWindowSwitchMotionAndFullScreenAndTheirRecordReplaysThem) {
    yx::sys::testing::ScopedTestRoot root;
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    ASSERT_TRUE(yx::sys::createFolder("c:\\ANIMATOR"));
    yx::vis::testing::FakeRing ring;
    ring.fillSine(100.0, 12000.0);
    gSineRing.store(&ring);
    gSongMs.store(0);

    gui::CreateParams p;
    p.rect = {0, 0, 320, 240};
    p.style = gui::WS_VISIBLE | gui::WS_CAPTION;
    p.proc = [](gui::HWND h, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == gui::WM_KEYDOWN && wp == gui::VK_RETURN) {
            if (auto setKey = gHostSetKey.load()) setKey(13);
        }
        return gui::defaultProc(h, msg, wp, lp);
    };
    const gui::HWND target = gui::createWindow(p);
    {
        yx::vis::testing::LoadedLibrary lib;
        ASSERT_EQ(lib.load(ANIMATION2_PATH), "");
        lib.setCallbacks(sineRingPointer, sineRingSize, songTimeMs, nullptr);
        lib.animationSetWindow(target);
        lib.animationSetDimension(0, 0, 160, 120);
        ASSERT_EQ(lib.animationStartup(), 0);
        ASSERT_EQ(lib.animationStart(), 0);
        gHostSetKey.store(lib.animationSetKey);
        // However the test ends, the host lets go of the library before it is unloaded.
        struct HostRelease {
            yx::vis::testing::LoadedLibrary& lib;
            ~HostRelease() {
                gHostSetKey.store(nullptr);
                lib.animationKill();
            }
        } release{lib};
        gui::setFocus(target);

        // The user-interface thread serves the library's window facts and full-screen calls
        // while the test waits.
        const auto until = [](auto&& condition) {
            return eventually([&] {
                for (int i = 0; i < 20 && gui::pumpOnce() > 0; ++i) {
                }
                return condition();
            });
        };
        // Frames run one after another, each reading the ring first: once a frame has begun
        // after this call, every earlier frame has finished its key poll.
        const auto nextFrameBegins = [&] {
            const int64_t reads = gRingReads.load();
            return until([&] { return gRingReads.load() > reads; });
        };
        // A key held until the library reports what it did and a further frame has begun
        // (the frame that made the change has then written its record entry at the play
        // time of that moment), then let go; it returns once no frame can still see the key
        // held (a held key polled after the take's playback has switched automatic mode on
        // would switch it off again).
        const auto typeUntil = [&](int vk, auto&& reported) {
            headless::keyDown(vk);
            const bool seen = until(reported) && nextFrameBegins();
            headless::keyUp(vk);
            return nextFrameBegins() && seen;
        };

        ASSERT_EQ(lib.animationStartRecord("c:\\ANIMATOR\\song"), 0);
        gSongMs.store(1000);
        ASSERT_TRUE(typeUntil('2', [&] { return lib.animationIsMotionChanged() == 2; }));
        gSongMs.store(2000);
        ASSERT_TRUE(typeUntil('E', [&] { return lib.animationIsStyleChanged() == 3; }));

        // Enter: 640 x 480 with the 640 x 360 frame in rows 60..419, black above and below.
        // It is pressed and let go at once: held on until full screen, a poll that first saw
        // it there would take it as the press that leaves.
        gSongMs.store(3000);
        headless::pressKey(gui::VK_RETURN);
        ASSERT_TRUE(until([&] { return lib.animationIsFullscreen() == 1; }));
        EXPECT_TRUE(until([&] {
            const auto shown = headless::presentedFullScreen();
            return shown && frameInMiddleRows(*shown);
        }));
        // Escape returns to the window.
        EXPECT_TRUE(typeUntil(gui::VK_ESCAPE, [&] { return lib.animationIsFullscreen() == 0; }));
        EXPECT_TRUE(until([] { return !gui::fullScreenOpen(); }));

        gSongMs.store(4000);
        ASSERT_EQ(lib.animationStopRecord(), 0);
        EXPECT_TRUE(root.existsNative("ANIMATOR/song.yxa"));

        // Other settings by hand, then the take played back from its start.
        gSongMs.store(0);
        EXPECT_TRUE(typeUntil('7', [&] { return lib.animationIsMotionChanged() == 7; }));
        EXPECT_TRUE(typeUntil('Q', [&] { return lib.animationIsStyleChanged() == 1; }));
        ASSERT_EQ(lib.animationSetSongInfo("c:\\ANIMATOR\\song"), 0);
        EXPECT_EQ(lib.animationGetAutoState(), 1);
        gSongMs.store(1500);
        EXPECT_TRUE(until([&] { return lib.animationIsMotionChanged() == 2; }));
        gSongMs.store(2500);
        EXPECT_TRUE(until([&] { return lib.animationIsStyleChanged() == 3; }));
        EXPECT_EQ(lib.animationGetAutoState(), 1);

    }
    gSineRing.store(nullptr);
    EXPECT_EQ(yx::vis::testing::renderThreads(), 0);
    gui::shutdown();
}

}  // namespace
