#!/usr/bin/env bash
# Builds the engine's and the web service's tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-asan (or $ORVEND_ASAN_BUILD_DIR) and runs them: any memory error, leak or undefined
# behaviour fails. The service's tests run the sanitized orvend-service; a report of its ends it
# (or its exit status) and fails the test that runs it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_ASAN_BUILD_DIR:-$top/build-asan}"
bash "$top/scripts/build-sanitized.sh" "$build" -DORVEND_SANITIZE=ON
# --build-only: the build alone (CI makes it while the main tests run).
[ "${1:-}" = "--build-only" ] && exit 0
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# LeakSanitizer's stop-the-world tracer now and then crashes at the program's exit when a thread
# is ending at that moment ("Tracer caught signal 11", then "LeakSanitizer has encountered a fatal
# error"): the leak check never ran, nothing was found. A program that ends so with every test
# passed is run once more; every other failure, a leak report among them, fails the stage.
run_tests() {
    local log="$1" status
    shift
    set +e
    "$@" > "$log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ] && grep -q "^Tracer caught signal" "$log" &&
        grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
        grep -q "^\[  PASSED  \]" "$log" && ! grep -q "^\[  FAILED  \]" "$log"; then
        echo "LeakSanitizer's tracer crashed at the exit of $1 with every test passed: running it once more" >> "$log"
        status=0
        "$@" >> "$log" 2>&1 || status=$?
    fi
    return "$status"
}

# The two programs run side by side: the engine's tests keep one processor busy, the service's
# mostly wait for its converters. Each writes to a log of its own, printed when both have ended.
cd "$build/tests"
engine_log="$build/engine-tests.log"
service_log="$build/service-tests.log"
status=0
run_tests "$engine_log" ./test_engine --gtest_brief=1 &
engine_tests=$!
run_tests "$service_log" ./test_service --gtest_brief=1 || status=$?
wait "$engine_tests" || status=$?
cat "$engine_log" "$service_log"
exit "$status"
