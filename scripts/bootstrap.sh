#!/usr/bin/env bash
# Installs every Debian package Fabrion Kx needs to build, run and test.
# Idempotent: packages already present are skipped; nothing is done when all are there.
# With --packaging it also installs what building and checking the Debian package takes.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config clang-format
  # the sanitizer build and the fuzz targets: clang, its runtimes (libFuzzer) and llvm-symbolizer
  clang-14 libclang-rt-14-dev llvm-14
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-declarative-dev libqt6svg6
  libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libgcrypt20-dev zlib1g-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth poppler-utils xdotool x11-apps imagemagick
  python3-openpyxl unrtf chromium-headless-shell
  locales
)
if [ "${1:-}" = "--packaging" ]; then
  PACKAGES+=(dpkg-dev file lintian desktop-file-utils appstream debootstrap)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The German locale for the test that types numbers on a workstation writing "1.234,5".
ensure_test_locale() {
  if command -v localedef >/dev/null && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "bootstrap: generating de_DE.UTF-8"
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present"
  ensure_test_locale
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The Firebird server package is here for the tests, which start servers of their own on
# ports and with configurations of their own; the package's system service is not wanted. While
# the packages install, a service policy that refuses every start keeps it from being started
# (a machine with a policy of its own keeps that one); the service stays installed, stopped.
POLICY=/usr/sbin/policy-rc.d
own_policy=""
if [ ! -e "$POLICY" ]; then
  printf '#!/bin/sh\n# Written by the Fabrion Kx bootstrap while it installs packages.\nexit 101\n' \
    | $SUDO tee "$POLICY" >/dev/null
  $SUDO chmod 755 "$POLICY"
  own_policy=1
fi
remove_own_policy() { if [ -n "$own_policy" ]; then $SUDO rm -f "$POLICY"; fi; }
trap remove_own_policy EXIT
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
remove_own_policy
trap - EXIT
ensure_test_locale
