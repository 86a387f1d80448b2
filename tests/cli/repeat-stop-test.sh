#!/usr/bin/env bash
# Runs the command-line stop test ROUNDS times in a build folder (build/, or one configured as CI
# configures build-asan/ or build-tsan/, with CliRunTest built) with the sanitizer options CI uses,
# and prints how many rounds passed, the sanitizer reports written, and the machine's load before
# and after. For showing that the test does not flake; it is not part of the test suite.
#   tests/cli/repeat-stop-test.sh BUILD_DIR [ROUNDS]      (ROUNDS: 10 if not given)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
rounds=${2:-10}
reports=$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export KELVAMOR_COMPACT=$build/bin/kelvamor-compact
export KELVAMOR_COMPACT_LATCHED=$build/tests/kelvamor-compact-latched
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="log_path=$reports/tsan:halt_on_error=1:second_deadlock_stack=1"

echo "repeat-stop-test: $build, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
passed=0
for ((round = 1; round <= rounds; round++)); do
  if "$build/tests/CliRunTest" --gtest_filter='KelvamorCompact.StoppedRuns*' >"$build/stop-test-round.log" 2>&1; then
    passed=$((passed + 1))
  else
    echo "repeat-stop-test: round $round failed:"
    grep -E -A6 'Failure' "$build/stop-test-round.log" || tail -20 "$build/stop-test-round.log"
  fi
done
report_count=$(find "$reports" -type f | wc -l)
echo "repeat-stop-test: $passed of $rounds rounds passed, $report_count sanitizer reports," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
[[ $passed -eq $rounds && $report_count -eq 0 ]]
