#!/usr/bin/env bash
# Builds the Windows program (tessholm_alert.exe, without the window unless
# --with-window; with it also Tidenbrief.exe and the window module
# tessholm_window.dll, which both load only to open the window) and the tests that build for Windows, cross-compiled on
# Debian 12 with MinGW-w64.
#
# 1. installs the Debian packages it needs (MinGW-w64, Wine, NSIS for the
#    installer and its tests, the build tools);
# 2. cross-builds the libraries from Debian's own source packages: expat,
#    zlib, curl (Schannel, no OpenSSL), ICU (common and data), googletest and
#    nlohmann-json. Each is kept in the cache folder under its version and
#    recipe, so a second run only builds the program; with --with-window
#    also qtbase (static, the version of the host's Qt, whose moc, rcc and
#    uic the cross build uses; about 50 CPU-minutes the first time);
# 3. configures the `windows-mingw` preset and builds build/windows-mingw,
#    with the window (TESSHOLM_WITH_WINDOW) only when --with-window is given.
#
# Usage: scripts/windows/build.sh [--with-window]
#   TESSHOLM_WINDOWS_CACHE  cache folder (default /var/cache/tidenbrief-windows)
#   TESSHOLM_JOBS           parallel jobs (default 2)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
cache_dir="${TESSHOLM_WINDOWS_CACHE:-/var/cache/tidenbrief-windows}"
jobs="${TESSHOLM_JOBS:-2}"
toolchain="$source_dir/cmake/mingw-w64-x86_64.cmake"
host=x86_64-w64-mingw32

with_window=OFF
case "${1:-}" in
  "") ;;
  --with-window) with_window=ON ;;
  *) echo "Aufruf: $0 [--with-window]" >&2; exit 2 ;;
esac

started_at=$SECONDS
timings=()
# Runs one step and notes how long it took.
step() {
  local name="$1"
  shift
  local start=$SECONDS
  echo "== $name"
  "$@"
  local seconds=$((SECONDS - start))
  timings+=("$(printf '%-34s %4d s' "$name" "$seconds")")
  echo "== $name: $seconds s"
}

# --- Debian packages --------------------------------------------------------

packages=(
  ca-certificates cmake ninja-build make perl python3 dpkg-dev xz-utils patch
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 icu-devtools nsis
)
# The host's Qt provides the build tools (moc, rcc, uic) of the cross-built one.
[ "$with_window" = ON ] && packages+=(qt6-base-dev qt6-base-dev-tools)

have_source_lists() {
  grep -Eqs '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}

# Source lists beside the binary ones of Debian 12, for `apt-get source`.
add_source_lists() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    grep -q bookworm "$file" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$file" >"/etc/apt/sources.list.d/tessholm-src-$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$file" ] || continue
    grep -Eq '^[[:space:]]*deb[[:space:]].*bookworm' "$file" || continue
    grep -E '^[[:space:]]*deb[[:space:]].*bookworm' "$file" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' \
      >"/etc/apt/sources.list.d/tessholm-src-$(basename "$file" .list).list"
  done
  have_source_lists || { echo "Keine Debian-Paketquellen für Quellpakete gefunden" >&2; exit 1; }
}

install_packages() {
  local sudo_cmd=() missing=() package need_update=0
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  if ! have_source_lists; then
    "${sudo_cmd[@]}" bash -c "$(declare -f have_source_lists add_source_lists); add_source_lists"
    need_update=1
  fi
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  # Without source lists fetched, `apt-cache showsrc` knows no source package.
  apt-cache showsrc expat 2>/dev/null | grep -q '^Version:' || need_update=1
  if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installiere: ${missing[*]}"
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# --- Dependencies from Debian's source packages -----------------------------

# Raised when a recipe below changes, so that the cache builds anew.
declare -A recipe=([expat]=1 [zlib]=1 [curl]=1 [icu]=2 [googletest]=1 [nlohmann-json3]=1 [qt6-base]=2)
prefixes=()

compiler_version() {
  dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix | tr -c 'A-Za-z0-9.+~\n' '_'
}

# The versions of a source package that the lists know, newest first. Qt's
# cross build needs the host's Qt tools of the same version.
source_versions() {
  if [ "$1" = qt6-base ]; then
    dpkg-query -W -f='${Version}\n' qt6-base-dev-tools
    return
  fi
  apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -u -r -V
}

# Downloads and unpacks the source package $1 at version $2 into $3 (without
# applying Debian's patches: each recipe applies the ones it wants).
unpack_source() {
  local package="$1" version="$2" target="$3" downloads="$cache_dir/downloads/$1"
  local dsc="$downloads/${package}_${version#*:}.dsc"
  mkdir -p "$downloads" "$(dirname "$target")"
  # apt-get checks the files it already has and fetches only what is missing.
  (cd "$downloads" && apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1) || return 1
  rm -rf "$target"
  dpkg-source --no-check --skip-patches -x "$dsc" "$target" >/dev/null
}

# Applies Debian's patches in series order, up to (without) the patch named $2.
apply_debian_patches() {
  local source="$1" stop_at="${2:-}" patch_name
  [ -f "$source/debian/patches/series" ] || return 0
  while read -r patch_name _; do
    [ -z "$patch_name" ] || [[ "$patch_name" == \#* ]] && continue
    [ "$patch_name" = "$stop_at" ] && break
    patch -d "$source" -p1 -s -N <"$source/debian/patches/$patch_name"
  done <"$source/debian/patches/series"
}

cmake_dependency() {
  local source="$1" build="$2" prefix="$3"
  shift 3
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$build" -j"$jobs"
  cmake --install "$build"
}

build_expat() {
  local source="$1" prefix="$2"
  apply_debian_patches "$source"
  # Debian's security patches test `XML_DTD == 1`; expat 2.5's CMake defines it without a value.
  sed -i 's/XML_DTD == 1/defined(XML_DTD)/' "$source/expat/lib/xmlparse.c"
  cmake_dependency "$source/expat" "$source/build" "$prefix" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
}

# Content decoding (curl here is built without zlib). Only the static
# library, installed under the name the linker and CMake look for first.
build_zlib() {
  local source="$1" prefix="$2"
  apply_debian_patches "$source"
  cmake -S "$source" -B "$source/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$source/build" --target zlibstatic -j"$jobs"
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$source/build/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$source/zlib.h" "$source/build/zconf.h" "$prefix/include/"
}

build_curl() {
  local source="$1" prefix="$2"
  # The patches after the security fixes switch the source to GnuTLS and NSS.
  apply_debian_patches "$source" 90_gnutls.patch
  cmake_dependency "$source" "$source/build" "$prefix" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_ZLIB=OFF \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBPSL=OFF \
    -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
}

# ICU's data, cut down to what the program opens: every converter (a page may
# name any charset), the alias table and the UTS #46 mapping of international
# host names. Case mapping and character properties are compiled into the
# common library.
filter_icu_data() {
  local data_dir="$1/source/data/in" work="$1/data-filter"
  local archive
  archive="$(ls "$data_dir"/icudt*l.dat)"
  mkdir -p "$work/items"
  icupkg -l "$archive" | grep -E '\.cnv$|^cnvalias\.icu$|^uts46\.nrm$' >"$work/keep.txt"
  icupkg -x "$work/keep.txt" -d "$work/items" "$archive"
  rm "$archive"
  icupkg -tl -s "$work/items" -a "$work/keep.txt" new "$archive"
}

build_icu() {
  local source="$1" prefix="$2" version tools="$1/host-tools"
  apply_debian_patches "$source"
  filter_icu_data "$source"
  # A cross build takes its build tools from a host build of the same
  # version: Debian's icu-devtools, laid out as such a build.
  version="$(sed -n 's/^#define U_ICU_VERSION "\(.*\)"/\1/p' "$source/source/common/unicode/uvernum.h")"
  if ! uconv --version | grep -q "ICU $version\b"; then
    echo "icu-devtools hat nicht ICU $version" >&2
    return 1
  fi
  mkdir -p "$tools/bin" "$tools/lib" "$tools/config"
  local tool
  for tool in /usr/bin/{derb,genbrk,gencfu,gencnval,gendict,genrb,makeconv,pkgdata} \
      /usr/sbin/{genccode,gencmn,gennorm2,gensprep,icupkg}; do
    ln -sf "$tool" "$tools/bin/"
  done
  cat >"$tools/config/icucross.mk" <<EOF
CROSS_ICU_VERSION=$version
TOOLEXEEXT=
TOOLBINDIR=\$(cross_buildroot)/bin
TOOLLIBDIR=\$(cross_buildroot)/lib
INVOKE=
PKGDATA_INVOKE=
EOF
  : >"$tools/config/icucross.inc"
  # Only the common library and the data: the program uses nothing else of ICU.
  mkdir -p "$source/build/lib" "$source/build/bin"
  (
    cd "$source/build"
    ../source/configure -q --host=$host --with-cross-build="$tools" --prefix="$prefix" \
      --enable-static --disable-shared --disable-extras --disable-icuio --disable-layoutex --disable-tools \
      --disable-tests --disable-samples --with-data-packaging=static \
      CC=$host-gcc-posix CXX=$host-g++-posix CPPFLAGS=-DU_STATIC_IMPLEMENTATION CFLAGS=-O2 CXXFLAGS=-O2
    make -s -j"$jobs" -C common
    make -s -j"$jobs" -C data
    make -s -C common install
  )
  # The names CMake's FindICU knows (the host's pkgdata names the data library
  # without "lib"), and the static libraries made known to every user of the
  # headers, who would otherwise expect ICU's DLLs.
  mv "$prefix/lib/libsicuuc.a" "$prefix/lib/libicuuc.a"
  cp "$source/build/lib/sicudt.a" "$prefix/lib/libicudt.a"
  sed -i '1i #ifndef U_STATIC_IMPLEMENTATION\n#define U_STATIC_IMPLEMENTATION\n#endif' "$prefix/include/unicode/uconfig.h"
}

build_googletest() {
  local source="$1" prefix="$2"
  apply_debian_patches "$source"
  cmake_dependency "$source" "$source/build" "$prefix" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

build_nlohmann-json3() {
  local source="$1" prefix="$2"
  apply_debian_patches "$source"
  cmake_dependency "$source" "$source/build" "$prefix" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

# qtbase as static libraries with what the window uses: Core, Gui, Widgets,
# Test, the windows and offscreen platform plugins, PNG, GIF and ICO images,
# its own FreeType (the offscreen platform's fonts) and HarfBuzz. No OpenGL,
# network, SQL, D-Bus, printing or XML. The C and C++ runtimes are linked in
# as in the rest of the program.
build_qt6-base() {
  local source="$1" prefix="$2" multiarch
  # The security fixes; the Debian-specific patches after them are for Debian's own builds.
  apply_debian_patches "$source" remove_privacy_breaches.diff
  # Debian's source lacks the tablet driver header (wintab, whose licence bars
  # changes), so the windows platform plugin is built without tablet input.
  local plugin="$source/src/plugins/platforms/windows"
  sed -i 's/QT_CONFIG(tabletevent)/0 \/* without wintab *\//' \
    "$plugin/qwindowspointerhandler.h" "$plugin/qwindowspointerhandler.cpp" "$plugin/qwindowscontext.cpp"
  sed -i 's/CONDITION QT_FEATURE_tabletevent$/CONDITION FALSE/' "$plugin/CMakeLists.txt"
  # Without Direct2D, QtGui leaves out the DirectWrite font database that the
  # plugin would still name; the plugin keeps its default GDI font database.
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$plugin/qwindowsintegration.cpp"
  multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
  mkdir -p "$source/build"
  (
    cd "$source/build"
    ../configure -prefix "$prefix" -release -static -static-runtime -gc-binaries \
      -xplatform win32-g++ -qt-host-path /usr -nomake examples -nomake tests -nomake benchmarks \
      -no-opengl -no-dbus -no-icu -no-feature-sql -no-feature-network -no-feature-printsupport \
      -no-feature-concurrent -no-feature-xml -no-feature-vulkan -no-feature-direct2d \
      -qt-zlib -qt-libpng -no-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -qt-doubleconversion \
      -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake"
  )
  cmake --build "$source/build" -j"$jobs"
  cmake --install "$source/build"
}

# Makes sure that source package $1 is built into the cache and adds its folder to `prefixes`.
dependency() {
  local package="$1" version key prefix work
  local compiler
  compiler="$(compiler_version)"
  for version in $(source_versions "$package"); do
    key="$(echo "${package}_${version}_r${recipe[$package]}_gcc${compiler}" | tr ':' '_')"
    prefix="$cache_dir/prefixes/$key"
    if [ -f "$prefix/.complete" ]; then
      echo "   $package $version: aus dem Zwischenspeicher"
      prefixes+=("$prefix")
      return 0
    fi
    work="$cache_dir/work/$package"
    # The newest version whose source the mirror still serves.
    unpack_source "$package" "$version" "$work" 2>/dev/null || continue
    echo "   $package $version: wird gebaut (Protokoll: $work.log)"
    rm -rf "$prefix"
    # In the background, so that `set -e` holds inside (an `if` would switch it off).
    ("build_$package" "$work" "$prefix") >"$work.log" 2>&1 &
    if ! wait $!; then
      tail -n 40 "$work.log" >&2
      echo "$package konnte nicht gebaut werden (Protokoll: $work.log)" >&2
      return 1
    fi
    touch "$prefix/.complete"
    # dpkg-source leaves the upstream tarball beside the unpacked source.
    rm -rf "$work" "$work.log" "$cache_dir/work/${package}_"*
    prefixes+=("$prefix")
    return 0
  done
  echo "Quellpaket $package ist nicht erhältlich" >&2
  return 1
}

# --- The program ------------------------------------------------------------

configure_program() {
  local deps current="" fresh=() window=(-DTESSHOLM_WITH_WINDOW="$with_window") cache_file="$source_dir/build/windows-mingw/CMakeCache.txt"
  deps="$(IFS=';'; echo "${prefixes[*]}")"
  # Other library folders than last time: forget the libraries found then.
  [ -f "$cache_file" ] && current="$(sed -n 's/^TESSHOLM_WINDOWS_DEPS:[A-Z]*=//p' "$cache_file")"
  [ -f "$cache_file" ] && [ "$current" != "$deps" ] && fresh=(--fresh)
  # A cross-built Qt finds its build tools in the host's Qt.
  [ "$with_window" = ON ] && window+=(-DQT_HOST_PATH=/usr)
  (cd "$source_dir" && cmake --preset windows-mingw "${fresh[@]}" -DTESSHOLM_WINDOWS_DEPS="$deps" "${window[@]}" >/dev/null)
}

build_program() {
  cmake --build "$source_dir/build/windows-mingw" -j"$jobs"
}

mkdir -p "$cache_dir"
step "Debian-Pakete" install_packages
dependencies=(expat zlib curl icu googletest nlohmann-json3)
[ "$with_window" = ON ] && dependencies+=(qt6-base)
for package in "${dependencies[@]}"; do
  step "$package" dependency "$package"
done
step "Programm konfigurieren" configure_program
step "Programm bauen" build_program

echo
echo "Zeiten:"
printf '  %s\n' "${timings[@]}"
printf '  %-34s %4d s\n' "gesamt" $((SECONDS - started_at))
echo "Programm: $source_dir/build/windows-mingw/bin/tessholm_alert.exe"
if [ "$with_window" = ON ]; then
  echo "Fenster: $source_dir/build/windows-mingw/bin/Tidenbrief.exe (lädt tessholm_window.dll daneben)"
fi
