#!/usr/bin/env bash
# Compiles (syntax only) every source file with Windows-only code using the
# MinGW-w64 cross compiler, so that code which this machine never builds
# still has to compile. The libraries' own headers come from the Debian
# packages: their declarations are the same on Windows.
#
# Usage: scripts/check_windows_code.sh [source folder] [configured build folder]
set -euo pipefail

source_dir="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
build_dir="$(cd "${2:-$source_dir/build/debug}" && pwd)"  # holds the generated headers
compiler="$(command -v x86_64-w64-mingw32-g++-posix || true)"
if [ -z "$compiler" ]; then
  echo "x86_64-w64-mingw32-g++-posix fehlt (Debian-Paket g++-mingw-w64-x86-64-posix)" >&2
  exit 1
fi

# Only the libraries' header folders: the host's C library headers in
# /usr/include must not stand in for the Windows ones.
headers="$(mktemp -d)"
trap 'rm -rf "$headers"' EXIT
multiarch="/usr/include/$(gcc -print-multiarch)"
ln -s "$multiarch/curl" "$headers/curl"
ln -s /usr/include/nlohmann /usr/include/unicode /usr/include/expat.h /usr/include/expat_external.h "$headers/"
mkdir "$headers/openssl"
ln -s /usr/include/openssl/* "$multiarch"/openssl/* "$headers/openssl/"
qt="$multiarch/qt6"

cd "$source_dir"
mapfile -t files < <(grep -rl --include='*.cpp' "_WIN32" core/src update/src app | sort)
failed=0
for file in "${files[@]}"; do
  # Qt is built for Windows with UNICODE defined; its headers' dllimport
  # attributes do not match the host's Qt build and are not ours to check.
  if ! "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-attributes -DUNICODE -D_UNICODE \
      -Icore/include -Iupdate/include -I"$build_dir/update/generated" -Iapp -Iapp/gui -I"$headers" \
      -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtWidgets" -DTESSHOLM_WITH_WINDOW=1 \
      -DTESSHOLM_WINDOW_MODULE_FILE='"tessholm_window.dll"' -DTESSHOLM_GUI_SUBSYSTEM=1 "$file"; then
    echo "Kompiliert nicht für Windows: $file" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "Windows-Code geprüft: ${#files[@]} Dateien"
exit "$failed"
