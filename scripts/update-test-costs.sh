#!/usr/bin/env bash
# Writes the times of the last full test run in the build folder into tests/test-costs.txt, which
# scripts/test.sh hands to ctest in a new build folder so that the slowest tests start first.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_BUILD_DIR:-$top/build}"
awk 'NF == 3 { printf "%s 1 %.2f\n", $1, $3 }' "$build/Testing/Temporary/CTestCostData.txt" | LC_ALL=C sort \
    > "$top/tests/test-costs.txt"
