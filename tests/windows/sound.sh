#!/usr/bin/env bash
# The Windows build's real sound under wine: a demo played in the real window, its tones
# going through wine's audio (WASAPI on wine's PulseAudio driver) into a null sink of a
# PulseAudio server of the test's own, whose monitor is recorded (parec): the sink runs on
# the system's clock, so the recording keeps the run's real time. The recording is matched
# against the WAV the game writes of the same demo (zx_tone_match: the same tones in order,
# their pitches, lengths and onsets). Wine runs in a prefix of the build's own
# (WINDOWS_BUILD/wine-sound, never ~/.wine), on an Xvfb of its own; the server, the
# recorder, Xvfb and that prefix's wineserver are ended with the script.
#   tests/windows/sound.sh WINDOWS_BUILD LINUX_BUILD [DEMO]
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "${1:?the Windows build folder}" && pwd)
linux=$(cd "${2:?the Linux build folder}" && pwd)
demo=${3:-$here/tests/golden/demos/mission3.demo}  # the shortest mission
say() { printf 'windows/sound.sh: %s\n' "$*" >&2; }

match=$linux/tests/zx_tone_match
[ -x "$match" ] || { say "no $match: build the Linux build first"; exit 1; }
[ -f "$win/app/zorvanix.exe" ] || { say "no $win/app/zorvanix.exe: ./build.sh windows"; exit 1; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { say "wine64 is missing (./build.sh windows installs it)"; exit 1; }
for tool in pulseaudio parec pactl Xvfb; do
  command -v "$tool" >/dev/null || { say "$tool is missing (./build.sh windows installs it)"; exit 1; }
done
prefixes=$("$here/tools/windows/deps.sh" "$win")
sdl_dll=$(grep -m1 '/sdl2-' <<<"$prefixes")/bin/SDL2.dll
[ -f "$sdl_dll" ] || { say "no SDL2.dll in the cache: run ./build.sh windows"; exit 1; }

work=$(mktemp -d)
pulse_pid="" xvfb_pid="" parec_pid=""
export WINEPREFIX=$win/wine-sound WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Every PulseAudio client here (wine's driver, parec, pactl) talks to the test's own server
# only, and none starts one of its own.
pulse=$work/pulse
export PULSE_RUNTIME_PATH=$pulse PULSE_STATE_PATH=$pulse PULSE_CONFIG_PATH=$pulse
export PULSE_SERVER=unix:$pulse/native PULSE_CLIENTCONFIG=$pulse/client.conf
end() {  # pid: ended and waited for
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  end "$parec_pid"
  end "$xvfb_pid"
  end "$pulse_pid"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$pulse" "$work/bin" "$work/run" "$work/ref/out"
cat >"$pulse/server.pa" <<PA
load-module module-null-sink sink_name=zx rate=44100 channels=2 format=s16le
load-module module-native-protocol-unix socket=$pulse/native auth-anonymous=1
set-default-sink zx
PA
echo 'autospawn = no' >"$pulse/client.conf"
HOME=$pulse pulseaudio -n -F "$pulse/server.pa" --daemonize=no --exit-idle-time=-1 \
  --disallow-exit --log-target=stderr 2>"$work/pulse.log" &
pulse_pid=$!
for _ in $(seq 100); do
  pactl list short sinks 2>/dev/null | grep -q zx && break
  kill -0 "$pulse_pid" 2>/dev/null || break
  sleep 0.1
done
pactl list short sinks 2>/dev/null | grep -q zx ||
  { say "the PulseAudio server did not start: $(grep -m1 '^E:' "$work/pulse.log")"; exit 1; }

cp "$win/app/zorvanix.exe" "$sdl_dll" "$work/bin/"
cp "$demo" "$work/run/play.demo"
cp "$demo" "$work/ref/play.demo"
(cd "$work/ref" && "$linux/app/zorvanix" --headless --play play.demo --out out --wav written.wav \
  2>stderr) || { say "the Linux program could not play the demo: $(cat "$work/ref/stderr")"; exit 1; }

# The prefix, made once, told to use the PulseAudio driver, with no display; its server ended
# again so that the game's starts afresh on the test's own display.
DISPLAY='' "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1 ||
  { say "could not set wine's audio driver in $WINEPREFIX"; exit 1; }
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { say "Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"; exit 1; }

parec -d zx.monitor --format=s16le --rate=44100 --channels=1 --file-format=wav \
  "$work/capture.wav" 2>"$work/parec.log" &
parec_pid=$!
say "playing $(basename "$demo") in the window, with its sound (real time)"
status=0
(cd "$work/run" && DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=wasapi \
  timeout 600 "$wine" "$work/bin/zorvanix.exe" --play play.demo --dir . --volume 100 \
  >stdout 2>stderr) || status=$?
"$wineserver" -k 2>/dev/null || true
end "$parec_pid"  # parec finishes its file when told to stop
parec_pid=""
if [ "$status" -ne 0 ] || [ -s "$work/run/stderr" ]; then
  say "the windowed run ended with status $status: $(head -c 2000 "$work/run/stderr")"
  exit 1
fi
[ -s "$work/capture.wav" ] ||
  { say "nothing was recorded from wine's audio: $(head -c 2000 "$work/parec.log")"; exit 1; }
# On a mismatch both WAVs are kept beside the build, to be listened to.
kept=$win/sound-mismatch
rm -rf "$kept"
"$match" "$work/capture.wav" "$work/ref/written.wav" || {
  mkdir -p "$kept" && cp "$work/capture.wav" "$work/ref/written.wav" "$kept/"
  say "the captured sound is not the written one's (both kept in $kept)"
  exit 1
}
