#!/usr/bin/env bash
# Takes a screenshot of the window filled with our sample news: the demo
# fetches the sample site (on loopback) into a fresh program folder, then the
# real executable opens its window on a virtual X display. A second picture
# shows the window with its first topic selected. The window opens at the
# given size (default 1120x720). With "erststart" as fourth argument the
# screen has the given size and the window opens as at a first start over a
# saved feed list, at the size it chooses for that screen; QT_SCALE_FACTOR
# scales it as a Windows desktop does.
#   scripts/screenshot_window.sh [build folder] [output.png] [WIDTHxHEIGHT] [erststart]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
output="$(realpath -m "${2:-/tmp/tessholm_window.png}")"
size="${3:-1120x720}"
first_start="${4:-}"
width="${size%x*}"
height="${size#*x}"
cmake --build "$build" --target tessholm_alert tessholm_demo tessholm_window_snapshot

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
"$build/tests/tessholm_demo" "$folder/programm" >/dev/null
# Checked today already: the window's automatic update check stays offline.
# The window opens at the requested size.
python3 - "$folder/programm/config.json" "$width" "$height" "$first_start" <<'PY'
import datetime, json, sys
path = sys.argv[1]
with open(path, encoding="utf-8") as file:
    config = json.load(file)
config["update_last_attempt_date"] = datetime.date.today().isoformat()
if sys.argv[4] != "erststart":
    config["window_layout"] = {"x": 0, "y": 0, "width": int(sys.argv[2]), "height": int(sys.argv[3])}
with open(path, "w", encoding="utf-8") as file:
    json.dump(config, file, ensure_ascii=False, indent=2)
PY

screen="-screen 0 $((width + 160))x$((height + 80))x24"
[ "$first_start" = erststart ] && screen="-screen 0 ${width}x${height}x24"
# shellcheck disable=SC2016  # the inner script expands its own arguments
xvfb-run -a -s "$screen" bash -c '
  "$1/programm/tessholm_alert" &
  window=$!
  sleep 4
  import -window root "$2"
  kill "$window"
  wait "$window" || true
' screenshot "$folder" "$output"
selected="${output%.png}_auswahl.png"
xvfb-run -a -s "$screen" "$build/tests/tessholm_window_snapshot" "$folder/programm" "$selected" "$size"
echo "Bildschirmfotos: $output $selected"
