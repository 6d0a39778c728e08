#!/usr/bin/env bash
# The layer check on a small tree of its own: a downward include passes, an upward one fails and is
# named, and an include between feature subsystems follows their order.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/engine" "$tree/document/view" "$tree/uikit" "$tree/annotations" "$tree/home"
echo '#pragma once' > "$tree/engine/Low.h"
echo '#pragma once' > "$tree/uikit/Widget.h"
printf '#include "engine/Low.h"\n#include "uikit/Widget.h"\n' > "$tree/document/view/View.cpp"
printf '#include <vector>\n#include "engine/Low.h"\n' > "$tree/annotations/Annot.cpp"
"$check" "$tree" > "$tree/out" || fail "a tree of downward includes was refused: $(cat "$tree/out")"

# Plant an upward include: the engine reaching into the control kit.
printf '#include "engine/Low.h"\n  #  include "uikit/Widget.h"\n' > "$tree/engine/Low.cpp"
if "$check" "$tree" > "$tree/out"; then fail "an upward include passed"; fi
grep -q 'engine/Low.cpp:2: includes "uikit/Widget.h"' "$tree/out" || fail "the upward include was not named: $(cat "$tree/out")"
rm "$tree/engine/Low.cpp"

# A later feature subsystem may use an earlier one, not the other way round.
printf '#include "annotations/Annot.h"\n' > "$tree/home/List.cpp"
echo '#pragma once' > "$tree/annotations/Annot.h"
"$check" "$tree" > "$tree/out" || fail "home including annotations was refused"
printf '#include "home/List.h"\n' > "$tree/annotations/Uses.cpp"
echo '#pragma once' > "$tree/home/List.h"
if "$check" "$tree" > "$tree/out"; then fail "annotations including home passed"; fi
echo "PASS"
