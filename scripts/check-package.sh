#!/usr/bin/env bash
# Builds the Debian package and checks it the way a shop installs it (as root: it installs and
# removes the package):
#   lintian finds no errors; apt installs it with its dependencies; the menu entry and the
#   AppStream file validate; the three programs report the package's version; the installed
#   program started for a new user (HOME in a temporary folder) leaves its settings file, the
#   home-page pictures and a database that kxdb reads in that user's data folder, and nothing
#   beside itself; removing the package leaves the user's data where it was.
# The package goes onto this machine (.ci/run calls it so where dpkg exists; a package left
# installed by an earlier run is removed first). With --fresh-machine it goes instead onto a
# minimal Debian made with debootstrap in a temporary folder, which shows that the package's
# dependencies bring everything the program needs (a few minutes and some 300 MB of downloads).
set -euo pipefail
cd "$(dirname "$0")/.."

fresh=false
case "${1:-}" in
  "") ;;
  --fresh-machine) fresh=true ;;
  *)
    echo "usage: $0 [--fresh-machine]" >&2
    exit 2
    ;;
esac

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

export DEBIAN_FRONTEND=noninteractive
# The machine the package goes onto: this one (root empty) or a fresh Debian under $root.
root=""
work=$(mktemp -d)
home=/tmp/kxcheck-home # the new user's home folder on the target
on_target() {
  if [ -n "$root" ]; then chroot "$root" "$@"; else "$@"; fi
}
installed() {
  on_target dpkg-query -W -f='${Status}' fabrionkx 2>/dev/null | grep -q "install ok installed"
}
cleanup() {
  if installed; then on_target apt-get purge -y -q fabrionkx >/dev/null || true; fi
  rm -rf "$root$home"
  if [ -n "$root" ]; then
    umount "$root/dev" "$root/proc" 2>/dev/null || true
    # Never remove through a mount that is still there (the machine's own /dev).
    if grep -qF " $root/" /proc/mounts; then
      echo "package check: $root still has mounts; left in place" >&2
      return
    fi
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

if $fresh; then
  root="$work/debian"
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  step "a fresh Debian $suite in $root"
  debootstrap --variant=minbase "$suite" "$root" http://deb.debian.org/debian >"$work/debootstrap.log" ||
    fail "debootstrap failed (see $work/debootstrap.log)"
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
  on_target apt-get update -q >/dev/null
elif installed; then
  apt-get purge -y -q fabrionkx >/dev/null
fi

step "apt-get install $(basename "$deb")"
cp "$deb" "$root/tmp/"
target_deb="/tmp/$(basename "$deb")"
on_target apt-get install -y -q --no-install-recommends "$target_deb"
rm -f "$root$target_deb"
if $fresh && on_target dpkg-query -W -f='${Package}\n' | grep -- '-dev$'; then
  fail "the package brought packages for building (above)"
fi

step "menu entry and AppStream metadata"
desktop-file-validate "$root/usr/share/applications/com.fabrionkx.fabrionkx.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.fabrionkx.fabrionkx.metainfo.xml"
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/fabrionkx.png" ] ||
    fail "no ${size}px icon"
done

step "versions"
for program in fabrionkx kxdb kxreport; do
  said=$(on_target env -u DISPLAY -u WAYLAND_DISPLAY "/usr/bin/$program" --version)
  [ "$said" = "$program $version" ] || fail "$program --version says \"$said\", not $version"
done

# A new user: an account without rights (nobody), an empty home folder and a runtime folder of its
# own as a desktop session has, and none of the environment of the session running this script.
# The engine's machine-wide lock folder may already belong to root (the test suite) here, as it
# may belong to another user on a shop's machine.
rm -rf "$root$home"
mkdir -p "$root$home/run"
chmod 0700 "$root$home" "$root$home/run"
chown -R 65534:65534 "$root$home"
as_new_user() {
  on_target setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen "$@"
}
data="$home/.local/share/Fabrion Kx"
step "first start of /usr/bin/fabrionkx for a new user (HOME=$root$home)"
# KX_SCREENSHOT makes the program grab its window once shown and quit; timeout guards a hang.
(cd / && as_new_user KX_SCREENSHOT="$home/first-start.png" timeout 300 /usr/bin/fabrionkx)
[ -s "$root$home/first-start.png" ] || fail "the program did not show its window"
grep -qxF "cbDS_Text=$data/kx.fdb" "$root$data/Fabrionbliv.ini" ||
  fail "no settings file naming $data/kx.fdb"
for picture in main.jpg wostep3.jpg wostep4.jpg; do
  [ -s "$root$data/$picture" ] || fail "no $picture in the user's data folder"
done
# The latest schema version: the highest numbered patch installed (statements or layout lists),
# else the base version 1. A layout patch left out of the package shows here as an older version.
latest=1
for patch in "$root"/usr/share/fabrionkx/schema/patches/[0-9]*_*.sql \
  "$root"/usr/share/fabrionkx/schema/patches/[0-9]*_*.layouts; do
  [ -e "$patch" ] || continue
  n=$(basename "$patch" | sed 's/_.*//; s/^0*//')
  [ "$n" -gt "$latest" ] && latest=$n
done
schema=$(cd / && as_new_user /usr/bin/kxdb version "$data/kx.fdb")
[ "$schema" = "$latest" ] || fail "kxdb version read \"$schema\" from $data/kx.fdb, not $latest"
echo "settings file, pictures and a database at schema version $schema in $root$data"
[ ! -e "$root/usr/bin/Fabrionbliv.ini" ] && [ ! -e "$root/usr/bin/kx.fdb" ] ||
  fail "the installed program wrote beside itself in /usr/bin"

step "removing the package keeps the user's data"
on_target apt-get purge -y -q fabrionkx >/dev/null
[ ! -e "$root/usr/bin/fabrionkx" ] || fail "/usr/bin/fabrionkx is still there after removal"
[ -s "$root$data/Fabrionbliv.ini" ] && [ -s "$root$data/kx.fdb" ] ||
  fail "the user's data went with the package"

step "all checks passed"
