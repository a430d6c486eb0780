#!/usr/bin/env bash
# Records the golden demos again, one game a mission, and refreshes their digests.
#   tests/golden/record.sh [BUILD_DIR]     (default: build; the golden tools must be built)
# The bot plays each game in the game itself and keeps a demo of it; the program then
# replays that demo headless with --record, and that recording is the golden demo. The
# missions are played in order on one high-score file, so later tables have entries.
# Only re-record when the demos themselves must change (the demo format, the bot); when
# the game changes on purpose, ./build.sh golden refreshes the digests alone.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bot=$build/tests/golden/golden_bot
program=$build/app/zorvanix
seeds=(0 1993 7 31 4242)  # the seed of each mission's game, by mission number

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/zorvanix.dat" "$work/"
for mission in 1 2 3 4; do
  plan=$work/plan$mission.txt
  "$bot" "$mission" "${seeds[$mission]}" "$work" "$plan"
  demo=$here/demos/mission$mission.demo
  (cd "$work" && "$program" --headless --play "$plan" --record "$demo")
  # The recording must be the bot's game, input for input.
  cmp -s "$plan" "$demo" || { echo "record.sh: mission $mission: recording differs" >&2; exit 1; }
done
"$here/refresh.sh" "$build"
