#!/bin/sh
# Fuzzes one target for a while: run.sh BUILD_DIR [SECONDS [NAME]]
# NAME is script (the default), level or hiscore. BUILD_DIR is configured with
# CC=clang CXX=clang++ -DZX_FUZZ=ON. New inputs go into BUILD_DIR/tests/fuzz/corpus/NAME,
# crashes into BUILD_DIR/tests/fuzz; the seeds here stay as they are.
set -eu
build=${1:?usage: run.sh BUILD_DIR [SECONDS [NAME]]}
seconds=${2:-60}
name=${3:-script}
here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "$build" && pwd)/tests/fuzz
bin="$out/fuzz_$name"
case $name in
  script) max_len=4096 ;;
  level) max_len=16384 ;;  # the shipped file is about 7 KiB
  hiscore) max_len=4096 ;;
  *) echo "run.sh: no fuzz target '$name' (script, level or hiscore)" >&2; exit 2 ;;
esac
if [ ! -x "$bin" ]; then
  echo "run.sh: no $bin (configure with CC=clang CXX=clang++ -DZX_FUZZ=ON and build fuzz_$name)" >&2
  exit 2
fi
set --
[ -f "$here/$name.dict" ] && set -- -dict="$here/$name.dict"
mkdir -p "$out/corpus/$name"
cd "$out"
exec "$bin" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/$name-" -print_final_stats=1 "$@" "$out/corpus/$name" "$here/corpus/$name"
