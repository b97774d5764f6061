#!/usr/bin/env bash
# What the program costs the processor with a display: the release stage on a private copy,
# on a virtual display (Xvfb, 1280 x 1024, openbox), once idle on the arranger page and once
# while the start mix plays there. Each run prints the program's processor time (user +
# system, all its threads) over the measured stretch as a share of one core, and the frame
# lines the window layer wrote to the debug log during the playing stretch (how long a change
# waited for its frame).
#
#   cpu_while_playing.sh STAGE [runs] [seconds] [core]
#
# STAGE is a built stage (build/release/stage); runs (3), seconds per stretch (20, at least
# 11); with a
# core number the program runs pinned to that core (taskset). Prints one line per run and
# min / median / max at the end, and each stretch's share by thread (the window's thread, the
# sound device's, the engine's...). Targets: playing at most 0.04 of a core, idle at most 0.01,
# no frame later than 1.5 refresh periods while playing.
set -euo pipefail
stage=$(cd "${1:?stage folder}" && pwd)
runs=${2:-3}
seconds=${3:-20}
core=${4:-}
# The play button of the arranger page at 1280 x 1024.
play_x=808
play_y=53

for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Every thread's processor ticks as "tid name ticks" lines (the name may hold spaces).
thread_ticks() {
    local t
    for t in /proc/"$1"/task/*; do
        [ -r "$t/stat" ] || continue
        sed -E 's/^([0-9]+) \((.*)\) [A-Za-z] (([^ ]+ ){10})([0-9]+) ([0-9]+).*/\1 \2|\5 \6/' "$t/stat" |
            awk -F'|' '{split($2, v, " "); print $1 "|" v[1] + v[2]}'
    done
}
# The share of a core of each thread that took any between two thread_ticks snapshots.
thread_shares() {
    awk -F'|' -v span="$3" -v hz="$ticks_per_s" 'NR == FNR {a[$1] = $2; next}
        {d = $2 - a[$1]; if (d > 0) {sub(/^[0-9]+ /, "", $1); s[$1] += d}}
        END {for (n in s) printf "%s %.3f, ", n, s[n] / hz / span; print ""}' "$1" "$2" | sed 's/, $//'
}

work=$(mktemp -d)
xvfb_pid=
wm_pid=
prog_pid=
cleanup() {
    for p in $prog_pid $wm_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

n=61
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
DISPLAY=":$n" openbox >"$work/wm.log" 2>&1 &
wm_pid=$!

idle=()
playing=()
for run in $(seq "$runs"); do
    root="$work/root$run"
    cp -r "$stage/." "$root"
    : >"$root/Yaxo/Yaxo/yxlog"
    pin=()
    [ -n "$core" ] && pin=(taskset -c "$core")
    DISPLAY=":$n" SDL_AUDIODRIVER=dummy "${pin[@]}" "$root/Yaxo/Yaxo/r_yaxo3d" --root "$root" \
        >"$work/program$run.log" 2>&1 &
    prog_pid=$!
    log="$root/log/vdebug.txt"
    for _ in $(seq 300); do
        [ -f "$log" ] && grep -q "main loop: running" "$log" && break
        sleep 0.1
    done
    sleep 3
    thread_ticks "$prog_pid" >"$work/idle-a"
    a=$(cpu_ticks "$prog_pid"); sleep "$seconds"; b=$(cpu_ticks "$prog_pid")
    thread_ticks "$prog_pid" >"$work/idle-b"
    idle+=("$(echo "scale=4; ($b - $a) / $ticks_per_s / $seconds" | bc)")
    DISPLAY=":$n" xdotool mousemove "$play_x" "$play_y"
    sleep 0.3
    DISPLAY=":$n" xdotool mousedown 1
    sleep 0.15
    DISPLAY=":$n" xdotool mouseup 1
    sleep 2
    # The layer writes a frame line every 10 s; the lines written from 10 s into the stretch
    # on cover only time spent playing.
    thread_ticks "$prog_pid" >"$work/play-a"
    a=$(cpu_ticks "$prog_pid")
    sleep 10.2
    frames_before=$(grep -c "^window layer: " "$log" || true)
    sleep "$(echo "$seconds - 10.2" | bc)"
    b=$(cpu_ticks "$prog_pid")
    thread_ticks "$prog_pid" >"$work/play-b"
    playing+=("$(echo "scale=4; ($b - $a) / $ticks_per_s / $seconds" | bc)")
    for _ in $(seq 120); do
        [ "$(grep -c "^window layer: " "$log" || true)" -gt "$frames_before" ] && break
        sleep 0.1
    done
    frame_lines=$(grep "^window layer: " "$log" | tail -n +"$((frames_before + 1))" || true)
    kill "$prog_pid"
    wait "$prog_pid" 2>/dev/null || true
    prog_pid=
    rm -rf "$root"
    echo "run $run: idle ${idle[-1]} of a core, playing ${playing[-1]} of a core"
    echo "    idle by thread: $(thread_shares "$work/idle-a" "$work/idle-b" "$seconds")"
    echo "    playing by thread: $(thread_shares "$work/play-a" "$work/play-b" "$seconds")"
    if [ -n "$frame_lines" ]; then
        echo "$frame_lines" | sed 's/^/    /'
    else
        echo "    no frame lines while playing"
    fi
done

stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {printf "%.3f / %.3f / %.3f", v[1], v[int((NR + 1) / 2)], v[NR]}'; }
echo "idle (min / median / max): $(stats "${idle[@]}") of a core"
echo "playing (min / median / max): $(stats "${playing[@]}") of a core"
