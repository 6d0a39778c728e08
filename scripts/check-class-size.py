#!/usr/bin/env python3
"""Fails when a class of the program has more than 100 methods.

A class that keeps growing becomes a hub every change has to pass through; past this size its
work belongs in collaborators of its own. Methods are counted by universal ctags as the distinct
names of the methods a class declares or defines (overloads count once), over the program's own
source folders: tests, benchmarks, build folders and resources are not the program.

Usage: scripts/check-class-size.py [SOURCE_ROOT]   (default: the repository this script lives in)
Classes named in scripts/class-size-allow.txt are reported but do not fail the check.
"""
import os
import subprocess
import sys
from collections import defaultdict

LIMIT = 100
NOT_PROGRAM = {"tests", "bench", "build", "cmake", "docs", "resources", "scripts"}
ALLOW_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "class-size-allow.txt")


def program_folders(root):
    """The top-level folders holding the program's own source."""
    return sorted(
        name for name in os.listdir(root)
        if os.path.isdir(os.path.join(root, name))
        and not name.startswith(".") and not name.startswith("build") and name not in NOT_PROGRAM)


def methods_by_class(root):
    """Maps each class or struct (by its qualified name) to the set of its method names."""
    command = ["ctags", "-R", "--languages=C++", "--kinds-C++=p+f", "-x",
               "--_xformat=%{scopeKind}|%{scope}|%N"] + program_folders(root)
    output = subprocess.run(command, cwd=root, check=True, capture_output=True, text=True).stdout
    methods = defaultdict(set)
    for line in output.splitlines():
        kind, scope, name = (line.split("|") + ["", "", ""])[:3]
        if kind in ("class", "struct") and scope:
            methods[scope].add(name)
    return methods


def allowed_classes(path):
    """The class names of the allow list: one a line, # starts a comment."""
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as handle:
        lines = (line.split("#", 1)[0].strip() for line in handle)
        return {line for line in lines if line}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    allowed = allowed_classes(ALLOW_LIST)
    failed = False
    for scope, names in sorted(methods_by_class(root).items()):
        if len(names) <= LIMIT:
            continue
        short = scope.rsplit("::", 1)[-1]
        if short in allowed or scope in allowed:
            print(f"allowed for now: {scope} has {len(names)} methods (limit {LIMIT})")
            continue
        print(f"{scope} has {len(names)} methods, more than {LIMIT}: move work into collaborators")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
