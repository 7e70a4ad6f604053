#!/usr/bin/env bash
# Installs every Debian package Fabrion Kx needs to build, run and test.
# Idempotent: packages already present are skipped; nothing is done when all are there.
# With --packaging it also installs what building and checking the Debian package takes.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-declarative-dev libqt6svg6
  libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libgcrypt20-dev zlib1g-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth poppler-utils
  python3-openpyxl unrtf chromium-headless-shell
)
if [ "${1:-}" = "--packaging" ]; then
  PACKAGES+=(dpkg-dev file lintian desktop-file-utils appstream debootstrap)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present"
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
