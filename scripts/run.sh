#!/usr/bin/env bash
# Installs what is missing, builds, creates the delivered database beside the program when there
# is none, and starts Fabrion Kx. Needs a display; without one it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x900x24" build/bin/fabrionkx "$@"
fi
exec build/bin/fabrionkx "$@"
