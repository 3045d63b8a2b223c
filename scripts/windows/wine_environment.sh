# shellcheck shell=bash
# Wine as the Windows scripts use it, sourced by them: a prefix of their own,
# quiet, without dialogs, and a wineserver of their own that they stop again.
#
#   source "$source_dir/scripts/windows/wine_environment.sh"
#   use_wine_prefix "$build/wine-prefix"   # exports WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES
#   trap 'stop_wineserver; ...' EXIT
#   start_wineserver                       # creates the prefix on the first start
#   "$wine_program" program.exe ...
#   windows_path /tmp/x                    # prints Z:\tmp\x

wineserver_program=/usr/lib/wine/wineserver
wine_program=/usr/lib/wine/wine64
[ -x "$wineserver_program" ] || wineserver_program="$(command -v wineserver)"
[ -x "$wine_program" ] || wine_program="$(command -v wine64 || command -v wine)"

# Wine on the prefix $1, without debug output.
use_wine_prefix() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  # No dialogs offering Mono or Gecko, and no menu entries on this machine for
  # the shortcuts that the installer tests create.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Qt's offscreen platform, on which the window's tests run, reads its fonts
# from a folder on Windows; the Wine prefix has none of its own. Wine hands no
# QT_ variable of this environment to Windows programs: WINEQT_x arrives as QT_x.
use_fonts_for_offscreen_qt() {
  export WINEQT_QPA_FONTDIR="Z:/usr/share/fonts/truetype/dejavu"
}

# The wineserver runs in the foreground of a background job, so that its
# process id is ours to end.
wineserver_pid=""
start_wineserver() {
  mkdir -p "$WINEPREFIX"
  "$wineserver_program" -f -p &
  wineserver_pid=$!
  # The first start creates the prefix (half a minute or more); later ones take a moment.
  "$wine_program" cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# Waits until the prefix answers a registry query: on a fresh prefix Wine
# goes on setting it up after the first program has ended, and a window
# started meanwhile may not show. False after two minutes.
wait_for_wine_prefix() {
  for _ in $(seq 1 120); do
    if [ -f "$WINEPREFIX/user.reg" ] &&
      "$wine_program" reg query 'HKCU\Software\Wine' >/dev/null 2>&1 </dev/null; then
      return 0
    fi
    sleep 1
  done
  return 1
}

# Stops the wineserver started above, and with it every Wine process of the
# prefix; nothing when none was started.
stop_wineserver() {
  if [ -n "$wineserver_pid" ]; then
    "$wineserver_program" -k 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
  fi
}

# The Windows path of a Unix path, on Wine's drive Z:.
windows_path() {
  local path="$1"
  printf 'Z:%s\n' "${path//\//\\}"
}
