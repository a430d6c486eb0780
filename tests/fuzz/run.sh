#!/bin/sh
# Fuzzes the script reader for a while: run.sh BUILD_DIR [SECONDS]
# BUILD_DIR is configured with CC=clang CXX=clang++ -DZX_FUZZ=ON. New inputs go into
# BUILD_DIR/tests/fuzz/corpus, crashes into BUILD_DIR/tests/fuzz; the seeds here stay as they are.
set -eu
build=${1:?usage: run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "$build" && pwd)/tests/fuzz
bin="$out/fuzz_script"
if [ ! -x "$bin" ]; then
  echo "run.sh: no $bin (configure with CC=clang CXX=clang++ -DZX_FUZZ=ON and build fuzz_script)" >&2
  exit 2
fi
mkdir -p "$out/corpus"
cd "$out"
exec "$bin" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/script.dict" -print_final_stats=1 "$out/corpus" "$here/corpus"
