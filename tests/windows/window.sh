#!/usr/bin/env bash
# The Windows build's program in its real window under wine: the title, F1 starting a level,
# the mouse and keys reaching the game, F12's screenshot equal to the window, and the window
# closed with status 0 (tests/window/wine_window_test.cpp, built by the Linux build). Wine
# runs in a prefix of the Windows build's own (WINDOWS_BUILD/wine-window, never ~/.wine),
# whose server is ended when the script ends; the test starts and ends its own Xvfb.
#   tests/windows/window.sh WINDOWS_BUILD LINUX_BUILD
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "${1:?the Windows build folder}" && pwd)
linux=$(cd "${2:?the Linux build folder}" && pwd)
say() { printf 'windows/window.sh: %s\n' "$*" >&2; }

test=$linux/tests/window/wine_window_test
[ -x "$test" ] || { say "no $test: build the Linux build first"; exit 1; }
[ -f "$win/app/zorvanix.exe" ] || { say "no $win/app/zorvanix.exe: ./build.sh windows"; exit 1; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { say "wine64 is missing (./build.sh windows installs it)"; exit 1; }

prefixes=$("$here/tools/windows/deps.sh" "$win")
sdl_dll=$(grep -m1 '/sdl2-' <<<"$prefixes")/bin/SDL2.dll
[ -f "$sdl_dll" ] || { say "no SDL2.dll in the cache: run ./build.sh windows"; exit 1; }

export WINEPREFIX=$win/wine-window WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$win/app/zorvanix.exe" "$sdl_dll" "$work/"
# The prefix made once, with no display, before the timed steps; its server ended again, so
# that the game's starts afresh on the test's own display.
DISPLAY='' "$wine" cmd /c exit >/dev/null 2>&1 || true
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true

ZX_WINE=$wine ZX_WINDOWS_EXE=$work/zorvanix.exe "$test"
