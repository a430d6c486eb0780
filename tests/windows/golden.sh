#!/usr/bin/env bash
# The golden demos replayed headless by the Windows build's program under wine64, each
# run's screen, files and sound compared byte for byte with the Linux build's program
# playing the same demo (whose own outputs the golden test holds to the digests).
#   tests/windows/golden.sh WINDOWS_BUILD LINUX_BUILD
# Wine runs in a prefix of the Windows build's own (WINDOWS_BUILD/wine), never ~/.wine, and
# its server is ended when the script ends.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "${1:?the Windows build folder}" && pwd)
linux=$(cd "${2:?the Linux build folder}" && pwd)
exe=$win/app/zorvanix.exe
program=$linux/app/zorvanix
say() { printf 'windows/golden.sh: %s\n' "$*" >&2; }

[ -f "$exe" ] || { say "no $exe: build it with ./build.sh windows"; exit 1; }
[ -x "$program" ] || { say "no $program: build the Linux program first"; exit 1; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { say "wine64 is missing (./build.sh windows installs it)"; exit 1; }

# SDL2.dll beside the program, from the cross-built cache.
prefixes=$("$here/tools/windows/deps.sh" "$win")
sdl_dll=$(grep -m1 '/sdl2-' <<<"$prefixes")/bin/SDL2.dll
[ -f "$sdl_dll" ] || { say "no SDL2.dll in the cache: run ./build.sh windows"; exit 1; }

export WINEPREFIX=$win/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/bin"
cp "$exe" "$sdl_dll" "$work/bin/"
# A prefix made once, quietly, before the first timed run.
"$wine" cmd /c exit >/dev/null 2>&1 || true

failed=0
for demo in "$here"/tests/golden/demos/*.demo; do
  name=$(basename "$demo" .demo)
  for side in linux windows; do
    dir=$work/$name-$side
    mkdir -p "$dir/out"
    cp "$demo" "$dir/play.demo"
    args=(--headless --play play.demo --out out --screenshot last.png --wav sound.wav)
    if [ "$side" = linux ]; then
      (cd "$dir" && "$program" "${args[@]}" 2>"$dir/stderr") || echo "status $?" >>"$dir/stderr"
    else
      (cd "$dir" && timeout 600 "$wine" "$work/bin/zorvanix.exe" "${args[@]}" 2>"$dir/stderr") ||
        echo "status $?" >>"$dir/stderr"
    fi
  done
  a=$work/$name-linux
  b=$work/$name-windows
  # The Windows lock file stays (hidden) beside the table: it is no output of the game.
  rm -f "$b/out/.zorvanix.sco.lock" "$a/out/.zorvanix.sco.lock"
  if ! diff -r "$a" "$b" >"$work/diff" 2>&1; then
    say "$name: the Windows program plays it differently:"
    head -20 "$work/diff" >&2
    failed=1
  else
    say "$name: the same ($(cd "$b" && ls out | tr '\n' ' ')last.png sound.wav)"
  fi
done
exit "$failed"
