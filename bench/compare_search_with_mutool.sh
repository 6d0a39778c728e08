#!/bin/sh
# Times a search of WORD through every page of each FILE: orvend-nav-bench's search on its own
# thread (whole process: engine start, opening, one search) against
# `mutool draw -q -F txt -o - FILE | grep -c -i WORD` (text of every page, then a search of it),
# RUNS times each, alternating, and prints the shortest wall time of each in seconds with the
# counts each found (ours: matches; grep -c: lines holding the word; grep -o: matches).
#
#   compare_search_with_mutool.sh BENCH RUNS WORD FILE...
set -eu
bench=$1 runs=$2 word=$3
shift 3
for file in "$@"; do
    best_ours= best_mutool=
    timing=$(mktemp)
    i=0
    while [ "$i" -lt "$runs" ]; do
        /usr/bin/time -f %e -o "$timing" "$bench" search "$file" "$word" --runs 1 >/dev/null 2>&1
        ours=$(tail -1 "$timing")
        /usr/bin/time -f %e -o "$timing" sh -c 'mutool draw -q -F txt -o - "$1" | grep -c -i "$2"' sh "$file" "$word" \
            >/dev/null 2>&1 || true
        theirs=$(tail -1 "$timing")
        best_ours=$(printf '%s\n%s\n' "${best_ours:-$ours}" "$ours" | sort -n | head -1)
        best_mutool=$(printf '%s\n%s\n' "${best_mutool:-$theirs}" "$theirs" | sort -n | head -1)
        i=$((i + 1))
    done
    rm -f "$timing"
    hits=$("$bench" search "$file" "$word" --runs 1 | sed -n 's/.* \([0-9]*\) hits on.*/\1/p' | head -1)
    lines=$(mutool draw -q -F txt -o - "$file" 2>/dev/null | grep -c -i "$word" || true)
    matches=$(mutool draw -q -F txt -o - "$file" 2>/dev/null | grep -o -i "$word" | wc -l)
    echo "$file \"$word\": orvend-nav-bench ${best_ours}s ($hits matches)" \
        "mutool+grep ${best_mutool}s ($lines lines, $matches matches)" \
        "ratio $(echo "scale=2; $best_ours / $best_mutool" | bc)"
done
