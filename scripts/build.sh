#!/usr/bin/env bash
# Installs what the build needs, configures (Ninja) and builds into ./build (or $ORVEND_BUILD_DIR).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_BUILD_DIR:-$top/build}"
bash "$top/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ORVEND_BUILD_TYPE:-RelWithDebInfo}" ${ORVEND_CMAKE_ARGS:-}
fi
cmake --build "$build" -j "$(nproc)"
