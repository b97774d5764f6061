#!/bin/sh
# The page tour on a display: the program's window layer on SDL under Xvfb, the frames read
# back from the window, the PNGs written into OUT.
#   page_tour_xvfb.sh TOUR OUT [ARG..]    (ARGs go to TOUR)
tour=$1
out=$2
shift 2
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: skipping the tour on a display"
    exit 77
fi
# The X11 and desktop-bus libraries under SDL keep buffers until exit; our own leaks are
# caught by the headless tour.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
exec env -u YX_HEADLESS YX_PAGE_TOUR_DISPLAY=1 YX_PAGE_TOUR_OUT="$out" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$tour" "$@"
