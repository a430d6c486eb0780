#!/usr/bin/env bash
# The Windows build's unit tests (its ctest, each program run by wine64), in a wine prefix of
# their own in the build (WINDOWS_BUILD/wine-units, never ~/.wine), whose server is ended
# when the script ends.
#   tests/windows/units.sh WINDOWS_BUILD [ctest options...]
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "${1:?the Windows build folder}" && pwd)
shift
jobs=${ZX_JOBS:-$(nproc 2>/dev/null || echo 2)}
say() { printf 'windows/units.sh: %s\n' "$*" >&2; }

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { say "wine64 is missing (./build.sh windows installs it)"; exit 1; }
grep -q '^ZX_TESTS:BOOL=ON' "$win/CMakeCache.txt" 2>/dev/null ||
  { say "$win has no tests: configure it with -DZX_TESTS=ON"; exit 1; }

# SDL2.dll where the test programs are found.
prefixes=$("$here/tools/windows/deps.sh" "$win")
sdl_dll=$(grep -m1 '/sdl2-' <<<"$prefixes")/bin/SDL2.dll
[ -f "$sdl_dll" ] || { say "no SDL2.dll in the cache: run ./build.sh windows"; exit 1; }

export WINEPREFIX=$win/wine-units WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The DLL's folder on wine's search path; no display, no sound card: SDL's dummy drivers
# where a test asks for none itself.
export WINEPATH="Z:$(dirname "$sdl_dll")"
unset DISPLAY WAYLAND_DISPLAY
cleanup() { "$wineserver" -k 2>/dev/null || true; }
trap cleanup EXIT
"$wine" cmd /c exit >/dev/null 2>&1 || true  # the prefix made once, before the tests

(cd "$win" && ctest --output-on-failure --timeout 600 -j"$jobs" "$@")
