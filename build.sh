#!/usr/bin/env bash
# Sets everything up on a Debian machine and then plays or tests.
#   ./build.sh play [options]   install what is missing, build, start the game
#   ./build.sh test             install what is missing, build, run every test
#                               (plain build, a short fuzz run, sanitizer build)
#   ./build.sh build            install and build only
#   ./build.sh golden           build, then refresh the golden demos' digests (only when
#                               the game is meant to play differently; say why in the commit)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
packages=(build-essential cmake pkg-config libsdl2-dev googletest libgtest-dev zlib1g-dev
  libpng-dev clang libclang-rt-dev)

say() { printf 'build.sh: %s\n' "$*" >&2; }

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { say "need root or sudo to install: ${missing[*]}"; exit 1; }
    sudo=(sudo)
  fi
  say "installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

configure() {  # dir, extra cmake args...
  local dir=$1
  shift
  cmake -S "$here" -B "$here/$dir" "$@" >/dev/null
}

configure_and_build() {  # dir, extra cmake args...
  configure "$@"
  cmake --build "$here/$1" -j"$jobs"
}

cmd=${1:-play}
[ $# -gt 0 ] && shift
case "$cmd" in
  build)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    ;;
  play)
    install_missing
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build "$here/build" -j"$jobs" --target zorvanix  # the game only: it starts sooner
    exec "$here/build/app/zorvanix" "$@"
    ;;
  test)
    install_missing
    say "plain build"
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    (cd "$here/build" && ctest --output-on-failure -j"$jobs")
    say "fuzzing the script reader"
    CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=Release -DZX_FUZZ=ON \
      -DZX_BENCH=OFF
    cmake --build "$here/build-fuzz" -j"$jobs" --target fuzz_script
    "$here/tests/fuzz/run.sh" "$here/build-fuzz" 20
    say "sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DZX_SANITIZE=ON -DZX_BENCH=OFF
    (cd "$here/build-asan" && ctest --output-on-failure -j"$jobs")
    ;;
  golden)
    install_missing
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build "$here/build" -j"$jobs" --target golden_digest
    "$here/tests/golden/refresh.sh" "$here/build"
    ;;
  *)
    say "usage: ./build.sh play|test|build|golden"
    exit 2
    ;;
esac
