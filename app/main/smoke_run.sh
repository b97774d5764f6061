#!/bin/bash
# Smoke run of the staged program: start on a fresh root, close after 1.5 s, check the exit
# code, the debug log and that the temporary files are gone.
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
work=$(mktemp -d "$parent/run.XXXXXX") || { echo "no work folder below $parent"; exit 1; }
mkdir -p "$work/Yaxo/Yaxo" "$work/Yaxo/zul"
: > "$work/Yaxo/zul/rilo30"
: > "$work/Yaxo/Yaxo/yxlog"
temp="$work/tmp-$(id -u)"
mkdir -p "$temp"
chmod 700 "$temp"
leftovers=(_s_mall1.tmp _s_mall2.tmp _s_mall3.tmp _s_mall4.tmp _s_mall5.tmp _s_mall6.tmp R3JUNDO.TMP
           zul32pa.tmp zul32pb.tmp zul32pc.tmp zul32pz.tmp)
for f in "${leftovers[@]}"; do echo x > "$temp/$f"; done

if [ "$mode" = xvfb ]; then
    # The X11 and desktop-bus libraries under SDL keep buffers until exit; our own leaks
    # are caught by the headless run.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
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

log="$work/log/vdebug.txt"
if [ ! -f "$log" ]; then
    echo "no debug log at $log"
    exit 1
fi
order=$(tr -d '\r' < "$log" | grep -E '^(Programmstart|Programmende Exit|Programmende Normal)$' | tr '\n' '|')
if [ "$order" != "Programmstart|Programmende Exit|Programmende Normal|" ]; then
    echo "unexpected log lines: $order"
    cat "$log"
    exit 1
fi
for f in "${leftovers[@]}"; do
    if [ -e "$temp/$f" ]; then
        echo "$f was left behind"
        exit 1
    fi
done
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
echo "smoke run ($mode) passed"
