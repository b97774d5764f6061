#!/bin/bash
# The stage stands alone: a copy of it in a fresh folder runs with the build tree out of
# reach. Every program and library of the copy resolves its libraries inside the copy (or
# from the system), never from the build tree, and the program starts there headless and
# ends normally, in the default edition and in the Rilo4 edition, and also when a quit lands
# while it still starts.
#   stage_alone_test.sh STAGE BUILD_TREE
set -u
stage=$1
build=$(realpath "$2")

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
# The page pictures and the sample archives (most of the stage's bytes) are only read: they
# are hard-linked where the file system allows it; everything else is copied.
link_or_copy() { cp -al "$@" 2>/dev/null || cp -a "$@"; }
(cd "$stage" && tar cf - --warning=no-file-changed --exclude='./Yaxo/Yaxo/grafik?' --exclude='./Yaxo/zul' .) | (cd "$copy" && tar xpf -) &&
    mkdir -p "$copy/Yaxo/zul" || { echo "cannot copy the stage"; exit 1; }
for f in "$stage"/Yaxo/Yaxo/grafik? "$stage"/Yaxo/zul/*; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    to="$copy/${f#"$stage"/}"
    case $f in
        *.inf) cp -a "$f" "$to" ;;
        *) link_or_copy "$f" "$to" ;;
    esac || { echo "cannot copy the stage: $f"; exit 1; }
done
# The copy may lie inside the build tree (the tests' temporary folder): what counts is a
# file of the build tree outside the copy.
outside_copy() { grep -F "$build/" | grep -vF "$copy/"; }
program="$copy/Yaxo/Yaxo/r_yaxo3d"
# The debug log is written while this file exists.
: > "$copy/Yaxo/Yaxo/yxlog"
unset LD_LIBRARY_PATH LD_PRELOAD

fail=0
# 1. The run path of every staged file is $ORIGIN only, and ldd resolves nothing into the
#    build tree and leaves nothing unresolved.
for f in "$copy"/Yaxo/Yaxo/*; do
    [ -f "$f" ] && head -c 4 "$f" | grep -q ELF || continue
    paths=$(readelf -d "$f" | sed -n 's/.*\(RUNPATH\|RPATH\).*\[\(.*\)\]/\2/p')
    if [ -n "$paths" ] && [ "$paths" != '$ORIGIN' ]; then
        echo "$(basename "$f"): run path $paths"
        fail=1
    fi
    deps=$(ldd "$f" 2>&1)
    if grep -q "not found" <<<"$deps"; then
        echo "$(basename "$f"): unresolved libraries"; grep "not found" <<<"$deps"
        fail=1
    fi
    if outside_copy <<<"$deps" >/dev/null; then
        echo "$(basename "$f"): resolves into the build tree"; outside_copy <<<"$deps"
        fail=1
    fi
done
[ $fail -eq 0 ] || exit 1

# 2. The program runs from the copy, and while it runs no file of the build tree is mapped
#    into it (the components it loads at start included).
run() {
    local title=$1 after=$2 log="$copy/log/vdebug.txt"
    rm -f "$log"
    "$program" --headless --exit-after "$after" --root "$copy" ${title:+--title "$title"} &
    local pid=$! maps="" now n=0
    # Sample the mappings until the program ends (components are loaded after the start;
    # an ended program, not yet waited for, has none).
    while now=$(cat "/proc/$pid/maps" 2>/dev/null) && [ -n "$now" ]; do
        maps+=$now$'\n'
        n=$((n + 1))
        if [ $n -gt 600 ]; then
            echo "${title:-default edition}: the program did not end"
            kill $pid
            break
        fi
        sleep 0.1
    done
    wait $pid
    local rc=$?
    if [ $rc -ne 0 ]; then
        echo "${title:-default edition}: the program ended with $rc"
        [ -f "$log" ] && cat "$log"
        return 1
    fi
    if [ -z "$maps" ]; then
        echo "${title:-default edition}: the program's mappings could not be read"
        return 1
    fi
    if outside_copy <<<"$maps" >/dev/null; then
        echo "${title:-default edition}: files of the build tree are mapped:"
        outside_copy <<<"$maps" | awk '{print $6}' | sort -u
        return 1
    fi
    if ! grep -qF "$copy/Yaxo/Yaxo/" <<<"$maps"; then
        echo "${title:-default edition}: no library of the copy is mapped"
        return 1
    fi
    if ! tr -d '\r' < "$log" | grep -qx "Programmende Normal"; then
        echo "${title:-default edition}: no normal end in the log"
        cat "$log"
        return 1
    fi
}
run "" 1500 || exit 1
run "Rilo Yaxo4" 1500 || exit 1
# A quit asked for a millisecond in lands while the program still starts (before its sound is
# ready): the program still ends normally and leaves nothing running behind it.
run "" 1 || exit 1
echo "the stage copy ran on its own"
