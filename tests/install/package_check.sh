#!/usr/bin/env bash
# Installs the Debian package with apt-get, checks what it put where and that the game starts,
# then removes it and checks that nothing is left.
#   tests/install/package_check.sh PACKAGE.deb
# Needs root. Leaves a zorvanix that was installed before alone (and says so).
set -euo pipefail

deb=$(realpath "$1")
say() { printf 'package_check: %s\n' "$*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  say "skipped: installing a package needs root"
  exit 0
fi
# Two checks at once would remove each other's package: one at a time.
mkdir -p /run/lock  # not there on every machine (some containers)
exec 9>/run/lock/zorvanix-package-check.lock
flock -w 900 9 || fail "another package check held the lock for 15 minutes"
if dpkg-query -W -f='${Status}' zorvanix 2>/dev/null | grep -q 'install ok installed'; then
  say "skipped: zorvanix is installed on this machine already; not touching it"
  exit 0
fi

work=$(mktemp -d)
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
# A check that fails removes the package it installed, so that the next check can run.
installed=
xvfb=
game=
stop_x() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  game= xvfb=
}
cleanup() {
  stop_x
  [ -n "$installed" ] && apt purge zorvanix >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

installed=yes
apt install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "apt-get install"; }
dpkg-query -L zorvanix | sort >"$work/files"
for f in /usr/games/zorvanix /usr/share/man/man6/zorvanix.6.gz \
  /usr/share/doc/zorvanix/copyright /usr/share/doc/zorvanix/README.md \
  /usr/share/icons/hicolor/256x256/apps/org.example.Zorvanix.png \
  /usr/share/applications/org.example.Zorvanix.desktop \
  /usr/share/metainfo/org.example.Zorvanix.metainfo.xml; do
  [ -f "$f" ] || fail "$f is not installed"
done

# The installed game, found on the PATH, in a folder of its own.
mkdir -p "$work/home" "$work/cwd"
version=$(cd "$work/cwd" && env -i PATH=/usr/bin:/bin:/usr/games HOME="$work/home" zorvanix --version)
[ "$version" = "zorvanix $(dpkg-query -W -f='${Version}' zorvanix)" ] || fail "--version said '$version'"
# A live start makes the data folder, then ends (status 1) as no window can open.
status=0
(cd "$work/cwd" && env -i PATH=/usr/bin:/bin:/usr/games HOME="$work/home" \
  SDL_VIDEODRIVER=no-such-driver zorvanix 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "a start without a window ended with status $status: $(cat "$work/err")"
[ -d "$work/home/.local/share/zorvanix" ] || fail "no data folder under HOME"
[ -z "$(ls -A "$work/cwd")" ] || fail "the game wrote into the folder it started in"

# The window's class is the one the desktop entry names, so that a dock or task bar puts
# the running game under the entry's icon: the installed game on an X server of our own.
entry=/usr/share/applications/org.example.Zorvanix.desktop
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wmclass" ] || fail "the desktop entry names no StartupWMClass"
# -displayfd: the server takes a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 600); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended: $(tail -n 1 "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not come up in a minute"
display=:$(head -n 1 "$work/display")
(cd "$work/cwd" && exec env -i PATH=/usr/bin:/bin:/usr/games HOME="$work/home" DISPLAY="$display" \
  SDL_AUDIODRIVER=dummy zorvanix --mute 2>"$work/window.err") &
game=$!
class=
for _ in $(seq 600); do
  class=$(xprop -display "$display" -name Zorvanix WM_CLASS 2>/dev/null) && break
  kill -0 "$game" 2>/dev/null || fail "the game ended without a window: $(cat "$work/window.err")"
  sleep 0.1
done
stop_x
# WM_CLASS(STRING) = "instance", "class"
case $class in
  *"= \"$wmclass\", \"$wmclass\"") ;;
  '') fail "no window named Zorvanix appeared in a minute" ;;
  *) fail "the window's class ($class) is not the desktop entry's StartupWMClass ($wmclass)" ;;
esac

installed=
apt purge zorvanix >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get purge"; }
if dpkg-query -W -f='${Status}' zorvanix 2>/dev/null | grep -q 'installed'; then
  fail "still installed after purge"
fi
while read -r f; do
  [ -d "$f" ] && continue # shared folders stay
  [ -e "$f" ] && fail "$f is left after removal"
done <"$work/files"
say "installed, ran and removed cleanly ($(wc -l <"$work/files") paths)"
