#!/bin/sh
# Runs orvend-bench and a reference program on each FILE, RUNS times each, alternating, and
# prints the median wall time and the median CPU time (user + system) of each, whole process,
# opening included, with the ratios ours / reference.
#
#   compare_with_mutool.sh [--text | --pdftoppm] BENCH RUNS FILE...
#
# default     every page at 96 dpi: `BENCH FILE` against `mutool draw -q -r 96 FILE` (no output
#             file, which makes mutool render every page and write nothing)
# --text      every page's text: `BENCH --text --no-render FILE` (through IPD_TextPage) against
#             `mutool draw -q -F txt -o /dev/null FILE`
# --pdftoppm  every page at 96 dpi: `BENCH FILE` against `pdftoppm -r 96 FILE` (poppler-utils;
#             the images go to /dev/null)
set -eu
mode=render
case "${1:-}" in
--text) mode=text; shift ;;
--pdftoppm) mode=pdftoppm; shift ;;
esac
bench=$1 runs=$2
shift 2
# The machine's load, before and after: the ratios are what to compare on a shared machine.
uptime

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Appends "wall cpu" of one run of the command to the file named first.
timed() {
    out=$1
    shift
    timing=$(mktemp)
    /usr/bin/time -f '%e %U %S' -o "$timing" "$@" >/dev/null 2>&1
    tail -1 "$timing" | awk '{ printf "%s %.2f\n", $1, $2 + $3 }' >>"$out"
    rm -f "$timing"
}

for file in "$@"; do
    ours=$(mktemp) theirs=$(mktemp)
    i=0
    while [ "$i" -lt "$runs" ]; do
        case $mode in
        render)
            timed "$ours" "$bench" "$file"
            timed "$theirs" mutool draw -q -r 96 "$file"
            ;;
        text)
            timed "$ours" "$bench" --text --no-render "$file"
            timed "$theirs" mutool draw -q -F txt -o /dev/null "$file"
            ;;
        pdftoppm)
            timed "$ours" "$bench" "$file"
            timed "$theirs" pdftoppm -r 96 "$file"
            ;;
        esac
        i=$((i + 1))
    done
    ours_wall=$(cut -d' ' -f1 "$ours" | median) ours_cpu=$(cut -d' ' -f2 "$ours" | median)
    their_wall=$(cut -d' ' -f1 "$theirs" | median) their_cpu=$(cut -d' ' -f2 "$theirs" | median)
    rm -f "$ours" "$theirs"
    case $mode in pdftoppm) reference=pdftoppm ;; *) reference=mutool ;; esac
    echo "$file ($mode, median of $runs) orvend-bench ${ours_wall}s cpu ${ours_cpu}s" \
        "$reference ${their_wall}s cpu ${their_cpu}s" \
        "ratio wall $(echo "scale=2; $ours_wall / $their_wall" | bc) cpu $(echo "scale=2; $ours_cpu / $their_cpu" | bc)"
done
uptime
