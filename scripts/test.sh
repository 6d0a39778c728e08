#!/usr/bin/env bash
# Installs, builds and runs every test (headless). Exits non-zero when anything fails.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_BUILD_DIR:-$top/build}"
bash "$top/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# The slowest tests start first, so that none of them is left running alone at the end: a new build
# folder takes the times of an earlier run from tests/test-costs.txt (scripts/update-test-costs.sh
# writes them again); ctest keeps its own from then on.
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    { cat "$top/tests/test-costs.txt"; echo "---"; } > "$costs"
fi
ctest --output-on-failure -j "${ORVEND_TEST_JOBS:-$(nproc)}" "$@"
