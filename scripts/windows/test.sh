#!/usr/bin/env bash
# Runs the Windows tests under Wine.
#
# Calls scripts/windows/build.sh first (from the cache it only builds the
# program and the tests), then starts a wineserver of its own on a Wine
# prefix of its own (build/windows-mingw/wine-prefix, kept between runs so
# that later runs start fast) and runs ctest in build/windows-mingw. The
# temporary folders of the tests, and with them the program folders of the
# end-to-end tests, lie in a folder whose name holds umlauts and a blank.
# Without ctest arguments it then checks that the Windows program writes the
# same store and reports as the Linux one (compare_with_linux.sh). At the end
# it stops the wineserver it started (and with it every Wine process of its
# prefix).
#
# Usage: scripts/windows/test.sh [--with-window] [ctest arguments...]
#   --with-window           builds with the window (build.sh --with-window), so
#                           that the window's tests run too, on Qt's offscreen platform
#   TESSHOLM_SKIP_BUILD=1   do not call build.sh (build/windows-mingw must be built)
#   TESSHOLM_JOBS           parallel tests (default 2)
# Exit status: non-zero when a test failed or the outputs differ.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$source_dir/build/windows-mingw"
jobs="${TESSHOLM_JOBS:-2}"

build_options=()
if [ "${1:-}" = --with-window ]; then
  build_options=(--with-window)
  shift
fi
if [ "${TESSHOLM_SKIP_BUILD:-0}" != 1 ]; then
  bash "$source_dir/scripts/windows/build.sh" "${build_options[@]}"
fi

# shellcheck source=scripts/windows/wine_environment.sh
source "$source_dir/scripts/windows/wine_environment.sh"
use_wine_prefix "$build_dir/wine-prefix"
use_fonts_for_offscreen_qt

test_root="$(mktemp -d)"
temp_folder="$test_root/Prüfung Ordner"
mkdir -p "$temp_folder"
# shellcheck disable=SC2317  # called by the EXIT trap
finish() {
  stop_wineserver
  rm -rf "$test_root"
}
trap finish EXIT
start_wineserver

# Wine takes TMP and TEMP from the prefix's registry, not from the environment.
windows_temp="$(windows_path "$temp_folder")"
for name in TEMP TMP; do
  LC_ALL=C.UTF-8 "$wine_program" reg add 'HKCU\Environment' /v "$name" /t REG_SZ /d "$windows_temp" /f >/dev/null
done

started_at=$SECONDS
status=0
# Now and then a test program under Wine ends at once without a word (seen
# once in about 1,500 runs): a failed test gets one more try, so that only a
# test that fails twice fails the run.
(cd "$build_dir" && ctest -j"$jobs" --output-on-failure --repeat until-pass:2 "$@") || status=$?
echo "Tests unter Wine: $((SECONDS - started_at)) s"

if [ $# -eq 0 ]; then
  echo "== Vergleich mit dem Linux-Programm"
  bash "$source_dir/scripts/windows/compare_with_linux.sh" || status=1
fi
exit "$status"
