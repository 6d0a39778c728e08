#!/bin/bash
# Private memory and threads of the program after opening a book and after paging, beside the
# floor (a bare Qt window showing page 1 through our engine), in one run on one display.
#
#   bench/private_memory.sh [--keys N] [--delay MS] [--rounds N] [--idle S] [--holders] [--heaps]
#       FLOOR ORVENDPDF FILE
#
# FLOOR is build/orvend-first-page-floor, ORVENDPDF build/orvendpdf. Starts Xvfb (1600 x 1000)
# under openbox, then per round: runs FLOOR FILE and then ORVENDPDF FILE beside it (each with a
# home folder of its own; the floor's window stays under the program's), waits 3 s, prints for
# each the resident memory (VmRSS), the private memory (Private_Clean + Private_Dirty of
# /proc/PID/smaps_rollup; "dirty": Private_Dirty alone, the part no file backs) and the number of
# threads; then clicks
# into the program's page, sends N Page Down keys (100 by default) MS apart (50 by default), waits
# 2 s and prints the program's figures again (with --idle, once more S seconds later: what the
# program gave back once it went idle). --holders also prints the program's threads by name
# and its ten largest private mappings after opening. --heaps prints, at the end of each round,
# what holds the written memory of the program's heaps (bench/heap_blocks.py). Needs Xvfb, openbox
# and xdotool.
set -euo pipefail

keys=100
delay=50
rounds=1
holders=""
heaps=""
idle=""
while [ $# -gt 0 ]; do
    case "$1" in
    --keys) keys=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --holders) holders=1; shift ;;
    --heaps) heaps=1; shift ;;
    *) break ;;
    esac
done
if [ $# -ne 3 ]; then
    echo "usage: $0 [--keys N] [--delay MS] [--rounds N] [--idle S] [--holders] [--heaps] FLOOR ORVENDPDF FILE" >&2
    exit 2
fi
floor=$(realpath "$1")
orvend=$(realpath "$2")
file=$(realpath "$3")
for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

# A binary linked a moment ago has pages the page cache has not written yet, and smaps counts
# those as dirty: they are written out first, so that "dirty" is the memory no file backs.
sync "$floor" "$orvend"

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"
start_x_display

# Starts PROGRAM FILE with a home folder of its own; sets started_pid.
start() {
    local home=$work/home-$1
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
        XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb "$2" "$file" >"$work/$1.log" 2>&1 &
    started_pid=$!
    pids+=("$started_pid")
}

# One line of figures for PID: RSS, private memory and threads.
figures() {
    local pid=$1 rss private threads
    rss=$(awk '$1 == "VmRSS:" { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
    private=$(awk '$1 ~ /^Private_(Clean|Dirty):$/ { kb += $2 } END { printf "%.1f", kb / 1024 }' \
        "/proc/$pid/smaps_rollup")
    dirty=$(awk '$1 == "Private_Dirty:" { printf "%.1f", $2 / 1024 }' "/proc/$pid/smaps_rollup")
    threads=$(awk '$1 == "Threads:" { print $2 }' "/proc/$pid/status")
    echo "RSS $rss MiB, private $private MiB (dirty $dirty), $threads threads"
}

# The threads of PID by name, and its ten largest private mappings (KiB, path or [anon]).
holders_of() {
    local pid=$1
    echo "  threads: $(cat /proc/"$pid"/task/*/comm | sort | uniq -c | awk '{ printf "%s×%s ", $2, $1 }')"
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anon]" }
         $1 ~ /^Private_(Clean|Dirty):$/ { kb[name] += $2 }
         END { for (n in kb) if (kb[n] > 0) printf "%8d KiB  %s\n", kb[n], n }' "/proc/$pid/smaps" |
        sort -rn | sed -n "1,10s/^/  /p"
}

uptime  # the machine's load, before and after
for round in $(seq "$rounds"); do
    # Both stay open together, so the pages of the libraries both map (Qt, MuPDF, fonts) count as
    # shared in both, not as private to whichever runs alone.
    start floor "$floor"
    floor_pid=$started_pid
    sleep 2
    start orvendpdf "$orvend"
    program_pid=$started_pid
    sleep 3
    echo "round $round, floor after opening:   $(figures "$floor_pid")"
    echo "round $round, program after opening: $(figures "$program_pid")"
    [ -n "$holders" ] && holders_of "$program_pid"
    # Into the page view, in the middle of the screen.
    xdotool mousemove 900 500 click 1
    sleep 0.3
    xdotool key --delay "$delay" --repeat "$keys" Next
    sleep 2
    echo "round $round, program after $keys Page Down: $(figures "$program_pid")"
    [ -n "$holders" ] && holders_of "$program_pid"
    if [ -n "$idle" ]; then
        sleep "$idle"
        echo "round $round, program $idle s later:  $(figures "$program_pid")"
        [ -n "$holders" ] && holders_of "$program_pid"
    fi
    [ -n "$heaps" ] && python3 "$(dirname "${BASH_SOURCE[0]}")/heap_blocks.py" "$program_pid"
    echo "round $round, floor then:            $(figures "$floor_pid")"
    kill "$program_pid" "$floor_pid"
    wait "$program_pid" "$floor_pid" 2>/dev/null || true
done
uptime
