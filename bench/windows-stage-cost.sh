#!/usr/bin/env bash
# Wall and processor time (user + system) of CI's windows stage, scripts/windows/build, from a new
# build folder: the cross build (with the packed Qt when ../shared has it: both programs and every
# suite), then the new Wine prefix, the suites under Wine and the packages with the installer's
# check, each timed apart. Without the compiler cache, as CI builds.
#
#   bench/windows-stage-cost.sh [ROUNDS [OPTIMISATION[/SUITES]...]]
#
# ROUNDS per optimisation level (default 1); the levels default to the stage's own (give e.g. -O2
# -O1 to compare). A level LEVEL/SUITES optimises the suites' own sources at SUITES and the code
# under test at LEVEL (e.g. -O1/-O0). The build folders are temporary. Processor time is that of the programs the
# script waits for: Wine's server, which runs apart from them, is not in it (as in CI). The load is
# printed before and after each measurement: on a shared machine, wall time follows it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-1}
shift || true
levels=("$@")
((${#levels[@]})) || levels=(default)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
export KELVAMOR_CMAKE_ARGS=-DKELVAMOR_WERROR=ON

load() { cut -d' ' -f1-3 /proc/loadavg; }
# measure NAME COMMAND...: one line with wall and processor seconds.
measure() {
  local name=$1 before
  shift
  before=$(load)
  /usr/bin/time -f "%e %U %S" -o "$scratch/time" "$@" >"$scratch/log" 2>&1 || {
    cat "$scratch/log" >&2
    exit 1
  }
  read -r wall user system <"$scratch/time"
  printf '%-22s %7.1f s wall %7.1f s cpu   load %s -> %s\n' "$name" "$wall" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
    "$before" "$(load)"
}

echo "bench/windows-stage-cost.sh: $rounds round(s), levels ${levels[*]}, $(nproc) cores"
for level in "${levels[@]}"; do
  for ((round = 1; round <= rounds; ++round)); do
    build=$scratch/build-${level//\//_}-$round
    export KELVAMOR_WINDOWS_BUILD_DIR=$build
    unset KELVAMOR_WINDOWS_OPTIMISATION KELVAMOR_WINDOWS_SUITE_OPTIMISATION
    if [[ $level != default ]]; then
      export KELVAMOR_WINDOWS_OPTIMISATION=${level%%/*}
      [[ $level != */* ]] || export KELVAMOR_WINDOWS_SUITE_OPTIMISATION=${level#*/}
    fi
    measure "$level build #$round" "$root/scripts/windows/build" --no-tests
    measure "$level Wine tests, packages #$round" "$root/scripts/windows/build"
    grep -E "Wine prefix made|tests passed|Total Test time" "$scratch/log" | sed 's/^/    /'
    rm -rf "$build"
  done
done
