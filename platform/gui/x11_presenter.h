// Frames put straight into the windows of an X display over a connection of the program's
// own. SDL's window surface ends each update with a round trip to the server (it waits
// until the server has read its shared memory), which costs more than a small change's
// pixels; here the changed rectangles are sent as image requests from the composed frame
// and the connection is flushed, never waited on. Nothing is kept between frames, so a
// frame's memory is free again when the call returns. Drawing and SDL's own requests
// (mapping, moving, destroying) go over different connections: an error about a window SDL
// has just destroyed is absorbed here, never the program's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace yx::gui::detail {

struct X11Connection;

class X11Presenter {
public:
    // A presenter for the display of SDL's connection; null off X11 or when the display
    // cannot be opened a second time.
    static std::unique_ptr<X11Presenter> open(const X11Connection& sdl);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // Takes a native window for frames of 32-bit 0x00RRGGBB pixels. False when its visual
    // stores pixels another way (the caller keeps SDL's surface for it). Waits once for the
    // server to know the window SDL just made.
    bool attach(uint64_t window);
    void detach(uint64_t window);

    struct Area {
        int32_t x, y, width, height;
    };
    // Sends the areas of a frame (bits: top row first, stride bytes a row) to the window at
    // the same places, then flushes the connection without waiting for the server.
    void put(uint64_t window, const void* bits, int32_t width, int32_t height, size_t stride,
             const std::vector<Area>& areas);
    // What the display shows of the window (width x height from its top left corner), as
    // 0x00RRGGBB rows; empty when the server cannot tell (the window not viewable).
    std::vector<uint32_t> capture(uint64_t window, int32_t width, int32_t height);

    // How many errors of the display were absorbed (a request that named a window SDL had
    // already destroyed).
    static uint64_t absorbedErrors();

private:
    struct State;
    explicit X11Presenter(std::unique_ptr<State> s);
    std::unique_ptr<State> s_;
};

}  // namespace yx::gui::detail
