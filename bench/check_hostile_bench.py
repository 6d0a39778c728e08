#!/usr/bin/env python3
"""Runs orvend-bench over a folder of hostile files and checks that it finishes every file within
its bounds, each with a status, without crashing; that a failed save is told with its reason and
makes the bench exit non-zero; and that a bench run without failures exits 0.

    check_hostile_bench.py BENCH FOLDER

FOLDER is (re)made with make_hostile_pdfs.py. Exit status 0 when everything holds.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_hostile_pdfs  # noqa: E402

BOUNDS = ["--page-ms", "2000", "--page-mib", "256", "--open-ms", "2000", "--open-mib", "256"]
# The whole run may take this long: a few bounded pages and one bounded opening, with room for a
# loaded machine. A run over it means some file was not held to its bounds.
RUN_LIMIT_SECONDS = 120

# Verdicts each file may end in: the bench's last column.
EXPECTED = {
    "huge-count.pdf": {"ok"},  # opens with the one page its tree holds
    "jbig2-bomb.pdf": {"over-bound"},
    # One image's inflating is not interrupted inside MuPDF; on a fast machine it may end in time.
    "flate-bomb.pdf": {"over-bound", "ok"},
    "forms-bomb.pdf": {"over-bound"},
    "truncated.pdf": {"ok", "page-failed", "open-failed"},
    "sparse-8g.pdf": {"open-over-bound"},
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def run(arguments):
    try:
        return subprocess.run(arguments, capture_output=True, text=True, timeout=RUN_LIMIT_SECONDS)
    except subprocess.TimeoutExpired:
        check(False, "did not finish within %d s: %s" % (RUN_LIMIT_SECONDS, " ".join(arguments)))
        return None


def exited_normally(result, expected_status, what):
    if result is None:
        return False
    # A negative return code is the signal that ended the process (a crash: 11 is SIGSEGV).
    check(result.returncode >= 0, "%s crashed with signal %d" % (what, -result.returncode))
    check(result.returncode == expected_status,
          "%s exited with %d, expected %d\n%s%s" % (what, result.returncode, expected_status, result.stdout,
                                                      result.stderr))
    return result.returncode == expected_status


def check_hostile_folder(bench, folder):
    files = sorted(EXPECTED)
    result = run([bench, "--text"] + BOUNDS + [os.path.join(folder, name) for name in files])
    if not exited_normally(result, 1, "the bench over the hostile folder"):
        return
    lines = [line.split() for line in result.stdout.splitlines() if line.strip()]
    check(len(lines) == len(files), "expected one line per file, got:\n" + result.stdout)
    for name, fields in zip(files, lines):
        print(" ".join(fields))
        check(os.path.basename(fields[0]) == name, "line for %s names %s" % (name, fields[0]))
        check(len(fields) == 10, "line for %s has %d fields" % (name, len(fields)))
        check(fields[-1] in EXPECTED[name], "%s ended %s, expected one of %s" % (name, fields[-1], EXPECTED[name]))
    by_name = {os.path.basename(fields[0]): fields for fields in lines}
    if "huge-count.pdf" in by_name:
        check(by_name["huge-count.pdf"][2] == "1", "huge-count.pdf should have the one page its tree holds")


def check_failed_open_exit(bench, folder):
    # The program used to die at exit (status 139) after an opening that failed.
    result = run([bench, "--open-ms", "300", os.path.join(folder, "sparse-8g.pdf")])
    exited_normally(result, 1, "the bench after a failed opening")


def check_failed_save(bench, folder):
    target = os.path.join(folder, "no-such-folder", "out.pdf")
    result = run([bench, "--save-as", target, os.path.join(folder, "huge-count.pdf")])
    if exited_normally(result, 1, "the bench with a save into a missing folder"):
        check("No such file or directory" in result.stderr, "the save failure should say why:\n" + result.stderr)


def check_full_disk(bench, folder):
    # A real full disk: a 64 KiB tmpfs in a private mount namespace, where the system allows one.
    probe = subprocess.run(["unshare", "-rm", "true"], capture_output=True) if shutil.which("unshare") else None
    if probe is None or probe.returncode != 0:
        print("skipped: no private mount namespace here for a full-disk save")
        return
    mount_point = os.path.join(folder, "full-disk")
    os.makedirs(mount_point, exist_ok=True)
    script = ('mount -t tmpfs -o size=64k tmpfs "$1" && head -c 60000 /dev/zero > "$1/filler" && '
              'exec "$2" --save-as "$1/out.pdf" "$3"')
    result = run(["unshare", "-rm", "sh", "-c", script, "sh", mount_point, bench,
                  os.path.join(folder, "truncated.pdf")])
    if exited_normally(result, 1, "the bench saving onto a full disk"):
        check("No space left on device" in result.stderr, "the save failure should say why:\n" + result.stderr)


def check_clean_run(bench, folder):
    result = run([bench, os.path.join(folder, "huge-count.pdf")])
    exited_normally(result, 0, "the bench over a file without failures")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    bench, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([sys.executable, make_hostile_pdfs.__file__, folder], check=True)
    check_hostile_folder(bench, folder)
    check_failed_open_exit(bench, folder)
    check_failed_save(bench, folder)
    check_full_disk(bench, folder)
    check_clean_run(bench, folder)
    # The 8 GiB file takes no disk, but a folder of it would surprise whoever lists the build tree.
    shutil.rmtree(folder, ignore_errors=True)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("all checks passed")


if __name__ == "__main__":
    main()
