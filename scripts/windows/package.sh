#!/usr/bin/env bash
# Builds the Windows installer from the cross build in build/windows-mingw
# (scripts/windows/build.sh, with or without --with-window).
#
# 1. installs NSIS (makensis) when it is missing;
# 2. lays out the program folder with `cmake --install` (the executables, the
#    window module tessholm_window.dll of a window build, assets/ and
#    whatever else the build installs);
# 3. compiles packaging/tidenbrief.nsi into Tidenbrief-<version>-Setup.exe,
#    the version taken from the build's CMake cache.
#
# Usage: scripts/windows/package.sh [installer.exe]
#   installer.exe                default build/windows-mingw/Tidenbrief-<version>-Setup.exe
#   TESSHOLM_WINDOWS_BUILD_DIR   the build folder (default build/windows-mingw)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(realpath -m "${TESSHOLM_WINDOWS_BUILD_DIR:-$source_dir/build/windows-mingw}")"
started_at=$SECONDS

if ! command -v makensis >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installiere: nsis"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nsis
fi

cache_file="$build_dir/CMakeCache.txt"
if [ ! -f "$cache_file" ] || [ ! -f "$build_dir/bin/tessholm_alert.exe" ]; then
  echo "Kein Windows-Build in $build_dir; bitte zuerst scripts/windows/build.sh ausführen." >&2
  exit 1
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache_file")"
if [ -z "$version" ]; then
  echo "Die Programmversion steht nicht in $cache_file." >&2
  exit 1
fi
installer="$(realpath -m "${1:-$build_dir/Tidenbrief-$version-Setup.exe}")"

staging="$build_dir/package"
program_dir="$staging/Tidenbrief"
rm -rf "$staging"
cmake --install "$build_dir" --prefix "$program_dir" >/dev/null

# The installer's and the uninstaller's file lists, from the installed
# folder: the uninstaller removes exactly the files the installer placed.
file_list="$staging/files.nsh"
windows_path() { echo "${1//\//\\}"; }
{
  echo '!macro InstallProgramFiles'
  (cd "$program_dir" && find . -mindepth 1 -type d | sed 's|^\./||' | sort) | while read -r folder; do
    echo "  CreateDirectory \"\$INSTDIR\\$(windows_path "$folder")\""
  done
  (cd "$program_dir" && find . -type f | sed 's|^\./||' | sort) | while read -r file; do
    echo "  File \"/oname=\$INSTDIR\\$(windows_path "$file")\" \"$program_dir/$file\""
  done
  echo '!macroend'
  echo '!macro UninstallProgramFiles'
  (cd "$program_dir" && find . -type f | sed 's|^\./||' | sort) | while read -r file; do
    echo "  Delete \"\$INSTDIR\\$(windows_path "$file")\""
  done
  # Deepest folders first; each goes only when nothing of the user's is left in it.
  (cd "$program_dir" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while read -r folder; do
    echo "  RMDir \"\$INSTDIR\\$(windows_path "$folder")\""
  done
  echo '!macroend'
} >"$file_list"

defines=(-DVERSION="$version" -DPROGRAM_DIR="$program_dir" -DFILE_LIST="$file_list" -DOUTPUT_FILE="$installer")
# The window program, when the build has it, gets the Start-menu shortcut.
[ -f "$program_dir/Tidenbrief.exe" ] && defines+=(-DWINDOW_PROGRAM=Tidenbrief.exe)
mkdir -p "$(dirname "$installer")"
makensis -V2 -INPUTCHARSET UTF8 "${defines[@]}" "$source_dir/packaging/tidenbrief.nsi"

echo "Installationsprogramm: $installer ($(du -k "$installer" | cut -f1) KiB)"
echo "Programmordner: $(du -sk "$program_dir" | cut -f1) KiB, $(find "$program_dir" -type f | wc -l) Dateien"
echo "Dauer: $((SECONDS - started_at)) s"
