#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or a folder spans two
# layers (docs/architecture.md). Every include is resolved to the file it names, whatever its
# spelling; scripts/layers.py holds the table of layers.
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (default: the repository this script lives in)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec python3 "$here/layers.py" check "${1:-$(dirname "$here")}"
