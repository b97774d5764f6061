#!/bin/sh
# A desktop for the real-window tests: Xvfb (1280 x 1024, or the size --screen gives) with the
# openbox window manager, the test program run on it with its arguments, then both ended.
# Without Xvfb, openbox, xdotool or xprop (or a tool named by --needs) the test is skipped (exit code 77).
#   xvfb_desktop.sh [--needs TOOL].. [--screen WxH] PROGRAM [ARG..]
tools="Xvfb openbox xdotool xprop"
screen=1280x1024
while [ "$1" = "--needs" ] || [ "$1" = "--screen" ]; do
    if [ "$1" = "--needs" ]; then tools="$tools $2"; else screen=$2; fi
    shift 2
done
program=$1
shift
for tool in $tools; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed (scripts/install-deps.sh installs it): skipping the desktop test"
        exit 77
    fi
done
dir=$(mktemp -d) || exit 1
# Xvfb and openbox are waited for until they are up; the bound (two minutes) only stops a start
# that hangs: a machine loaded by a parallel suite may take many seconds.
polls=1200
# Xvfb picks a free display and writes its number. Without -noreset the server resets each
# time its last client leaves: the first poll below connecting and leaving before openbox
# connects made openbox's connection fail ("Failed to open the display") on a loaded machine.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq $polls); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start:"; cat "$dir/xvfb.log"
    kill "$xvfb" 2>/dev/null; rm -rf "$dir"; exit 1
fi
DISPLAY=":$(cat "$dir/display")"
export DISPLAY
openbox >"$dir/openbox.log" 2>&1 &
wm=$!
# The window manager is up once it names itself on the root window.
wm_up=no
for _ in $(seq $polls); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then wm_up=yes; break; fi
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
done
if [ "$wm_up" != yes ]; then
    echo "openbox did not start:"; cat "$dir/openbox.log"
    kill "$wm" "$xvfb" 2>/dev/null; wait "$wm" "$xvfb" 2>/dev/null; rm -rf "$dir"; exit 1
fi
# The X11 libraries under SDL keep buffers until exit; the program's own leaks are caught by
# the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
env -u YX_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" "$@"
status=$?
kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
rm -rf "$dir"
exit $status
