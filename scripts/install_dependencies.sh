#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (idempotent).
# Given package names, installs those instead of the usual set.
#   scripts/install_dependencies.sh [package...]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ca-certificates
  libcurl4-openssl-dev libexpat1-dev libicu-dev libssl-dev nlohmann-json3-dev zlib1g-dev
  libgtest-dev libbenchmark-dev python3 shellcheck qt6-base-dev xvfb xauth imagemagick binutils-mingw-w64-x86-64
  g++-mingw-w64-x86-64-posix
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installiere: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
