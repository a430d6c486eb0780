#!/usr/bin/env bash
# Builds the benchmarks and prints one markdown table: measure, figure, target.
# A row that cannot be measured says why. Takes about eight minutes with the build, and a
# minute and a half more for the Windows build's row (./build.sh windows, then wine).
#
#   bench/run.sh            (ZX_BENCH_BUILD=DIR to build elsewhere, ZX_SOAK_LONG=N frames)
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZX_BENCH_BUILD:-$root/build-bench}
soak_build=$build-soak
work=$(mktemp -d)
log=$work/log
xvfb_pid=""
pulse_pid=""
hog_pid=""

cleanup() {
  if [ -n "$hog_pid" ]; then kill "$hog_pid" 2>/dev/null; wait "$hog_pid" 2>/dev/null; fi
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null; wait "$pulse_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }   # a field of zx_bench_spawn's line
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }
verdict() { if below "$1" "$2"; then echo met; else echo MISSED; fi; }
# CPU time a process has run, all its threads, in ns (0 when it is not there).
proc_ns() {
  [ -n "$1" ] || { echo 0; return; }
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f", t }'
}
pct_of() { awk -v n="$1" -v w="$2" 'BEGIN { printf "%.2f", n / 1e7 / w }'; }  # ns over w s
# The sound server's latencies for the playing streams, every half second until stopped:
# one line of buffer + sink latency in us per look.
watch_latency() {
  while :; do
    pactl list sink-inputs 2>/dev/null | awk '/Buffer Latency/ { b = $3 } /Sink Latency/ {
      print b + $3 }'
    sleep 0.5
  done
}
median_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# ---- build ----
echo "building in $build ..." >&2
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZX_TESTS=OFF -DZX_BENCH=ON \
    >"$log" 2>&1; then
  echo "bench/run.sh: cmake could not configure $build:" >&2
  tail -20 "$log" >&2
  exit 1
fi
for t in zx_bench_spawn zx_bench_host zx_bench_present zx_bench_frames zx_bench_tones zorvanix; do
  cmake --build "$build" --target "$t" -j"$(nproc)" >>"$log" 2>&1 ||
    echo "bench/run.sh: $t did not build (its rows say so)" >&2
done
bin=$build/bench
game=$build/app/zorvanix
have() { [ -x "$1" ]; }
spawn=$bin/zx_bench_spawn

# ---- an X display: Xvfb, installed when missing ----
if ! command -v Xvfb >/dev/null 2>&1 && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "installing xvfb ..." >&2
  apt-get install -y -qq xvfb >>"$log" 2>&1 ||
    { apt-get update -qq >>"$log" 2>&1 && apt-get install -y -qq xvfb >>"$log" 2>&1; }
fi
x_display=""
x_why="Xvfb is not installed"
if command -v Xvfb >/dev/null 2>&1; then
  # -noreset: like a desktop, where other clients keep the server up; without it Xvfb
  # resets when the last client leaves and the next one waits for the reset.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>>"$log" &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$work/display" ]; then
    x_display=":$(tr -d '\n' <"$work/display")"
  else
    x_why="Xvfb did not start"
    xvfb_pid=""
  fi
fi
on_dummy() { env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@"; }
on_x() { env DISPLAY="$x_display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@"; }

# Files and scripts for the real game, in a folder of its own.
run_dir=$work/game
mkdir -p "$run_dir"
cp "$root/data/zorvanix.dat" "$run_dir/"
printf 'at 2\nend\n' >"$run_dir/first.txt"   # ends at the wait after the first picture
cat >"$run_dir/play.txt" <<'EOF'
seed 7
waitkey
key F3
at 6000
down KP9
mouse 30 -10
after 3000
mouse -40 25
after 3000
up KP9
key KP3
mouse 10 40
after 3000
end
EOF

echo >&2
echo "| measure | figure | target |"
echo "|---|---|---|"

# ---- delay accuracy (sdl host, dummy video) ----
if have "$bin/zx_bench_host"; then
  on_dummy "$bin/zx_bench_host" delay --label "sdl host, dummy video" --waits 2000 2>>"$log" ||
    row "delay(P) accuracy" "not measured: the bench program failed (see its output)" \
      "mean within 0.5 % of P, p99 < 0.3 ms"
else
  row "delay(P) accuracy" "not measured: zx_bench_host did not build" \
    "mean within 0.5 % of P, p99 < 0.3 ms"
fi

# ---- CPU use while presenting every frame ----
cpu_target="< 2 % of one core"
if have "$bin/zx_bench_host"; then
  on_dummy "$bin/zx_bench_host" cpu --label "dummy video" --seconds 5 2>>"$log" ||
    row "CPU use, dummy video" "not measured: the bench program failed" "$cpu_target"
  if [ -n "$x_display" ]; then
    on_x "$bin/zx_bench_host" cpu --label "Xvfb" --seconds 5 2>>"$log" ||
      row "CPU use, Xvfb" "not measured: the bench program failed" "$cpu_target"
  else
    row "CPU use, Xvfb" "not measured: $x_why" "$cpu_target"
  fi
else
  row "CPU use" "not measured: zx_bench_host did not build" "$cpu_target"
fi

# ---- cost of one present ----
if have "$bin/zx_bench_present"; then
  on_dummy "$bin/zx_bench_present" --label "dummy video" --count 2000 2>>"$log"
  if [ -n "$x_display" ]; then
    on_x "$bin/zx_bench_present" --label "Xvfb" --count 1000 2>>"$log"
  else
    row "one present, Xvfb" "not measured: $x_why" "< 0.3 ms"
  fi
else
  row "one present" "not measured: zx_bench_present did not build" "< 0.3 ms"
fi

# ---- process start to the first presented frame (Xvfb) ----
start_target="< 60 ms (median of 20)"
if [ -z "$x_display" ]; then
  row "start to first presented frame, Xvfb" "not measured: $x_why" "$start_target"
else
  if have "$bin/zx_bench_host"; then
    out=$(on_x "$spawn" --runs 20 -- "$bin/zx_bench_host" start 2>>"$log")
    ms=$(echo "$out" | field child_median)
    if [ "$(echo "$out" | field status)" = 0 ] && [ "$ms" != nan ]; then
      row "start to first presented frame, bench program on the sdl host, Xvfb" \
        "median $ms ms of 20 ($(verdict "$ms" 60))" "$start_target"
    else
      row "start to first presented frame, bench program, Xvfb" \
        "not measured: the runs failed ($out)" "$start_target"
    fi
  fi
  if have "$game"; then
    out=$(on_x "$spawn" --runs 20 --dir "$run_dir" -- "$game" --play first.txt 2>>"$log")
    ms=$(echo "$out" | field wall_ms_median)
    if [ "$(echo "$out" | field status)" = 0 ]; then
      row "zorvanix launch, first title frame, 1 ms and shut-down (whole process), Xvfb" \
        "median $ms ms of 20 (an upper bound of the start; $(verdict "$ms" 60))" "$start_target"
    else
      row "zorvanix start to first frame, Xvfb" "not measured: the runs failed ($out)" \
        "$start_target"
    fi
  else
    row "zorvanix start to first frame, Xvfb" "not measured: zorvanix did not build" \
      "$start_target"
  fi
fi

# ---- peak resident memory of the real game ----
mem_row() {  # label, spawn output
  local kib status
  kib=$(echo "$2" | field maxrss_kib)
  status=$(echo "$2" | field status)
  if [ "$status" = 0 ] && [ -n "$kib" ]; then
    local mib
    mib=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
    row "peak resident memory, $1" "$mib MiB ($(verdict "$mib" 40))" "< 40 MB"
  else
    row "peak resident memory, $1" "not measured: the run failed ($2)" "< 40 MB"
  fi
}
if have "$game"; then
  mem_row "zorvanix headless, a scripted game" \
    "$("$spawn" --dir "$run_dir" -- "$game" --headless --play play.txt 2>>"$log")"
  mem_row "zorvanix on the sdl host, dummy video, ~16 s scripted" \
    "$(on_dummy "$spawn" --dir "$run_dir" -- "$game" --play play.txt 2>>"$log")"
  if [ -n "$x_display" ]; then
    mem_row "zorvanix on the sdl host, Xvfb, ~16 s scripted" \
      "$(on_x "$spawn" --dir "$run_dir" -- "$game" --play play.txt 2>>"$log")"
  else
    row "peak resident memory, zorvanix on the sdl host, Xvfb" "not measured: $x_why" "< 40 MB"
  fi
else
  row "peak resident memory, zorvanix" "not measured: zorvanix did not build" "< 40 MB"
fi

# ---- the speaker synth: aliases of steady rendered tones, cost of a sample ----
synth_rows() {
  local target=">= 70 dB under the fundamental, 100..8000 Hz, 44.1 and 48 kHz"
  if ! cmake --build "$build" --target zx_bench_synth -j"$(nproc)" >>"$log" 2>&1; then
    row "strongest alias of the speaker synth" "not measured: zx_bench_synth did not build" \
      "$target"
  elif ! "$bin/zx_bench_synth" 2>>"$log"; then
    row "strongest alias of the speaker synth" "not measured: the bench program failed" "$target"
  fi
}
synth_rows

# ---- game frames per second, headless, one core ----
if have "$bin/zx_bench_frames"; then
  pin=""
  command -v taskset >/dev/null && pin="taskset -c 0"
  $pin "$bin/zx_bench_frames" --frames 200000 2>>"$log" ||
    row "game frames per second headless" "not measured: the bench program failed" \
      ">= 200,000 frames/s"
else
  row "game frames per second headless" "not measured: zx_bench_frames did not build" \
    ">= 200,000 frames/s"
fi

# ---- the soak run, longer than in the test run ----
soak_frames=${ZX_SOAK_LONG:-3000000}
if [ -f "$root/tests/game/soak_test.cpp" ]; then
  if cmake -S "$root" -B "$soak_build" -DCMAKE_BUILD_TYPE=Release -DZX_TESTS=ON -DZX_BENCH=OFF \
      >>"$log" 2>&1 && cmake --build "$soak_build" --target game_soak -j"$(nproc)" >>"$log" 2>&1
  then
    start=$(date +%s%N)
    if ZX_SOAK_FRAMES=$soak_frames "$soak_build/tests/game/game_soak" >"$work/soak" 2>&1; then
      secs=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
      row "soak run, seeded random play ($soak_frames frames)" "passed in $secs s" "(none: passes)"
    else
      row "soak run, seeded random play ($soak_frames frames)" \
        "FAILED: $(grep -m1 -E 'Failure|error' "$work/soak" | tr '|' '/' || true)" \
        "(none: passes)"
    fi
  else
    row "soak run" "not measured: game_soak did not build" "(none: passes)"
  fi
else
  row "soak run" "not measured: there is no soak test yet" "(none: passes)"
fi

# ---- sound and timing: pacing under load, the live speaker against --wav, CPU ----
# A PulseAudio server of our own with a null sink at the WAV's rate; the live output is
# recorded from its monitor.
if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v parec >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing pulseaudio ..." >&2
    apt-get install -y -qq pulseaudio pulseaudio-utils >>"$log" 2>&1 ||
      { apt-get update -qq >>"$log" 2>&1 &&
        apt-get install -y -qq pulseaudio pulseaudio-utils >>"$log" 2>&1; }
  fi
fi
pulse_why="pulseaudio is not installed"
audio=dummy
if command -v pulseaudio >/dev/null 2>&1 && command -v parec >/dev/null 2>&1; then
  export PULSE_RUNTIME_PATH=$work/pulse PULSE_STATE_PATH=$work/pulse PULSE_CONFIG_PATH=$work/pulse
  mkdir -p "$PULSE_RUNTIME_PATH"
  HOME=$work/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --log-target=stderr -L "module-null-sink sink_name=zx rate=44100 channels=1 format=s16le" \
    -L "module-native-protocol-unix auth-anonymous=1" 2>>"$log" &
  pulse_pid=$!
  pulse_why="the PulseAudio server did not start"
  for _ in $(seq 50); do
    if pactl list short sinks 2>/dev/null | grep -q zx; then audio=pulseaudio; break; fi
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ "$audio" = pulseaudio ] || pulse_pid=""
fi
on_x_sound() { env DISPLAY="$x_display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=$audio "$@"; }

# Frame pacing with a CPU hog on another core: the hog on the first core, the program on the
# others.
pace_target="mean within 0.05 % in every run"
cores=$(nproc)
if [ -z "$x_display" ]; then
  row "frame pacing with a CPU hog" "not measured: $x_why" "$pace_target"
elif ! have "$bin/zx_bench_host"; then
  row "frame pacing with a CPU hog" "not measured: zx_bench_host did not build" "$pace_target"
else
  pin_hog="" pin_run=""
  if command -v taskset >/dev/null && [ "$cores" -ge 2 ]; then
    pin_hog="taskset -c 0"
    pin_run="taskset -c 1-$((cores - 1))"
  fi
  $pin_hog sh -c 'while :; do :; done' &
  hog_pid=$!
  for run in 1 2 3; do
    on_x_sound $pin_run "$bin/zx_bench_host" pace --seconds 20 \
      --label "run $run of 3, 20 s, Xvfb, sound $audio, a CPU hog on another core" 2>>"$log" ||
      row "frame pacing, run $run" "not measured: the bench program failed" "$pace_target"
  done
  kill "$hog_pid" 2>/dev/null
  wait "$hog_pid" 2>/dev/null
  hog_pid=""
fi

# A whole game played live in an X window into the null sink, against its own --wav; the
# same run gives the CPU figure.
demo=$root/tests/golden/demos/mission1.demo
cpu_goal="1 % of one core or less"
if [ -z "$x_display" ]; then
  row "live speaker against --wav; CPU while playing" "not measured: $x_why" "$cpu_goal"
elif ! have "$game"; then
  row "live speaker against --wav; CPU while playing" "not measured: zorvanix did not build" \
    "$cpu_goal"
else
  recorded=""
  if [ "$audio" = pulseaudio ]; then
    parec -d zx.monitor --format=s16le --rate=44100 --channels=1 --raw >"$work/live.raw" \
      2>>"$log" &
    parec_pid=$!
    sleep 0.3
  fi
  # The X server's and the sound server's time over the same run, and the server's latency.
  : >"$work/latency"
  [ "$audio" = pulseaudio ] && { watch_latency >"$work/latency" & latency_pid=$!; }
  x0=$(proc_ns "$xvfb_pid") p0=$(proc_ns "$pulse_pid") t0=$(date +%s%N)
  out=$(on_x_sound "$spawn" --threads --dir "$run_dir" -- "$game" --play "$demo" \
    --wav "$work/run.wav" 2>>"$log")
  x_ns=$(($(proc_ns "$xvfb_pid") - x0)) p_ns=$(($(proc_ns "$pulse_pid") - p0))
  span=$(awk -v a="$t0" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  [ -n "${latency_pid:-}" ] && { kill "$latency_pid" 2>/dev/null; wait "$latency_pid" 2>/dev/null; }
  if [ "$audio" = pulseaudio ]; then
    sleep 0.3
    kill "$parec_pid" 2>/dev/null
    wait "$parec_pid" 2>/dev/null
    recorded=yes
  fi
  if [ "$(echo "$out" | field status)" != 0 ]; then
    row "live speaker against --wav; CPU while playing" "not measured: the run failed ($out)" \
      "$cpu_goal"
  else
    wall=$(echo "$out" | field wall_ms_median)
    cpu=$(echo "$out" | field cpu_ms_median)
    wakeups=$(echo "$out" | field wakeups_median)
    pct=$(awk -v c="$cpu" -v w="$wall" 'BEGIN { printf "%.2f", c / w * 100 }')
    per_s=$(awk -v n="$wakeups" -v w="$wall" 'BEGIN { printf "%.0f", n / w * 1000 }')
    secs=$(awk -v w="$wall" 'BEGIN { printf "%.0f", w / 1000 }')
    row "CPU while playing in an X window (a whole game, $secs s, Xvfb, sound $audio)" \
      "$pct % of one core, $per_s wake-ups a second ($(verdict "$pct" 1.005))" "$cpu_goal"
    x_pct=$(pct_of "$x_ns" "$span") p_pct=$(pct_of "$p_ns" "$span")
    sum_pct=$(awk -v a="$pct" -v b="$x_pct" -v c="$p_pct" 'BEGIN { printf "%.2f", a + b + c }')
    row "the same run: the X server (the benchmark's Xvfb)" "$x_pct % of one core" \
      "(none: part of the sum)"
    if [ "$audio" = pulseaudio ]; then
      row "the same run: the sound server (the benchmark's PulseAudio, recording the sink too)" \
        "$p_pct % of one core" "(none: part of the sum)"
    fi
    row "the same run: game + X server + sound server" \
      "$sum_pct % of one core ($(verdict "$sum_pct" 2.505))" "2.5 % of one core or less"
    lead=$(on_dummy "$bin/zx_bench_host" lead 2>>"$log" | field lead_ms)
    device_us=$(median_of "$work/latency")
    if [ -n "$lead" ] && [ -n "$device_us" ]; then
      key_ms=$(awk -v l="$lead" -v d="$device_us" 'BEGIN { printf "%.1f", l + d / 1000 }')
      row "key press to tone out of the device: the timeline's lead + the server's latency" \
        "$lead ms + $(awk -v d="$device_us" 'BEGIN { printf "%.1f", d / 1000 }') ms (median of \
$(wc -l <"$work/latency") looks: buffer + sink) = $key_ms ms ($(verdict "$key_ms" 40.05))" \
        "40 ms or less"
    else
      row "key press to tone out of the device" "not measured: ${lead:+no latency read}${lead:-\
zx_bench_host lead failed}" "40 ms or less"
    fi
    # The same run by thread: the game's own (its frames and presents) and the sound's.
    echo "$out" | sed -n 's/^thread //p' | while read -r tcpu twake tname; do
      tname=${tname#name=}
      tpct=$(awk -v c="${tcpu#cpu_ms=}" -v w="$wall" 'BEGIN { printf "%.2f", c / w * 100 }')
      tper=$(awk -v n="${twake#wakeups=}" -v w="$wall" 'BEGIN { printf "%.0f", n / w * 1000 }')
      row "the same run, thread $tname" "$tpct % of one core, $tper wake-ups a second" \
        "(none: where the CPU row's time goes)"
    done
    # The window's size counts: the same game again at 640 x 480, recorded the same way.
    if [ -n "$recorded" ]; then
      parec -d zx.monitor --format=s16le --rate=44100 --channels=1 --raw >/dev/null 2>>"$log" &
      parec_pid=$!
      sleep 0.3
    fi
    small=$(on_x_sound "$spawn" --dir "$run_dir" -- "$game" --play "$demo" --scale 2 \
      --wav "$work/small.wav" 2>>"$log")
    if [ -n "$recorded" ]; then
      kill "$parec_pid" 2>/dev/null
      wait "$parec_pid" 2>/dev/null
    fi
    if [ "$(echo "$small" | field status)" = 0 ]; then
      swall=$(echo "$small" | field wall_ms_median)
      spct=$(awk -v c="$(echo "$small" | field cpu_ms_median)" -v w="$swall" \
        'BEGIN { printf "%.2f", c / w * 100 }')
      sper=$(awk -v n="$(echo "$small" | field wakeups_median)" -v w="$swall" \
        'BEGIN { printf "%.0f", n / w * 1000 }')
      row "for comparison: the same game in a 640 x 480 window (--scale 2)" \
        "$spct % of one core, $sper wake-ups a second" "(none: the CPU row at a smaller window)"
    fi
    if have "$bin/zx_bench_host"; then
      wake=$(on_dummy "$bin/zx_bench_host" wake --waits 5000 2>>"$log" | field wake_us)
      if [ -n "$wake" ]; then
        floor=$(awk -v u="$wake" -v n="$per_s" 'BEGIN { printf "%.2f", u * n / 1e4 }')
        row "for comparison: one bare timed wake-up on this machine" \
          "$wake us of CPU; $per_s of them a second alone cost $floor % of one core" \
          "(none: the floor under the CPU row)"
      fi
    fi
    if [ -n "$recorded" ] && have "$bin/zx_bench_tones"; then
      "$bin/zx_bench_tones" "$work/run.wav" "$work/live.raw" \
        --label "a whole game, Xvfb, PulseAudio null sink" 2>>"$log" ||
        row "live speaker against --wav" "not measured: the comparison failed" \
          "every tone equal to the sample"
    else
      row "live speaker against --wav" "not measured: $pulse_why" "every tone equal to the sample"
    fi
  fi
fi

# ---- for comparison: a DOS emulator idling at its prompt, in the same X and sound servers ----
emu_seconds=${ZX_EMU_SECONDS:-30}
if [ -z "${sum_pct:-}" ]; then
  row "for comparison: dosbox at its prompt" "not measured: the game's run was not" "(none)"
elif ! command -v dosbox >/dev/null 2>&1; then
  row "for comparison: dosbox at its prompt" "not measured: dosbox is not installed" "(none)"
else
  mkdir -p "$work/emu"
  # Its SDL 1.2 names the PulseAudio driver "pulse".
  HOME=$work/emu DISPLAY="$x_display" SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=$([ "$audio" = pulseaudio ] && echo pulse || echo dummy) \
    dosbox >/dev/null 2>&1 &
  emu_pid=$!
  sleep 3  # past its start
  if kill -0 "$emu_pid" 2>/dev/null; then
    parec -d zx.monitor --format=s16le --rate=44100 --channels=1 --raw >/dev/null 2>>"$log" &
    parec_pid=$!
    e0=$(proc_ns "$emu_pid") x0=$(proc_ns "$xvfb_pid") p0=$(proc_ns "$pulse_pid")
    w0=$(cat /proc/"$emu_pid"/task/*/status | awk '/^voluntary/ { n += $2 } END { print n }')
    t0=$(date +%s%N)
    sleep "$emu_seconds"
    e_ns=$(($(proc_ns "$emu_pid") - e0)) x_ns=$(($(proc_ns "$xvfb_pid") - x0))
    p_ns=$(($(proc_ns "$pulse_pid") - p0))
    w1=$(cat /proc/"$emu_pid"/task/*/status | awk '/^voluntary/ { n += $2 } END { print n }')
    span=$(awk -v a="$t0" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    kill "$parec_pid" "$emu_pid" 2>/dev/null
    wait "$parec_pid" "$emu_pid" 2>/dev/null
    e_pct=$(pct_of "$e_ns" "$span") ex_pct=$(pct_of "$x_ns" "$span") ep_pct=$(pct_of "$p_ns" "$span")
    e_sum=$(awk -v a="$e_pct" -v b="$ex_pct" -v c="$ep_pct" 'BEGIN { printf "%.2f", a + b + c }')
    e_wake=$(awk -v a="$w0" -v b="$w1" -v w="$span" 'BEGIN { printf "%.0f", (b - a) / w }')
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
    row "for comparison: dosbox idling at its prompt ($emu_seconds s, the same Xvfb and sound server)" \
      "itself $e_pct %, $e_wake wake-ups a second; X server $ex_pct %; sound server $ep_pct %; \
sum $e_sum %" "(none: the game against it below)"
    row "the game against dosbox idling (game / dosbox)" \
      "itself $(ratio "$pct" "$e_pct"), with X and sound $(ratio "$sum_pct" "$e_sum")" \
      "(none: below 1 is less)"
  else
    row "for comparison: dosbox at its prompt" "not measured: it did not start" "(none)"
  fi
fi

# ---- the Windows build under wine64 ----
if "$root/build.sh" windows >>"$log" 2>&1; then
  "$root/bench/windows_pace.sh" "$root/build-windows" "$game" 2>>"$log"
else
  row "Windows build under wine64" "not measured: ./build.sh windows failed" "(see its rows)"
fi

# ---- the web build in headless chromium ----
npm_dir=$root/build-web/npm
if "$root/build.sh" web >>"$log" 2>&1 && mkdir -p "$npm_dir" &&
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$npm_dir/" &&
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error) >>"$log" 2>&1; then
  node "$root/bench/web.mjs" "$root/build-web/site" "$npm_dir" 2>>"$log" ||
    row "web page figures" "not measured: bench/web.mjs failed" "(see its rows)"
else
  row "web page figures" "not measured: the web build or playwright-core failed" "(see its rows)"
fi
