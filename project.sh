#!/usr/bin/env bash
# Set-up, build, and run the program or the tests, on a fresh Debian machine.
#   ./project.sh run    install what is missing, build, start the reader
#   ./project.sh test   install what is missing, build, run every test headless
#   ./project.sh package  build the Debian package hafez_VERSION_ARCH.deb in build-deb/
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev zlib1g-dev libisal-dev libelf-dev qt6-translations-l10n
  libgtest-dev fonts-hosny-amiri xdg-utils qt6-svg-dev libx11-dev libxdamage-dev)
# The print tests run against a private CUPS with a PDF queue; pdftotext checks the pages.
# The install test validates the desktop entry and the metainfo and renders the manual pages.
# LibreOffice's writer reads the book's chapters back. bookpack make is tried
# on manuscripts written by LibreOffice, AbiWord and pandoc, and its --deb
# (dpkg-shlibdeps, strip) is checked with lintian.
TEST_PACKAGES=(cups cups-client printer-driver-cups-pdf libcups2-dev poppler-utils xvfb x11-utils
  desktop-file-utils appstream man-db libreoffice-writer-nogui abiword pandoc lintian dpkg-dev binutils)
# The Debian package: dpkg-shlibdeps computes its dependencies.
PACKAGE_PACKAGES=(dpkg-dev file)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing packages: ${missing[*]}. Run this as root, or install sudo." >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing "${BUILD_PACKAGES[@]}"
    build
    exec ./build/hafez
    ;;
  test)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build
    export QT_QPA_PLATFORM=offscreen
    runner=()
    [ -x tests/print/with-cups.sh ] && runner=(tests/print/with-cups.sh)
    status=0
    "${runner[@]}" ctest --test-dir build --output-on-failure -j "$(nproc)" || status=$?
    skipped=$(tests/skipped.sh build)
    [ -z "$skipped" ] || printf 'Cases skipped, and why:\n%s\n' "$skipped"
    exit $status
    ;;
  package)
    install_missing "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    # A build of its own: optimised, with Debian's hardening flags, symbols
    # left out at link time (stripping the bound program afterwards would cut
    # off the book it carries), no tests or benchmarks.
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    export CXXFLAGS="$CPPFLAGS $CXXFLAGS"  # CMake reads no CPPFLAGS
    cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DHAFEZ_STRIP=ON \
      -DHAFEZ_TESTS=OFF -DHAFEZ_BENCH=OFF
    cmake --build build-deb -j "$(nproc)"
    (cd build-deb && cpack -G DEB)
    ls build-deb/*.deb
    ;;
  *)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
