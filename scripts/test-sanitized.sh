#!/usr/bin/env bash
# Builds the engine's and the web service's tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-asan (or $ORVEND_ASAN_BUILD_DIR) and runs them: any memory error, leak or undefined
# behaviour fails. The service's tests run the sanitized orvend-service; a report of its ends it
# (or its exit status) and fails the test that runs it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEND_ASAN_BUILD_DIR:-$top/build-asan}"
bash "$top/scripts/build-sanitized.sh" "$build" -DORVEND_SANITIZE=ON
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$build/tests"
./test_engine --gtest_brief=1
./test_service --gtest_brief=1
