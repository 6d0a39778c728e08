#!/usr/bin/env python3
"""The layers of the source tree (docs/architecture.md) and the check that includes go downward.

Every include of every source file is resolved to the file it names, whatever its spelling:
"x/y.h" and <x/y.h> against the including file's folder and the include roots, "../../x/y.h"
against the including file's folder. The layer of the named file is judged, not the spelling, so
an include that climbs out through "..", a symbolic link or the repository root is caught as well.

The layers that make no windows (WIDGET_FREE) may not include a header of Qt's widget module,
nor a file of a layer that makes windows, even one below them: their libraries link no widgets, so
that their tests run without a user interface.

Usage: layers.py check [SOURCE_ROOT]   fails when an include goes upward, a widget-free layer
                                       includes widgets, or a folder spans layers
       layers.py rank FOLDER           prints the layer of a folder (for scripts and tests)
"""
import os
import re
import sys

# Folder -> rank, bottom to top. A file may include its own layer's headers and those below.
# The feature subsystems are ordered by subsystem number: a later one may use an earlier one.
# The sub-folders of document/ are layers of their own inside it, so they cannot include each
# other in a cycle.
LAYERS = [
    ("engine", 100),
    ("services", 200),
    ("uikit", 300),
    ("contracts", 400),
    ("app", 500),
    ("document/items", 601),
    ("document/undo", 602),
    ("document/model", 603),
    ("document/prompts", 604),
    ("document/view", 605),
    ("document/tools", 606),
    ("document/frame", 607),
    ("annotations", 700),
    ("editing", 710),
    ("navigation", 720),
    ("pages", 730),
    ("security", 740),
    ("printing", 750),
    ("online", 760),
    ("conversion", 770),
    ("home", 780),
    ("invoice", 790),
    ("mainframe", 800),
    ("program", 900),
]

# The layers without windows: the engine, the services, the shared interfaces and the document's
# model (its items, undo records and the document itself; document/CMakeLists.txt makes them a
# library of their own that links no widget module).
WIDGET_FREE = {"engine", "services", "contracts", "document/items", "document/undo", "document/model"}

# Where Qt's widget module keeps its headers; every name in it is a widget header.
QT_WIDGETS_FOLDERS = ("/usr/include/x86_64-linux-gnu/qt6/QtWidgets", "/usr/include/aarch64-linux-gnu/qt6/QtWidgets",
                      "/usr/include/qt6/QtWidgets", "/usr/lib/qt6/include/QtWidgets")
# Used when no folder of them is found: the common ones.
KNOWN_WIDGET_HEADERS = {"QWidget", "QDialog", "QMessageBox", "QApplication", "QFileDialog", "QPushButton",
                        "QLabel", "QLineEdit", "QMainWindow", "QMenu", "QToolTip", "QAbstractButton",
                        "QScrollArea", "QStyle", "QLayout", "QBoxLayout", "QHBoxLayout", "QVBoxLayout"}

# Folders that hold no layered code: tests and benchmarks may use any layer; the rest is data,
# build scripts and stand-alone programs with their own checks.
UNLAYERED = {"tests", "bench", "resources", "cmake", "scripts", "docs", "service", ".ci", ".git"}

# A layer may hold sub-folders of its own (annotations/handlers); only document/ is split into
# layers, and a folder may appear in the table once.
SPLIT_PARENTS = {"document"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def layer_of(path):
    """The (folder, rank) of a path relative to the root, or None outside the layers."""
    best = None
    for folder, rank in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, rank)
    return best


def widget_free(folder):
    return folder in WIDGET_FREE


def widget_headers():
    """The names of the widget module's headers ("QWidget", "qwidget.h" ...)."""
    extra = os.environ.get("ORVEND_QT_WIDGETS_INCLUDE")
    for folder in ((extra,) if extra else ()) + QT_WIDGETS_FOLDERS:
        if os.path.isdir(folder):
            return set(os.listdir(folder))
    return set(KNOWN_WIDGET_HEADERS)


def is_widget_header(header, names):
    """True for an include of the widget module: <QtWidgets>, <QtWidgets/x>, or a name of it.
    An include that names a file of the project is judged by the file's layer instead."""
    parts = header.split("/")
    if parts[0] == "QtWidgets":
        return True
    return len(parts) == 1 and header in names


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top in UNLAYERED or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including, header):
    """The file an include names, relative to the root (it may lie outside), or None."""
    candidates = [os.path.join(root, os.path.dirname(including), header), os.path.join(root, header)]
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.relpath(os.path.realpath(candidate), os.path.realpath(root))
    return None


def folder_problems(root):
    """Folders that span two layers: a layer nested in another that is not split into layers,
    and folders of code that belong to no layer."""
    problems = []
    folders = [folder for folder, _ in LAYERS]
    for folder in folders:
        for outer in folders:
            if folder != outer and folder.startswith(outer + "/") and outer not in SPLIT_PARENTS:
                problems.append(f"{folder}/ lies inside the layer {outer}/")
    for parent in SPLIT_PARENTS:
        path = os.path.join(root, parent)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            full = os.path.join(path, name)
            if os.path.isfile(full) and name.endswith(SOURCE_SUFFIXES):
                problems.append(f"{parent}/{name} belongs to none of {parent}/'s layers")
            elif os.path.isdir(full) and f"{parent}/{name}" not in folders:
                problems.append(f"{parent}/{name}/ belongs to none of {parent}/'s layers")
    for top in sorted(os.listdir(root)):
        full = os.path.join(root, top)
        if top in UNLAYERED or top.startswith("build") or not os.path.isdir(full):
            continue
        if layer_of(top) is None and top not in SPLIT_PARENTS:
            has_code = any(n.endswith(SOURCE_SUFFIXES) for _, _, files in os.walk(full) for n in files)
            if has_code:
                problems.append(f"{top}/ holds code but is in no layer")
    return problems


def include_problem(root, path, own, header, widget_names):
    """What is wrong with the include of header in path (of layer own), or None."""
    target = resolve(root, path, header)
    if target is None or target.startswith(".."):
        if widget_free(own[0]) and is_widget_header(header, widget_names):
            return f"{own[0]}/ makes no windows and may not include the widget module"
        return None
    other = layer_of(target)
    if other and other[1] > own[1]:
        return f"{other[0]}/ is above {own[0]}/"
    if other and widget_free(own[0]) and not widget_free(other[0]):
        return f"{own[0]}/ makes no windows and may not include {other[0]}/, which does"
    return None


def check(root):
    violations = folder_problems(root)
    widget_names = widget_headers()
    checked = 0
    for path in source_files(root):
        own = layer_of(path)
        if own is None:
            continue
        checked += 1
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                problem = include_problem(root, path, own, match.group(2), widget_names)
                if problem:
                    violations.append(f'{path}:{number}: includes "{match.group(2)}" ({problem})')
    for violation in violations:
        print(violation)
    if violations:
        print(f"check-layers: {len(violations)} problem(s) in {checked} files")
        return 1
    print(f"check-layers: {checked} files, every include goes downward, the widget-free layers include no "
          "widgets, every folder is one layer")
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "rank" and len(argv) == 3:
        found = layer_of(argv[2])
        print(found[1] if found else "")
        return 0 if found else 1
    if len(argv) >= 2 and argv[1] == "check":
        default = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        return check(os.path.abspath(argv[2]) if len(argv) > 2 else default)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
