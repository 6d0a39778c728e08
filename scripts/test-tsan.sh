#!/usr/bin/env bash
# Builds the engine's and the web service's tests and orvend-service with ThreadSanitizer into
# ./build-tsan (or $ORVEND_TSAN_BUILD_DIR) and runs the tests that start threads of their own or
# reach ours: any data race, lock-order inversion or misuse of a lock fails.
# MuPDF and the system libraries are not instrumented; tests/sanitizers/tsan.supp names the few
# reports that come from inside them, each with the reason it is not a race of ours.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_TSAN_BUILD_DIR:-$top/build-tsan}"
# -g1: line tables only, so that a report names the lines of both accesses.
bash "$top/scripts/build-sanitized.sh" "$build" -DORVEND_TSAN=ON "-O1 -g1 -DNDEBUG"
# --build-only: the build alone (CI makes it while the main tests run).
[ "${1:-}" = "--build-only" ] && exit 0

# Every process writes its reports to a file of its own under tsan-reports/ (the service's converter
# children as well, whose exit status no test reads): the stage fails when any file is there.
reports="$build/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:exitcode=66:log_path=$reports/report:suppressions=$top/tests/sanitizers/tsan.supp:print_suppressions=0"

# The engine's tests whose work runs on more than one thread: the viewer (its recording, drawing,
# read-ahead and page-size threads), detached drawing, the search thread, the work bounds' watchdog
# and the bounds of long opens, a page's text read beside another, files mapped in on a thread,
# a printed sheet stopped while another thread draws it, the locks handed to MuPDF. The rest do
# their work on the calling thread and take four fifths of the engine's time under the sanitizer
# (ORVEND_TSAN_ENGINE_FILTER='*' runs them all). Every service test runs its HTTP server's threads
# (libmicrohttpd's pool, the head deadlines' sweeper), its work lanes, task runner and housekeeper.
# A parameterized suite's name starts with its instantiation's prefix ("Bombs/WorkOverItsBound"),
# hence the leading stars.
engine_filter="${ORVEND_TSAN_ENGINE_FILTER:-Viewer*:*DrawingThreadTest.*:DrawingThreadCopyTest.*:DocumentSearchTest.*:*SearchEveryPage.*:WorkBounds*:*WorkOverItsBound.*:OpenProgress*:TextPageReuseTest.*:MemoryMapIn*:DocumentLoad*:SheetPictureTest.*:*FzLocksTest.*}"

status=0
cd "$build/tests"
# The two programs run side by side: each spends much of its time on one thread or waiting (the
# service's converters). The engine's output follows the service's.
engine_log="$build/engine-tests.log"
./test_engine --gtest_brief=1 --gtest_filter="$engine_filter" > "$engine_log" 2>&1 &
engine_tests=$!
# Under ThreadSanitizer no converter can be cut off from the network: the sanitizer starts a thread
# in every forked child, and a process of more than one thread cannot enter a user namespace.
./test_service --gtest_brief=1 --gtest_filter="-ServiceConvert.OutsideConvertersHaveNoNetwork" || status=$?
wait "$engine_tests" || status=$?
cat "$engine_log"
shopt -s nullglob
found=("$reports"/report*)
if [ ${#found[@]} -gt 0 ]; then
    echo "ThreadSanitizer reported (${#found[@]} process(es)):"
    cat "${found[@]}"
    status=1
fi
exit "$status"
