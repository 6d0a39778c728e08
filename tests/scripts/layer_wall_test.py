#!/usr/bin/env python3
"""The wall between the layers, tried on a scratch copy of the real tree.

For every layer that has one above it, an include of a header of the layer right above is planted
in it, in each spelling: "x/y.h", <x/y.h> and a path relative to the planted file. The layer check
must refuse every one of them and name it. For a layer that is a library of its own, the planted
file is also compiled with that library's own compile line (from compile_commands.json): the first
two spellings must not compile, while an include of the layer's own header spelled the same way
compiles, so the compile line is known to be right. (The sub-folders of document/ are layers of two
libraries, the model and the view: between the layers of one library only the check stands.)

Every layer without windows (WIDGET_FREE) is then planted with includes of Qt's widget module and
of a header of the control kit, which lies below it but makes windows: the check must refuse and
name each, and its library's own compile line must not compile them.

Usage: layer_wall_test.py SOURCE_ROOT BUILD_DIR
"""
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def load_layers(root):
    sys.path.insert(0, os.path.join(root, "scripts"))
    import layers  # noqa: E402 (the table lives beside the check)
    return layers


def headers_of(root, folder):
    for path, dirs, files in os.walk(os.path.join(root, folder)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(".h"):
                yield os.path.relpath(os.path.join(path, name), root)


def copy_tree(root, scratch, layers):
    tops = {folder.split("/")[0] for folder, _ in layers.LAYERS}
    for top in tops:
        source = os.path.join(root, top)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(scratch, top))
    shutil.copytree(os.path.join(root, "scripts"), os.path.join(scratch, "scripts"))


def compile_line(commands, root, folder):
    """The compile line of one of the folder's own sources, without its input and outputs."""
    prefix = os.path.join(os.path.realpath(root), folder) + "/"
    for entry in commands:
        if os.path.realpath(entry["file"]).startswith(prefix) and entry["file"].endswith(".cpp"):
            words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            kept, skip = [], False
            for word in words:
                if skip:
                    skip = False
                    continue
                if word in ("-o", "-c", "-MF", "-MT", "-MQ"):
                    skip = True
                    continue
                if word in ("-MD", "-MMD") or word.endswith("ccache") or word == entry["file"]:
                    continue
                kept.append(word)
            return kept, entry["directory"]
    return None, None


def compiles(line, directory, source):
    result = subprocess.run(line + ["-fsyntax-only", source], cwd=directory,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode == 0, result.stdout


class Plantings:
    """Every planted include is a file of its own, so that one run of the check must name them all
    and their compiles can run side by side."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.planted = []  # (folder, file name, spelling, line, directory, should compile)

    def plant(self, folder, spelling, line=None, directory=None, should_compile=False):
        name = f"Planted{len(self.planted)}.cpp"
        with open(os.path.join(self.scratch, folder, name), "w") as f:
            f.write(f"#include {spelling}\n")
        self.planted.append((folder, name, spelling, line, directory, should_compile))
        return os.path.join(self.scratch, folder, name)

    def refused(self, failures):
        """The check must fail and name every planted file that includes what it may not."""
        check = subprocess.run([sys.executable, os.path.join(self.scratch, "scripts", "layers.py"), "check",
                                self.scratch], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        for folder, name, spelling, _, _, should_compile in self.planted:
            if should_compile:
                continue
            if check.returncode == 0 or f"{folder}/{name}:1: includes" not in check.stdout:
                failures.append(f"{folder}: the check let #include {spelling} pass:\n{check.stdout}")

    def compiled(self, failures):
        """Each planted file with a compile line compiles exactly when it should."""
        jobs = [entry for entry in self.planted if entry[3] is not None]

        def run(entry):
            folder, name, spelling, line, directory, should_compile = entry
            ok, output = compiles(line, directory, os.path.join(self.scratch, folder, name))
            if ok and not should_compile:
                return f"{folder}: #include {spelling} compiled with the library's own include path"
            if should_compile and not ok:
                return f"{folder}: an include of its own {spelling} did not compile:\n{output[:2000]}"
            return None

        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            failures.extend(problem for problem in pool.map(run, jobs) if problem)


def plant_widget_includes(root, layers, commands, plantings):
    """Widget includes planted in every widget-free layer."""
    kit_header = next(headers_of(root, "uikit"))
    # Spelled relative to the widget module's folder, as code spells them; <QtWidgets/x> the check
    # refuses too, but a compile line with Qt's top include folder on it finds it.
    compiled = ("<QWidget>", "<QMessageBox>", f'"{kit_header}"')
    for folder in sorted(layers.WIDGET_FREE):
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        line, directory = compile_line(commands, root, folder)
        for spelling in compiled + ("<QtWidgets/QDialog>", "<QtWidgets>", "<QApplication>"):
            if spelling in compiled:
                plantings.plant(folder, spelling, line, directory)
            else:
                plantings.plant(folder, spelling)


def plant_upward_includes(root, scratch, layers, commands, plantings):
    ordered = sorted(layers.LAYERS, key=lambda item: item[1])
    for index, (folder, rank) in enumerate(ordered[:-1]):
        above_layer, above = next(((f, h) for f, r in ordered[index + 1:] if r > rank
                                   for h in headers_of(root, f)), (None, None))
        own = next(headers_of(root, folder), None)
        if above is None or not os.path.isdir(os.path.join(root, folder)):
            continue
        # The model's and the view's sub-folders of document/ are two libraries; inside one,
        # only the check stands between the layers.
        same_library = (above.split("/")[0] == folder.split("/")[0]
                        and layers.widget_free(above_layer) == layers.widget_free(folder))
        line, directory = (None, None) if same_library else compile_line(commands, root, folder)
        relative = os.path.relpath(os.path.join(scratch, above), os.path.join(scratch, folder))
        for spelling in (f'"{above}"', f"<{above}>"):
            plantings.plant(folder, spelling, line, directory)
        plantings.plant(folder, f'"{relative}"')
        if line is not None and own is not None:
            plantings.plant(folder, f'"{own}"', line, directory, should_compile=True)


def main(root, build):
    layers = load_layers(root)
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        copy_tree(root, scratch, layers)
        plantings = Plantings(scratch)
        plant_upward_includes(root, scratch, layers, commands, plantings)
        plant_widget_includes(root, layers, commands, plantings)
        plantings.refused(failures)
        plantings.compiled(failures)
        planted = sum(1 for entry in plantings.planted if not entry[5])
    for failure in failures:
        print("FAIL:", failure)
    print(f"{planted} upward and widget includes planted, {len(failures)} got through")
    return 1 if failures or planted == 0 else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
