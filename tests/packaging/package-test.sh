#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a fresh root and checks it as a user
# would meet it: files where they belong, dependencies computed, the command-line compactor runs
# from there and finds its data in the installed share folder, the desktop entry and metadata
# validate, both manual pages render, the bash completion completes.
#
#   tests/packaging/package-test.sh BUILD_DIR
#
# BUILD_DIR must be built (cmake --build BUILD_DIR). CTest runs this as PackageTest.
set -euo pipefail

build=$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvamor-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/packages.txt)" >&2; exit 1; }
done

# 1. The package, built by CPack from the configured tree (into our own folder).
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
debs=("$work"/out/kelvamor_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: no single .deb in $work/out" >&2; exit 1; }
deb=${debs[0]}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
# One version number: the programs' (runtime/Version.h) is the package's.
grep -q "VersionText = \"$version\"" "$build/generated/runtime/Version.h" ||
  fail "package version $version differs from runtime/Version.h"
[[ $(basename "$deb") == "kelvamor_${version}_$(dpkg --print-architecture).deb" ]] &&
  pass "package $(basename "$deb")" || fail "package name $(basename "$deb") (version $version)"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == kelvamor ]] || fail "Package field"
[[ $(field Version) == "$version" ]] || fail "Version field $(field Version)"
[[ $(field Section) == utils ]] || fail "Section field"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Description) == *"compound documents"* ]] || fail "Description field"
# Debian's own package checker, where it is installed (not required: it brings half of Perl along).
if command -v lintian >/dev/null; then
  out=$(lintian --pedantic "$deb" 2>&1 | grep -v 'root privileges' || true)
  [[ -z $out ]] && pass "lintian --pedantic" || fail "lintian: $out"
fi
depends=$(field Depends)
# Computed from the programs' libraries: Qt Core for both, the C++ runtime, glibc.
for library in libc6 libstdc++6 libqt6core6; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
pass "control fields (Depends: $depends)"

# 2. A fresh root with the package's files.
root=$work/root
dpkg-deb -x "$deb" "$root"
expected=(
  usr/bin/kelvamor-compact
  usr/share/kelvamor/Languages/English.txt
  usr/share/kelvamor/Languages/English.bmp
  usr/share/kelvamor/Languages/Help/English.txt
  usr/share/kelvamor/Languages/History/English.txt
  usr/share/kelvamor/Languages/Thanks/English.txt
  usr/share/applications/kelvamor.desktop
  usr/share/icons/hicolor/scalable/apps/kelvamor.svg
  usr/share/man/man1/kelvamor.1.gz
  usr/share/man/man1/kelvamor-compact.1.gz
  usr/share/bash-completion/completions/kelvamor-compact
  usr/share/doc/kelvamor/copyright
  usr/share/doc/kelvamor/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kelvamor.png")
done
if [[ -x $build/bin/kelvamor ]]; then
  expected+=(usr/bin/kelvamor)
fi
for file in "${expected[@]}"; do
  [[ -f $root/$file ]] || fail "missing /$file"
done
[[ $(find "$root/usr/share/kelvamor/Languages" -maxdepth 1 -name '*.txt' | wc -l) -ge 1 ]] || fail "no language file"
# Nothing else at the top, no editable language sources, no test programs, no settings file.
unexpected=$(cd "$root" && find . -type f | grep -v -E '^\./usr/(bin/kelvamor(-compact)?|share/(kelvamor/Languages|applications|metainfo|icons/hicolor|man/man1|bash-completion/completions|doc/kelvamor)/)' || true)
[[ -z $unexpected ]] || fail "unexpected files: $unexpected"
[[ ! -e $root/usr/share/kelvamor/Languages/sources ]] || fail "the language sources are packaged"
[[ -z $(cd "$root" && find . -name '*.cfg') ]] || fail "a settings file is packaged"
[[ $failures -eq 0 ]] && pass "${#expected[@]} files in place, nothing else"

# 3. The command-line compactor runs from the fresh root.
compact=$root/usr/bin/kelvamor-compact
if help=$(cd "$work" && "$compact" --help 2>&1) && [[ $help == Usage:\ kelvamor-compact* ]]; then
  pass "kelvamor-compact --help"
else
  fail "kelvamor-compact --help: $help"
fi
if [[ $help == *--version* ]]; then
  out=$("$compact" --version 2>&1) && [[ $out == *"$version"* ]] && pass "kelvamor-compact --version: $out" ||
    fail "kelvamor-compact --version: $out"
fi
# The window program's --version needs no display. (A program without the option would open its
# window instead, so it is only tried where the program knows the option, and with a time limit.)
window=$root/usr/bin/kelvamor
if [[ -x $window ]]; then
  if ! grep -q -a -- '--version' "$window"; then
    echo "note: this kelvamor has no --version yet"
  elif out=$(HOME=$work/home QT_QPA_PLATFORM=offscreen timeout 20 "$window" --version 2>&1) &&
    [[ $out == *"$version"* ]]; then
    pass "kelvamor --version: $out"
  else
    fail "kelvamor --version: $out"
  fi
fi
mkdir -p "$work/documents" "$work/home"
run_dry() { (cd "$work" && HOME=$work/home XDG_CONFIG_HOME= LANGUAGE=$1 "$compact" --dry-run "$work/documents" 2>&1); }
if english=$(run_dry en) && german=$(run_dry de) && [[ $english == "Files examined: 0"* ]]; then
  pass "kelvamor-compact --dry-run on an empty folder"
  # Another language than English can only come from the installed share folder.
  [[ $german != "$english" ]] && pass "LANGUAGE=de: ${german%%$'\n'*}" ||
    fail "LANGUAGE=de gives the English text: kelvamor-compact finds no language files in /usr/share/kelvamor"
else
  fail "kelvamor-compact --dry-run: $english"
fi
# The installed programs find their data beside them in ../share/kelvamor: a copy of the lookup's
# test program placed in the fresh root's bin folder reports what it finds there.
probe=$build/tests/ProgramPathsTest
if [[ -x $probe ]]; then
  cp "$probe" "$root/usr/bin/kelvamor-paths-probe"
  out=$(KELVAMOR_PRINT_PROGRAM_PATHS=1 XDG_CONFIG_HOME=$work/config \
    "$root/usr/bin/kelvamor-paths-probe" --gtest_filter=ProgramPathsOfThisProgram.Print)
  rm "$root/usr/bin/kelvamor-paths-probe"
  grep -qx "data=$root/usr/share/kelvamor/" <<<"$out" &&
    grep -qx "settings=$work/config/kelvamor/Kelvamor.cfg" <<<"$out" &&
    pass "installed lookup: data in /usr/share/kelvamor, settings in \$XDG_CONFIG_HOME/kelvamor" ||
    fail "installed lookup: $out"
fi
[[ -z $(find "$root" -name Kelvamor.cfg) ]] || fail "a settings file was written into the installed tree"

# 4. Desktop entry, icon and metadata.
desktop=$root/usr/share/applications/kelvamor.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $out ]] && pass "desktop-file-validate" ||
  fail "desktop-file-validate: $out"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[[ -x $build/bin/kelvamor && ! -x $root/usr/bin/$exec_name ]] && fail "Exec=$exec_name is not in /usr/bin"
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg ]] || fail "Icon=$icon_name has no icon"
for size in 16 48 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
  [[ $(file -b "$png") == "PNG image data, $size x $size,"* ]] || fail "$png: $(file -b "$png")"
done
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || fail "no single metainfo file"
out=$(appstreamcli validate --no-net --pedantic "${metainfo[0]}" 2>&1) && pass "appstreamcli validate" ||
  fail "appstreamcli validate: $out"
grep -q "<launchable type=\"desktop-id\">kelvamor.desktop</launchable>" "${metainfo[0]}" ||
  fail "metainfo does not launch kelvamor.desktop"
grep -q "<release version=\"$version\"" "${metainfo[0]}" || fail "metainfo lacks release $version"
grep -q '<image>[^<]*docs/screenshots/main-window.png</image>' "${metainfo[0]}" || fail "metainfo screenshot"

# 5. Manual pages render without warnings; the compactor's page names every option of --help.
for page in kelvamor kelvamor-compact; do
  file=$root/usr/share/man/man1/$page.1.gz
  if text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$work/man.err") && [[ ! -s $work/man.err ]] &&
    [[ $text == *"${page^^}(1)"* ]]; then
    pass "man -l $page.1.gz ($(wc -l <<<"$text") lines)"
  else
    fail "man -l $page.1.gz: $(cat "$work/man.err")"
  fi
done
page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/kelvamor-compact.1.gz" 2>/dev/null)
# The long options of --help: the first word of its option lines ("  -t, --type TYPE ...").
help_options=$(sed -n -E 's/^ +(-[[:alnum:]], )?(--[a-z][a-z0-9-]*).*/\2/p' <<<"$help" | sort -u)
[[ $(wc -w <<<"$help_options") -ge 10 ]] || fail "too few options found in --help: $help_options"
missing=()
for option in $help_options; do
  grep -q -- "$option" <<<"$page" || missing+=("$option")
done
[[ ${#missing[@]} -eq 0 ]] && pass "the manual page names every option of --help" ||
  fail "options of --help missing from the manual page: ${missing[*]}"

# 6. The bash completion knows every option of --help and completes options and document types.
completion=$root/usr/share/bash-completion/completions/kelvamor-compact
missing=()
for option in $help_options; do
  grep -q -- "$option" "$completion" || missing+=("$option")
done
[[ ${#missing[@]} -eq 0 ]] || fail "options of --help missing from the completion: ${missing[*]}"
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  complete_line() {
    bash --norc --noprofile -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"
      COMP_WORDS=(kelvamor-compact $2)
      [[ $2 == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="kelvamor-compact $2"
      COMP_POINT=${#COMP_LINE}
      _kelvamor_compact kelvamor-compact "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$1" 2>/dev/null
  }
  [[ $(complete_line "--dry") == --dry-run ]] || fail "completion of --dry: $(complete_line "--dry")"
  [[ $(complete_line "--files") == --files-from= ]] || fail "completion of --files: $(complete_line "--files")"
  [[ $(complete_line "--type x") == xls ]] || fail "completion of --type x: $(complete_line "--type x")"
  [[ $failures -eq 0 ]] && pass "bash completion"
else
  fail "bash-completion is not installed (scripts/packages.txt)"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") passed every check"
