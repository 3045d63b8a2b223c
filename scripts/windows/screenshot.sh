#!/usr/bin/env bash
# The Windows window under Wine on a virtual X display, filled with our sample
# news, as PNG files; and what Wine can show of the parts that only Windows has:
#
# - the console: started as Explorer and the Start menu start programs
#   (ShellExecute from a process without a console), Tidenbrief.exe opens no
#   console window; tessholm_alert.exe, the console program, gets one that
#   closes again as soon as its window opens;
# - one window per session: a second start of Tidenbrief.exe finds the named
#   mutex, shows "Bereits geöffnet" instead of a second main window and ends
#   with status 0;
# (The taskbar identity is checked by the window tests under Wine, which read
# the application id back from the system.)
#
# Needs the window build (scripts/windows/build.sh --with-window). The demo
# (tessholm_demo.exe) first fetches our sample site on loopback into a fresh
# program folder; Wine runs on a prefix of its own
# (build/windows-mingw/wine-prefix-screenshot) under a wineserver of its own.
#   scripts/windows/screenshot.sh [output.png]   (default /tmp/tidenbrief_windows.png)
#   TESSHOLM_SCREEN=1920x1080   the virtual screen (default 1280x800)
#   TESSHOLM_DPI=144            Windows' display scale as dots per inch (LogPixels;
#                               default 96, that is 100 %; 144 is 150 %)
# Writes output.png (the window) and output_zweiter_start.png (the second start).
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build="$source_dir/build/windows-mingw"
output="$(realpath -m "${1:-/tmp/tidenbrief_windows.png}")"
second_output="${output%.png}_zweiter_start.png"
title="Meldeboje – Tidenbrief"
screen="${TESSHOLM_SCREEN:-1280x800}"
dpi="${TESSHOLM_DPI:-96}"

if [ ! -f "$build/bin/Tidenbrief.exe" ]; then
  echo "Kein Windows-Build mit Fenster; bitte zuerst scripts/windows/build.sh --with-window ausführen." >&2
  exit 1
fi
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
command -v import >/dev/null || missing+=(imagemagick)
command -v xdotool >/dev/null || missing+=(xdotool)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installiere: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake --build "$build" --target tessholm_alert Tidenbrief tessholm_window tessholm_demo >/dev/null

# shellcheck source=scripts/windows/wine_environment.sh
source "$source_dir/scripts/windows/wine_environment.sh"
use_wine_prefix "$build/wine-prefix-screenshot"

folder="$(mktemp -d)"
# shellcheck disable=SC2317  # called by the EXIT trap
finish() {
  stop_wineserver
  rm -rf "$folder"
}
trap finish EXIT
# Every failed step says so: a script that ends early without a picture
# must say why.
trap 'echo "Fehlgeschlagen (Zeile $LINENO): $BASH_COMMAND" >&2' ERR
start_wineserver
if ! wait_for_wine_prefix; then
  echo "Das Wine-Präfix $WINEPREFIX ist nach zwei Minuten noch nicht bereit." >&2
  exit 1
fi
# The display scale, where Wine and Windows keep it.
for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
  "$wine_program" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null
done

program="$folder/programm"
"$wine_program" "$build/tests/tessholm_demo.exe" "$program" >/dev/null
# The demo's program folder holds tessholm_alert.exe and the window module; the
# window program joins them.
cp "$build/bin/Tidenbrief.exe" "$program/"
[ -f "$program/tessholm_window.dll" ] || { echo "Das Fenstermodul fehlt im Programmordner der Demo." >&2; exit 1; }
# Checked today already: the window's automatic update check stays offline.
python3 - "$program/config.json" <<'PY'
import datetime, json, sys
path = sys.argv[1]
with open(path, encoding="utf-8") as file:
    config = json.load(file)
config["update_last_attempt_date"] = datetime.date.today().isoformat()
with open(path, "w", encoding="utf-8") as file:
    json.dump(config, file, ensure_ascii=False, indent=2)
PY
windows_program="$(windows_path "$program")"

# Runs inside the virtual display: $1 program folder (Unix), $2 the same as
# a Windows path, $3 and $4 the pictures, $5 the window title.
xvfb-run -a -s "-screen 0 ${screen}x24" bash -s -- "$program" "$windows_program" "$output" "$second_output" "$title" \
  "$wine_program" <<'INSIDE'
set -euo pipefail
trap 'echo "Fehlgeschlagen auf dem virtuellen Bildschirm (Zeile $LINENO): $BASH_COMMAND" >&2' ERR
program="$1" windows_program="$2" output="$3" second_output="$4" title="$5" wine="$6"

# The names of the visible windows; none is no failure.
visible_windows() {
  { xdotool search --onlyvisible --name . 2>/dev/null || true; } | while read -r window; do
    xdotool getwindowname "$window" 2>/dev/null || true
  done | sort -u
}

# The names of the visible windows, every 0.2 s until the main window shows (at most 60 s).
watch_start() {
  local seen="" names
  for _ in $(seq 1 300); do
    names="$(visible_windows)"
    seen="$(printf '%s\n%s\n' "$seen" "$names" | sed '/^$/d' | sort -u)"
    grep -qxF "$title" <<<"$names" && break
    sleep 0.2
  done
  echo "$seen"
}
main_windows() { { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true; } | wc -l; }
# The virtual display has no window manager: keys go to a window given the
# focus directly (xdotool's windowactivate needs a window manager).
close_main_window() {
  xdotool search --onlyvisible --name "^$title\$" windowfocus --sync key --clearmodifiers alt+F4 2>/dev/null || true
  for _ in $(seq 1 50); do [ "$(main_windows)" -eq 0 ] && return; sleep 0.2; done
}

echo "== tessholm_alert.exe, gestartet wie aus dem Explorer"
"$wine" rundll32.exe shell32.dll,ShellExec_RunDLL "$windows_program\\tessholm_alert.exe" &
seen="$(watch_start)"
echo "Fenster während des Starts:"; sed 's/^/  /' <<<"$seen"
sleep 2
echo "Fenster danach:"; visible_windows | sed 's/^/  /'
close_main_window

echo "== Tidenbrief.exe, gestartet wie aus dem Startmenü"
"$wine" rundll32.exe shell32.dll,ShellExec_RunDLL "$windows_program\\Tidenbrief.exe" &
seen="$(watch_start)"
echo "Fenster während des Starts:"; sed 's/^/  /' <<<"$seen"
if [ "$(main_windows)" -eq 0 ]; then
  echo "Das Hauptfenster von Tidenbrief.exe erschien nicht innerhalb von 60 Sekunden." >&2
  exit 1
fi
sleep 3
import -window root "$output"

echo "== zweiter Start von Tidenbrief.exe"
"$wine" "$program/Tidenbrief.exe" &
second=$!
for _ in $(seq 1 150); do
  xdotool search --onlyvisible --name "^Bereits geöffnet\$" >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
import -window root "$second_output"
echo "Hauptfenster: $(main_windows)"
xdotool search --onlyvisible --name "^Bereits geöffnet\$" windowfocus --sync key Return 2>/dev/null || true
status=0
wait "$second" || status=$?
echo "Status des zweiten Starts: $status"
close_main_window
INSIDE
for picture in "$output" "$second_output"; do
  [ -s "$picture" ] || { echo "Kein Bild: $picture" >&2; exit 1; }
done
echo "Bildschirmfotos: $output $second_output"
