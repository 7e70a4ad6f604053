#!/usr/bin/env bash
# Builds the Debian package and checks it the way a shop installs it, on this machine (as root:
# it installs and removes the package):
#   lintian finds no errors; apt installs it with its dependencies; the menu entry and the
#   AppStream file validate; the three programs report the package's version; the installed
#   program started for a new user (HOME in a temporary folder) leaves its settings file, the
#   home-page pictures and a database that kxdb reads in that user's data folder, and nothing
#   beside itself; removing the package leaves the user's data where it was.
# .ci/run calls it where dpkg exists. A package left installed by an earlier run is removed first.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo "== package check: $*"; }
fail() {
  echo "package check FAILED: $*" >&2
  exit 1
}

step "building the package"
deb=$(bash scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh made no package"
version=$(dpkg-deb -f "$deb" Version)
echo "$deb (version $version)"

step "lintian"
lintian --fail-on error "$deb"

home=$(mktemp -d)
cleanup() {
  rm -rf "$home"
  if dpkg-query -W -f='${Status}' fabrionkx 2>/dev/null | grep -q installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q fabrionkx >/dev/null || true
  fi
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
if dpkg-query -W -f='${Status}' fabrionkx 2>/dev/null | grep -q installed; then
  apt-get purge -y -q fabrionkx >/dev/null
fi

step "apt-get install $deb"
apt-get install -y -q --no-install-recommends "$deb"

step "menu entry and AppStream metadata"
desktop-file-validate /usr/share/applications/com.fabrionkx.fabrionkx.desktop
appstreamcli validate --no-net /usr/share/metainfo/com.fabrionkx.fabrionkx.metainfo.xml
for size in 16 22 24 32 48 64 128 256; do
  [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/fabrionkx.png" ] || fail "no ${size}px icon"
done

step "versions"
for program in fabrionkx kxdb kxreport; do
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "/usr/bin/$program" --version)
  [ "$said" = "$program $version" ] || fail "$program --version says \"$said\", not $version"
done

# A new user: an account without rights (nobody), an empty home folder and a runtime folder of its
# own as a desktop session has, and none of the environment of the session running this script.
# The engine's machine-wide lock folder may already belong to root (the test suite) here, as it
# may belong to another user on a shop's machine.
mkdir -m 0700 "$home/run"
chown -R 65534:65534 "$home"
as_new_user() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen "$@"
}
data="$home/.local/share/Fabrion Kx"
step "first start of /usr/bin/fabrionkx for a new user (HOME=$home)"
# KX_SCREENSHOT makes the program grab its window once shown and quit; timeout guards a hang.
as_new_user KX_SCREENSHOT="$home/first-start.png" timeout 300 /usr/bin/fabrionkx
[ -s "$home/first-start.png" ] || fail "the program did not show its window"
grep -qxF "cbDS_Text=$data/kx.fdb" "$data/Fabrionbliv.ini" ||
  fail "no settings file naming $data/kx.fdb"
for picture in main.jpg wostep3.jpg wostep4.jpg; do
  [ -s "$data/$picture" ] || fail "no $picture in the user's data folder"
done
# The latest schema version: the highest numbered patch installed, else the base version 1.
latest=1
for patch in /usr/share/fabrionkx/schema/patches/[0-9]*_*.sql; do
  [ -e "$patch" ] || continue
  n=$(basename "$patch" | sed 's/_.*//; s/^0*//')
  [ "$n" -gt "$latest" ] && latest=$n
done
schema=$(as_new_user /usr/bin/kxdb version "$data/kx.fdb")
[ "$schema" = "$latest" ] || fail "kxdb version read \"$schema\" from $data/kx.fdb, not $latest"
echo "settings file, pictures and a database at schema version $schema in $data"
[ ! -e /usr/bin/Fabrionbliv.ini ] && [ ! -e /usr/bin/kx.fdb ] ||
  fail "the installed program wrote beside itself in /usr/bin"

step "removing the package keeps the user's data"
apt-get purge -y -q fabrionkx >/dev/null
[ ! -e /usr/bin/fabrionkx ] || fail "/usr/bin/fabrionkx is still there after removal"
[ -s "$data/Fabrionbliv.ini" ] && [ -s "$data/kx.fdb" ] || fail "the user's data went with the package"

step "all checks passed"
