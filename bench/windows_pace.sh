#!/usr/bin/env bash
# The Windows build's pacing under wine64: a recorded mission played at real speed (SDL's
# dummy video and audio) against the delays the game asked for, which the Linux program's
# --wav of the same demo lasts. Wine's own start, the time --version takes, is taken off.
# Prints one markdown row. A sanity bound, not a target: wine is no measure of Windows.
#   bench/windows_pace.sh WINDOWS_BUILD LINUX_PROGRAM [DEMO]
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "${1:?the Windows build folder}" && pwd) || exit 1
linux=${2:?the Linux program}
demo=${3:-$root/tests/golden/demos/mission3.demo}
name="Windows build under wine64: a recorded mission's length against its asked delays"
target="within 1 % (a sanity bound)"
row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }
exes=("$win"/package/zorvanix-*-win64/zorvanix.exe)
exe=${exes[0]}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
linux=$(realpath "$linux" 2>/dev/null || echo "$linux")
if [ ! -f "$exe" ] || [ ! -x "$wine" ] || [ ! -x "$linux" ]; then
  row "$name" "not measured: no packaged .exe, wine64 or Linux program" "$target"
  exit 0
fi

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
now() { date +%s%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

cp "$demo" "$work/play.demo"
(cd "$work" && "$linux" --headless --play play.demo --wav asked.wav 2>/dev/null) || {
  row "$name" "not measured: the Linux program did not play the demo" "$target"
  exit 0
}
# The WAV's data lasts the game's timeline: its bytes after the 44-byte header, 16-bit mono.
rate=$(od -An -tu4 -j24 -N4 "$work/asked.wav" | tr -d ' ')
asked=$(awk -v n="$(stat -c %s "$work/asked.wav")" -v r="$rate" \
  'BEGIN { printf "%.3f", (n - 44) / 2 / r }')
"$wine" cmd /c exit >/dev/null 2>&1
t0=$(now)
"$wine" "$exe" --version >/dev/null 2>&1
t1=$(now)
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$wine" "$exe" --play play.demo \
  --dir . 2>"$work/stderr") || {
  head -3 "$work/stderr" >&2
  row "$name" "not measured: the .exe did not play the demo" "$target"
  exit 0
}
t2=$(now)
start=$(secs "$t0" "$t1")
played=$(secs "$t1" "$t2")
off=$(awk -v p="$played" -v s="$start" -v a="$asked" 'BEGIN { printf "%+.2f", (p - s - a) / a * 100 }')
row "$name" "$played s played for $asked s asked, less $start s of start: $off %" "$target"
