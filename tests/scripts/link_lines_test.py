#!/usr/bin/env python3
"""The test programs of the lower layers link only what they test.

Reads each program's link line from the build (build.ninja) and fails when it names a library of
the project that the program may not link (the whole program's, the page view's, the host's...),
or Qt's widget module where the program tests no widgets. The document model's program shows that
its library links no widget module: a library linked by it, directly or through another, would be
on that line.

Usage: link_lines_test.py BUILD_DIR
"""
import os
import re
import sys

# Program -> (project libraries it may link, whether Qt's widget module may be on its line).
# Every program may link the tests' own support of tests/common and the lazily loaded libraries.
SUPPORT = {"testsupport", "qttestsupport", "guitestmain", "qttestmain"}
ALLOWED = {
    "test_engine": ({"engine"}, False),
    "test_services": ({"services", "engine"}, False),
    "test_model": ({"document_model", "services", "engine"}, False),
    "test_uikit": ({"uikit", "services", "engine"}, True),
    "test_printing": ({"printing", "uikit", "services", "engine"}, True),
    "test_invoice": ({"invoice", "testsupport_invoice", "uikit", "services", "engine"}, True),
}
PROJECT_LIBRARY = re.compile(r"liborv_([a-z_]+)\.a$")


def link_lines(build):
    """Program name -> the words of its LINK_LIBRARIES in build.ninja."""
    lines, current = {}, None
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as ninja:
        for line in ninja:
            match = re.match(r"build tests/(test_[a-z_]+): ", line)
            if match:
                current = match.group(1)
            elif current and line.startswith("  LINK_LIBRARIES = "):
                lines[current] = line.split("=", 1)[1].split()
                current = None
            elif not line.startswith("  "):
                current = None
    return lines


def problems_of(program, words, allowed, widgets):
    found = []
    for word in words:
        name = os.path.basename(word)
        library = PROJECT_LIBRARY.search(name)
        if library and library.group(1) not in allowed | SUPPORT:
            found.append(f"{program} links {name}, which it does not test")
        if not widgets and "libQt6Widgets" in name:
            found.append(f"{program} links Qt's widget module ({name}) but tests no widgets")
    return found


def main(build):
    lines = link_lines(build)
    failures = []
    for program, (allowed, widgets) in sorted(ALLOWED.items()):
        if program not in lines:
            failures.append(f"{program}: no link line in the build")
            continue
        failures += problems_of(program, lines[program], allowed, widgets)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(ALLOWED)} programs' link lines read, {len(failures)} problem(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
