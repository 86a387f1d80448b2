#!/usr/bin/env bash
# Processor time (user + system) of compiling one source file with the main build's flags and with
# the sanitizers' at two optimisation levels, with g++ and with clang++: the reasons CI builds its
# sanitizer folders with -O1 -g1 rather than -O2 -g, and with clang++, the test suites' own
# sources keep line tables only (-g1), and CI compiles those without optimisation (-O0; give a
# suite's source, e.g. tests/controls/WideLabelTest.cpp).
#
#   bench/sanitizer-compile-cost.sh [BUILD_DIR [SOURCE [ROUNDS]]]
#
# BUILD_DIR is any configured build folder (its compile_commands.json gives the include paths and
# definitions; default build); SOURCE a file of src/ or tests/ (default src/app/FormMain.cpp, one
# of the heaviest); ROUNDS the compilations per variant (default 3; the median is printed). The
# objects go to a temporary folder; /usr/bin/time (Debian package time) measures. Processor time
# hardly depends on other work on the machine, wall time does: the load is printed before and after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
source=$(cd "$root" && realpath "${2:-src/app/FormMain.cpp}")
rounds=${3:-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The file's compile command without output, optimisation, debug-information and sanitizer options.
mapfile -d '' base < <(python3 - "$build/compile_commands.json" "$source" <<'EOF'
import json, shlex, sys
commands = [c for c in json.load(open(sys.argv[1])) if c["file"] == sys.argv[2]]
if not commands:
    sys.exit(f"{sys.argv[2]} is not compiled in this build folder")
words = shlex.split(commands[0]["command"])
kept, skip = [], False
for word in words[1:]:
    if skip:
        skip = False
        continue
    if word in ("-o", "-c", "-MF", "-MT"):
        skip = True
        continue
    if word.startswith(("-O", "-g", "-fsanitize", "-fno-sanitize", "-fno-omit-frame-pointer", "-MD")):
        continue
    kept.append(word)
sys.stdout.write("".join(word + "\0" for word in [words[0]] + kept))
EOF
)
((${#base[@]})) || exit 2
directory=$(python3 -c 'import json,sys; print([c for c in json.load(open(sys.argv[1])) if c["file"] == sys.argv[2]][0]["directory"])' \
  "$build/compile_commands.json" "$source")

asan="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
tsan="-fsanitize=thread -fno-omit-frame-pointer"
# name|flags|compiler (empty: the build folder's)
variants=("main -O2 -g|-O2 -g -DNDEBUG|"
          "main -O2 -g1|-O2 -g1 -DNDEBUG|"
          "main -O0 -g1|-O0 -g1 -DNDEBUG|"
          "asan -O2 -g|-O2 -g -DNDEBUG $asan|"
          "asan -O1 -g1|-O1 -g1 $asan|"
          "asan -O0 -g1|-O0 -g1 $asan|"
          "tsan -O1 -g1|-O1 -g1 $tsan|")
if command -v clang++ >/dev/null; then
  variants+=("clang asan -O1 -g1|-O1 -g1 $asan|clang++" "clang tsan -O1 -g1|-O1 -g1 $tsan|clang++")
fi

echo "source: ${source#"$root"/}, $rounds rounds per variant, $(nproc) cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for variant in "${variants[@]}"; do
  IFS='|' read -r name flags compiler <<<"$variant"
  command=("${base[@]}")
  [[ -n $compiler ]] && command=("$compiler" "${base[@]:1}")
  times=()
  for ((i = 0; i < rounds; i++)); do
    # shellcheck disable=SC2086 # the flags are a word list
    if ! (cd "$directory" && /usr/bin/time -o "$scratch/time" -f '%U %S' "${command[@]}" $flags -c "$source" \
      -o "$scratch/object.o" >/dev/null 2>"$scratch/errors"); then
      echo "$name: the compilation failed:" >&2
      head -20 "$scratch/errors" >&2
      exit 1
    fi
    times+=("$(awk 'END { printf "%.2f", $1 + $2 }' "$scratch/time")")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '%-20s median %6.2f s cpu   (rounds: %s)\n' "$name" "$median" "${times[*]}"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
