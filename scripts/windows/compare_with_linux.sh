#!/usr/bin/env bash
# Checks that the Windows build, under Wine, writes the same store and reports
# and prints the same lines as the Linux build for the same responses.
#
# One sample-site server on loopback (tests/demo, Linux build) serves both
# runs, so that addresses and record ids agree. Both program folders lie below
# a folder whose name holds an umlaut and a blank. Compared after CR LF → LF,
# with the moment of the run masked (fetch time, report heading) and the
# program folder's path replaced.
#
# Usage: scripts/windows/compare_with_linux.sh
#   Needs build/windows-mingw (scripts/windows/build.sh); builds the Linux
#   debug targets it needs. Uses WINEPREFIX when set (scripts/windows/test.sh
#   sets it and runs the wineserver).
# Exit status: 0 when everything agrees, 1 otherwise.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
windows_build="$source_dir/build/windows-mingw"
linux_build="$source_dir/build/debug"
# shellcheck source=scripts/windows/wine_environment.sh
source "$source_dir/scripts/windows/wine_environment.sh"
use_wine_prefix "${WINEPREFIX:-$windows_build/wine-prefix}"

(cd "$source_dir" && cmake --preset debug >/dev/null && cmake --build --preset debug --target tessholm_alert tessholm_demo >/dev/null)

work_root="$(mktemp -d)"
work="$work_root/Vergleich Ü"
mkdir -p "$work/linux" "$work/windows"
server_pid=""
finish() {
  if [ -n "$server_pid" ]; then
    eval "exec ${server[1]}>&-"  # its input ends: the server stops
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work_root"
}
trap finish EXIT

coproc server { exec "$linux_build/tests/tessholm_demo" --serve "$work/config.json"; }
# shellcheck disable=SC2154  # coproc sets server_PID
server_pid=$server_PID
for _ in $(seq 100); do
  [ -f "$work/config.json" ] && break
  sleep 0.1
done
[ -f "$work/config.json" ] || { echo "Der Beispiel-Server ist nicht bereit geworden" >&2; exit 1; }

cp -r "$linux_build/bin/." "$work/linux/"
cp -r "$windows_build/bin/." "$work/windows/"
cp "$work/config.json" "$work/linux/"
cp "$work/config.json" "$work/windows/"

# Records are ordered by their fetch time, to the second: a run whose records
# straddle a second orders them differently. Such a pair of runs is repeated,
# each run starting just after a full second.
start_of_a_second() { python3 -c 'import time; time.sleep(1.02 - time.time() % 1)'; }
fetch_times() { grep -o '"fetched_at": "[^"]*"' "$1/data/articles.json" 2>/dev/null | sort -u | wc -l; }
run_both() {
  rm -rf "$work/linux/data" "$work/windows/data"
  linux_status=0
  windows_status=0
  start_of_a_second
  "$work/linux/tessholm_alert" --fetch >"$work/linux.out" 2>&1 || linux_status=$?
  start_of_a_second
  "$wine_program" "$work/windows/tessholm_alert.exe" --fetch >"$work/windows.out" 2>&1 </dev/null || windows_status=$?
}
for attempt in 1 2 3 4 5; do
  run_both
  [ "$(fetch_times "$work/linux")" -le 1 ] && [ "$(fetch_times "$work/windows")" -le 1 ] && break
  echo "Versuch $attempt: ein Lauf hat eine Sekundengrenze überschritten; noch einmal"
done

windows_folder="$(windows_path "$work/windows")"
# The same text with line ends, run moment and program folder made alike.
normalized() {
  sed -E -e 's/\r$//' \
    -e 's/("fetched_at": ")[^"]*"/\1<Zeitpunkt>"/' \
    -e 's/^(Erstellt: ).*/\1<Zeitpunkt>/' \
    -e 's/(Manueller Google-News-Bericht · )[0-9.]+ [0-9:]+/\1<Zeitpunkt>/' \
    -e "s#$(printf '%s' "$work/linux" | sed 's/[.[\*^$#]/\\&/g')#<Programmordner>#g" \
    -e "s#$(printf '%s' "$windows_folder" | sed 's/[.[\*^$#\\]/\\&/g')#<Programmordner>#g" \
    "$1" | sed 's#<Programmordner>\\#<Programmordner>/#g'
}

differences=0
compare() {
  local name="$1" linux_file="$2" windows_file="$3"
  if [ ! -f "$linux_file" ] || [ ! -f "$windows_file" ]; then
    echo "FEHLT: $name (Linux: $([ -f "$linux_file" ] && echo da || echo fehlt), Windows: $([ -f "$windows_file" ] && echo da || echo fehlt))"
    differences=$((differences + 1))
  elif diff -u --label "Linux $name" --label "Windows $name" <(normalized "$linux_file") <(normalized "$windows_file"); then
    echo "gleich: $name"
  else
    differences=$((differences + 1))
  fi
}

echo "Exit-Status: Linux $linux_status, Windows $windows_status"
[ "$linux_status" -eq "$windows_status" ] || differences=$((differences + 1))
compare "Ausgabe von --fetch" "$work/linux.out" "$work/windows.out"
for file in data/articles.json report.txt report.html; do
  compare "$file" "$work/linux/$file" "$work/windows/$file"
done
# Windows files end their lines in CR LF throughout.
for file in data/articles.json report.txt report.html; do
  if [ -f "$work/windows/$file" ] && ! perl -ne 'exit 1 if /(?<!\r)\n/' "$work/windows/$file"; then
    echo "Zeile ohne CR LF in der Windows-Datei $file"
    differences=$((differences + 1))
  fi
done

if [ "$differences" -ne 0 ]; then
  echo "Linux und Windows weichen ab ($differences Unterschiede)"
  exit 1
fi
echo "Linux und Windows schreiben dasselbe"
