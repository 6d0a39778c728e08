#!/usr/bin/env bash
# Installs, builds and starts OrvendPDF on the sample document (or on the files given).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_BUILD_DIR:-$top/build}"
bash "$top/scripts/build.sh"
if [ $# -eq 0 ]; then
    set -- "$top/resources/samples/sample.pdf"
fi
exec "$build/orvendpdf" "$@"
