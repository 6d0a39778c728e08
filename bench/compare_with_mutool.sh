#!/bin/sh
# Renders each FILE at 96 dpi with orvend-bench and with `mutool draw -r 96` (no output file,
# which makes mutool render every page and write nothing), RUNS times each, alternating, and
# prints the shortest wall time of each in seconds (whole process, opening included).
#
#   compare_with_mutool.sh BENCH RUNS FILE...
set -eu
bench=$1 runs=$2
shift 2
for file in "$@"; do
    best_ours= best_mutool=
    timing=$(mktemp)
    i=0
    while [ "$i" -lt "$runs" ]; do
        /usr/bin/time -f %e -o "$timing" "$bench" "$file" >/dev/null 2>&1
        ours=$(tail -1 "$timing")
        /usr/bin/time -f %e -o "$timing" mutool draw -q -r 96 "$file" >/dev/null 2>&1
        theirs=$(tail -1 "$timing")
        best_ours=$(printf '%s\n%s\n' "${best_ours:-$ours}" "$ours" | sort -n | head -1)
        best_mutool=$(printf '%s\n%s\n' "${best_mutool:-$theirs}" "$theirs" | sort -n | head -1)
        i=$((i + 1))
    done
    rm -f "$timing"
    echo "$file orvend-bench ${best_ours}s mutool ${best_mutool}s ratio $(echo "scale=2; $best_ours / $best_mutool" | bc)"
done
