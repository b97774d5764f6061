#!/bin/sh
# A bare X display for a test of the real window layer: Xvfb with no window manager, the
# test program run on it with its arguments. Without xvfb-run the test is skipped (77).
#   xvfb_bare.sh PROGRAM [ARG..]
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed (scripts/install-deps.sh installs xvfb): skipping"
    exit 77
fi
# The X11 libraries under SDL keep buffers until exit; the layer's own leaks are caught by
# the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Each test opens and closes its own connections; without -noreset the server resets when the
# last one closes, and the next test's connection can be refused while it does (seen on a
# loaded machine).
exec env -u YX_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
