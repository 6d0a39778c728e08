#!/usr/bin/env bash
# The class-size check on a scratch copy of the real tree: the copy passes as the tree does, a
# class of 100 methods is accepted, one of 101 (declared in a header, some defined in a source
# file, overloads counted once) is refused and named, and the allow list is what lets the
# classes named in it through.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for folder in "$repo"/*/; do
    name=$(basename "$folder")
    case "$name" in tests|bench|build*|docs|resources|cmake) continue ;; esac
    cp -r "$folder" "$tree/$name"
done
check="$tree/scripts/check-class-size.py"
python3 "$check" "$tree" > "$tree/out" || fail "the copy of the tree was refused: $(cat "$tree/out")"

# Writes a class of $2 methods to app/$1.h; the last ten are defined out of line in app/$1.cpp,
# and method0 gets an overload that must not count twice.
plant() {
    {
        echo "#pragma once"
        echo "class $1 {"
        echo "public:"
        echo "    void method0(int value);"
        for ((i = 0; i < $2; i++)); do echo "    void method$i();"; done
        echo "};"
    } > "$tree/app/$1.h"
    {
        echo "#include \"app/$1.h\""
        for ((i = $2 - 10; i < $2; i++)); do echo "void $1::method$i() {}"; done
    } > "$tree/app/$1.cpp"
}

plant PlantedAtTheLimit 100
python3 "$check" "$tree" > "$tree/out" || fail "a class of 100 methods was refused: $(cat "$tree/out")"

plant PlantedOverTheLimit 101
if python3 "$check" "$tree" > "$tree/out"; then fail "a class of 101 methods passed"; fi
grep -q '^PlantedOverTheLimit has 101 methods' "$tree/out" || fail "the class was not named: $(cat "$tree/out")"
grep -q 'PlantedAtTheLimit' "$tree/out" && fail "the class at the limit was named: $(cat "$tree/out")"
rm "$tree/app/PlantedOverTheLimit.h" "$tree/app/PlantedOverTheLimit.cpp"

# Without the allow list, every class still named in it fails the check.
allow="$tree/scripts/class-size-allow.txt"
if grep -q '^[^#[:space:]]' "$allow"; then
    : > "$allow"
    if python3 "$check" "$tree" > "$tree/out"; then fail "the tree passed without its allow list"; fi
fi
echo "PASS"
