#!/bin/bash
# Pictures of every page through the program's export against MuPDF's `mutool draw`, whole
# processes, interleaved.
#
#   bench/compare_pictures_with_mutool.sh [--dpi N] [--compare OTHER_BENCH] BENCH RUNS FILE...
#
# BENCH is build/orvend-picture-bench. Per file, RUNS rounds of `BENCH --dpi N OUT FILE` (PNG,
# 150 dpi unless told), then `mutool draw -q -r N -o OUT/%d.png FILE` (Debian mupdf-tools), each
# into an empty folder of its own; --compare adds a second build of the bench (say the one before
# a change) to every round. Prints every run's wall time, CPU time (user + system) and peak
# resident memory (GNU time's %M), then per file and program the medians and their ratios to
# mutool's. Needs GNU time (/usr/bin/time) and mutool.
set -euo pipefail

dpi=150
other=""
while [ $# -gt 0 ]; do
    case "$1" in
    --dpi) dpi=$2; shift 2 ;;
    --compare) other=$(realpath "$2"); shift 2 ;;
    *) break ;;
    esac
done
if [ $# -lt 3 ]; then
    echo "usage: $0 [--dpi N] [--compare OTHER_BENCH] BENCH RUNS FILE..." >&2
    exit 2
fi
bench=$(realpath "$1")
runs=$2
shift 2
for tool in /usr/bin/time mutool; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: "wall cpu peak-KiB" of the command, its pictures written into a fresh folder.
measure() {
    local name=$1 file=$2 out=$work/out
    rm -rf "$out"
    mkdir -p "$out"
    case "$name" in
    mutool) set -- mutool draw -q -r "$dpi" -o "$out/%d.png" "$file" ;;
    ours) set -- "$bench" --dpi "$dpi" "$out" "$file" ;;
    other) set -- "$other" --dpi "$dpi" "$out" "$file" ;;
    esac
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null
    awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

programs="ours${other:+ other} mutool"
uptime  # the machine's load, before and after
for file in "$@"; do
    for program in $programs; do : >"$work/$program"; done
    for round in $(seq "$runs"); do
        for program in $programs; do
            line=$(measure "$program" "$file")
            echo "$line" >>"$work/$program"
            echo "$(basename "$file") round $round $program: wall ${line%% *} s, cpu $(echo "$line" | cut -d' ' -f2) s, peak $(( ${line##* } / 1024 )) MiB"
        done
    done
    mu_wall=$(cut -d' ' -f1 "$work/mutool" | median)
    mu_cpu=$(cut -d' ' -f2 "$work/mutool" | median)
    mu_peak=$(cut -d' ' -f3 "$work/mutool" | median)
    for program in $programs; do
        wall=$(cut -d' ' -f1 "$work/$program" | median)
        cpu=$(cut -d' ' -f2 "$work/$program" | median)
        peak=$(cut -d' ' -f3 "$work/$program" | median)
        awk -v f="$(basename "$file")" -v p="$program" -v w="$wall" -v c="$cpu" -v m="$peak" \
            -v mw="$mu_wall" -v mc="$mu_cpu" -v mm="$mu_peak" 'BEGIN {
                printf "%s %s, median of %s: wall %.3f s (%.2f x mutool), cpu %.3f s (%.2f x), peak %.1f MiB (%.2f x)\n",
                    f, p, "'"$runs"'", w, w / mw, c, c / mc, m / 1024, m / mm }'
    done
done
uptime
