#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own (docs/architecture.md).
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (default: the repository this script lives in)
#
# Layers, bottom to top. A file may include headers of its own layer and of the layers below.
# The feature subsystems are ordered among themselves by their subsystem number, so a later
# subsystem may use an earlier one but never the other way round.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# Folder -> rank. A path's folder is its first component.
rank_of() {
    case "$1" in
    engine) echo 10 ;;
    services) echo 20 ;;
    uikit) echo 30 ;;
    contracts) echo 40 ;;
    app) echo 50 ;;
    document) echo 60 ;;
    annotations) echo 70 ;;
    editing) echo 71 ;;
    navigation) echo 72 ;;
    pages) echo 73 ;;
    security) echo 74 ;;
    printing) echo 75 ;;
    online) echo 76 ;;
    conversion) echo 77 ;;
    home) echo 78 ;;
    invoice) echo 79 ;;
    mainframe) echo 80 ;;
    program) echo 90 ;;
    *) echo "" ;;
    esac
}

folder_of() {
    case "$1" in
    services/*) echo services ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
    esac
}

cd "$root"
violations=0
checked=0
while IFS= read -r file; do
    own=$(folder_of "$file")
    own_rank=$(rank_of "$own")
    [ -n "$own_rank" ] || continue
    checked=$((checked + 1))
    while IFS=: read -r line header; do
        target=$(folder_of "$header")
        target_rank=$(rank_of "$target")
        [ -n "$target_rank" ] || continue
        if [ "$target_rank" -gt "$own_rank" ]; then
            echo "$file:$line: includes \"$header\" ($target is above $own)"
            violations=$((violations + 1))
        fi
    done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$file" |
        sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
done < <(find . -path ./build -prune -o -path './build*' -prune -o -path ./tests -prune -o -path ./bench -prune \
    -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's#^\./##' | sort)

if [ "$violations" -gt 0 ]; then
    echo "check-layers: $violations upward include(s) in $checked files"
    exit 1
fi
echo "check-layers: $checked files, every include goes downward"
