#!/usr/bin/env bash
# Builds the engine's and the web service's test programs and orvend-service with a sanitizer.
# Usage: build-sanitized.sh BUILD_DIR CMAKE_OPTION [C/C++ RELEASE FLAGS]
# The build folder is configured once, with the option (e.g. -DORVEND_TSAN=ON) and the flags.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
option="$2"
flags="${3:--O1 -DNDEBUG}"
bash "$top/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$option" \
        -DCMAKE_CXX_FLAGS_RELEASE="$flags" -DCMAKE_C_FLAGS_RELEASE="$flags"
fi
cmake --build "$build" -j "$(nproc)" --target test_engine test_service orvend-service
