#!/bin/sh
# The reference search of a whole file: mutool's text of every page, then grep's count of the
# lines that hold WORD (any case), as bench/compare_search_with_mutool.sh times it; one command,
# for bench/cpu_race.sh.
#
#     bench/mutool_search.sh WORD FILE
set -eu
mutool draw -q -F txt -o - "$2" | grep -c -i "$1" || true
