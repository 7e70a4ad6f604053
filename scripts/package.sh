#!/usr/bin/env bash
# Builds the Debian package fabrionkx_VERSION_amd64.deb in build/ with CPack. Reuses the build in
# build/ (only what changed is compiled again); prints the package's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh --packaging
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build build
rm -f build/fabrionkx_*.deb
(cd build && cpack -G DEB)
ls "$PWD"/build/fabrionkx_*.deb
