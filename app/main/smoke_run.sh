#!/bin/bash
# Smoke run of the staged program: start on a fresh root, close after 1.5 s, check the exit
# code, the debug log and that the temporary files are gone. Then, each on a fresh root of its
# own, SIGINT (Ctrl-C), SIGTERM (the session ends) and SIGHUP once the main loop runs: the
# program ends through its own shut-down with exit code 0.
#   smoke_run.sh PROGRAM PARENT headless|xvfb
# Every run works in a fresh folder of its own below PARENT, so runs of several copies of the
# suite at once never share one; it is removed when the run passes and kept when it fails.
set -u
program=$1
parent=$2
mode=$3

if [ "$mode" = xvfb ] && ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: skipping the run under a display"
    exit 77
fi

mkdir -p "$parent"
leftovers=(_s_mall1.tmp _s_mall2.tmp _s_mall3.tmp _s_mall4.tmp _s_mall5.tmp _s_mall6.tmp R3JUNDO.TMP
           zul32pa.tmp zul32pb.tmp zul32pc.tmp zul32pz.tmp)

# A fresh root with the debug log on and the temporary files a killed run left behind.
fresh_root() {
    local root
    root=$(mktemp -d "$parent/run.XXXXXX") || { echo "no work folder below $parent" >&2; return 1; }
    mkdir -p "$root/Yaxo/Yaxo" "$root/Yaxo/zul" "$root/tmp-$(id -u)"
    : > "$root/Yaxo/zul/rilo30"
    : > "$root/Yaxo/Yaxo/yxlog"
    chmod 700 "$root/tmp-$(id -u)"
    for f in "${leftovers[@]}"; do echo x > "$root/tmp-$(id -u)/$f"; done
    echo "$root"
}

# The temporary files of the root $1 that are still there.
left_behind() {
    local f
    for f in "${leftovers[@]}"; do
        if [ -e "$1/tmp-$(id -u)/$f" ]; then echo "$f"; fi
    done
}

# The run on root $1 ($2 names it) wrote the debug-log line $3, then "Programmende Exit" and
# "Programmende Normal", in this order, and left no temporary file behind.
check_ended() {
    local log="$1/log/vdebug.txt" order
    if [ ! -f "$log" ]; then
        echo "$2: no debug log at $log"
        return 1
    fi
    order=$(tr -d '\r' < "$log" | grep -E "^($3|Programmende Exit|Programmende Normal)\$" | tr '\n' '|')
    if [ "$order" != "$3|Programmende Exit|Programmende Normal|" ]; then
        echo "$2: unexpected log lines: $order"
        cat "$log"
        return 1
    fi
    if [ -n "$(left_behind "$1")" ]; then
        echo "$2: left behind: $(left_behind "$1")"
        return 1
    fi
}

if [ "$mode" = xvfb ]; then
    # The X11 and desktop-bus libraries under SDL keep buffers until exit; our own leaks
    # are caught by the headless run.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fi

work=$(fresh_root) || exit 1

if [ "$mode" = xvfb ]; then
    env -u YX_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        timeout 60 xvfb-run -a "$program" --root "$work" --exit-after 1500
else
    timeout 60 "$program" --root "$work" --headless --exit-after 1500
fi
rc=$?
if [ $rc -ne 0 ]; then
    echo "the program ended with $rc"
    exit 1
fi

check_ended "$work" "timed close" Programmstart || exit 1
log="$work/log/vdebug.txt"
if [ "$mode" = headless ]; then
    # A second start on the same root asks the running one to come forward and ends with 0;
    # once the first has ended, a new start works again.
    # The first runs long enough for a loaded machine to start the second meanwhile; should the
    # second ever find no first, it ends by itself and the log check below reports it.
    rm -f "$log"
    "$program" --root "$work" --headless --exit-after 20000 &
    first=$!
    for _ in $(seq 600); do
        grep -q Programmstart "$log" 2>/dev/null && break
        sleep 0.1
    done
    timeout 60 "$program" --root "$work" --headless --exit-after 3000
    second=$?
    wait $first
    first_rc=$?
    if [ $second -ne 0 ] || [ $first_rc -ne 0 ]; then
        echo "single instance: second start ended with $second, the first with $first_rc"
        exit 1
    fi
    if [ "$(grep -c 'raise request' "$log")" -ne 1 ] || [ "$(grep -c Programmstart "$log")" -ne 1 ]; then
        echo "single instance: expected one start and one raise request"
        cat "$log"
        exit 1
    fi
    timeout 60 "$program" --root "$work" --headless --exit-after 500 || { echo "restart failed"; exit 1; }
fi
rm -rf "$work"

# With job control on, background jobs keep SIGINT (without it a shell makes them ignore it,
# and the program keeps an inherited ignore, as nohup expects).
set -m
for sig in INT TERM HUP; do
    root=$(fresh_root) || exit 1
    log="$root/log/vdebug.txt"
    pidfile="$root/program.pid"
    if [ "$mode" = xvfb ]; then
        # The signal goes to the program itself, not to xvfb-run: the shell writes its own
        # process id and becomes the program.
        env -u YX_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
            xvfb-run -a sh -c 'echo $$ > "$0"; exec "$@"' "$pidfile" "$program" --root "$root" &
    else
        sh -c 'echo $$ > "$0"; exec "$@"' "$pidfile" "$program" --root "$root" --headless &
    fi
    job=$!
    for _ in $(seq 600); do
        grep -q "main loop: running" "$log" 2>/dev/null && break
        kill -0 $job 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q "main loop: running" "$log" 2>/dev/null; then
        echo "SIG$sig: the program did not reach its main loop"
        kill -KILL "$(cat "$pidfile" 2>/dev/null)" 2>/dev/null
        exit 1
    fi
    kill -"$sig" "$(cat "$pidfile")"
    # The program ends by itself within 5 s of the signal (or with 128 + the signal after
    # them); the bound only stops one that never ends.
    for _ in $(seq 600); do
        kill -0 $job 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 $job 2>/dev/null; then
        echo "SIG$sig: the program is still running"
        kill -KILL "$(cat "$pidfile")" 2>/dev/null
        exit 1
    fi
    wait $job
    rc=$?
    if [ $rc -ne 0 ]; then
        echo "SIG$sig: the program ended with $rc"
        cat "$log"
        exit 1
    fi
    check_ended "$root" "SIG$sig" "session end: SIG$sig; the program shuts down" || exit 1
    rm -rf "$root"
done
echo "smoke run ($mode) passed"
