#!/usr/bin/env bash
# Installs what the build needs, configures (Ninja) and builds into ./build (or $ORVEND_BUILD_DIR).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_BUILD_DIR:-$top/build}"
bash "$top/scripts/install-deps.sh"
# In CI a warning fails the build.
ci_args=""
[ "${CI:-}" = "true" ] && ci_args="-DORVEND_WERROR=ON"
if [ ! -f "$build/build.ninja" ]; then
    # Optimised without debug information unless asked: it halves the time of a clean build.
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ORVEND_BUILD_TYPE:-Release}" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" $ci_args ${ORVEND_CMAKE_ARGS:-}
fi
cmake --build "$build" -j "$(nproc)"
