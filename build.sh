#!/usr/bin/env bash
# Sets everything up on a Debian machine and then plays or tests.
#   ./build.sh play [options]   install what is missing, build, start the game
#   ./build.sh test             install what is missing, check formatting, build, run every
#                               test, clang-tidy's bug-finding checks, short fuzz runs, the
#                               sanitizer build and the Debian package
#   ./build.sh build            install and build only
#   ./build.sh lint             the formatting check and clang-tidy's bug-finding checks
#   ./build.sh package          build the Debian package (build-package/zorvanix_*.deb) and
#                               check it with lintian
#   ./build.sh golden           build, then refresh the golden demos' digests (only when
#                               the game is meant to play differently; say why in the commit)
#   ./build.sh web              install emscripten and build the browser's version: a folder
#                               of static files, build-web/site
#   ./build.sh windows          install MinGW-w64 and wine, cross-build SDL2 and GoogleTest
#                               for Windows from Debian's sources (once, into a cache), and
#                               cross-build the game in build-windows (app/zorvanix.exe)
#                               and package it: zorvanix-VERSION-win64.zip and -setup.exe
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=${ZX_JOBS:-$(nproc 2>/dev/null || echo 2)}  # ZX_JOBS=N: at most N at once
# xvfb, libx11-dev and libxtst-dev: the real-window test's own X server and its input;
# x11-utils: xprop, for the installed game's window class.
packages=(build-essential cmake pkg-config libsdl2-dev googletest libgtest-dev zlib1g-dev
  libpng-dev clang libclang-rt-dev clang-format clang-tidy
  xvfb x11-utils libxtst-dev libx11-dev
  desktop-file-utils appstream lintian dpkg-dev fakeroot file)

# The browser's version and its test: Debian's emscripten, and chromium driven by
# playwright-core from npm (tests/web/package.json) against a server run by python3.
web_packages=(emscripten chromium python3)

# The Windows build: Debian's MinGW-w64 (its posix-threads compilers) and zlib, wine to run
# what it makes, NSIS for the installer, and dpkg-dev for apt-get source. SDL2, GoogleTest and
# libpng are cross-built from the sources of the Linux build's own versions
# (tools/windows/deps.sh). build-essential: the icon tool, built for this machine; zip and
# unzip: the zip and its test; xvfb, pulseaudio and pulseaudio-utils: the sound test's own X
# server, sound server and recorder.
windows_packages=(build-essential cmake libsdl2-dev googletest libpng-dev dpkg-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 nsis zip unzip
  xvfb pulseaudio pulseaudio-utils)

say() { printf 'build.sh: %s\n' "$*" >&2; }

install_missing() {  # packages... (default: the desktop build's)
  (($#)) || set -- "${packages[@]}"
  local missing=() p
  for p in "$@"; do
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
  # Others may be running apt at the same time: wait for its lock rather than fail.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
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

# clang-format 14 and clang-tidy 14 are the versions the tree is kept to.
tool() {
  if command -v "$1-14" >/dev/null; then echo "$1-14"; else echo "$1"; fi
}

# Every C++ file of the tree, build folders left out.
cxx_files() {
  find "$here" \( -name .git -o -path "$here/build*" \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print
}

# Debian's emscripten runs its tools with node and finds their modules only in Debian's
# folder of node modules (the node on PATH may be another).
web_env() {
  local acorn
  acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn$') || true
  [ -n "$acorn" ] && export NODE_PATH="$(dirname "$acorn")${NODE_PATH:+:$NODE_PATH}"
  return 0
}

build_web() {
  install_missing "${web_packages[@]}"
  web_env
  say "web build (emscripten)"
  # The code compiled at -O2 rather than -Os: with Asyncify the program comes out smaller as
  # well as faster, and the first frame sooner (bench/web.mjs). Linked at -Os: the page's
  # script and the program shrink a little more, and run no slower.
  emcmake cmake -S "$here" -B "$here/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Os >/dev/null
  cmake --build "$here/build-web" -j"$jobs"
}

# The Windows build's folder, configured with the MinGW-w64 toolchain file and the cached
# libraries, the game cross-built there and packaged (tools/windows/package.sh); with
# "tests", its unit tests as well, which its ctest runs under wine (tests/windows/units.sh).
build_windows() {  # [tests]
  install_missing "${windows_packages[@]}"
  local prefixes tests=(-DZX_TESTS=OFF)
  prefixes=$("$here/tools/windows/deps.sh" "$here/build-windows" | paste -sd ';')
  if [ "${1:-}" = tests ]; then
    local wine
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    tests=(-DZX_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$wine")
  fi
  say "configuring the Windows build (MinGW-w64) in build-windows"
  configure build-windows -DCMAKE_TOOLCHAIN_FILE="$here/tools/windows/mingw64.cmake" \
    -DCMAKE_PREFIX_PATH="$prefixes" -DCMAKE_BUILD_TYPE=Release "${tests[@]}" -DZX_BENCH=OFF
  cmake --build "$here/build-windows" -j"$jobs"
  "$here/tools/windows/package.sh" "$here/build-windows"
}

# The Windows build's checks under wine, run in the background beside the Linux tests (most
# of their time is wine starting and real-time runs): the build with its unit tests and its
# packages, the golden demos against the Linux program's, the unit tests, the real window,
# its real sound, the installer. Their output goes to build-windows/checks.log;
# windows_checks_wait collects their status and shows the log when they failed.
windows_checks_log=$here/build-windows/checks.log
windows_checks_start() {
  install_missing "${windows_packages[@]}"  # in the foreground: apt is not for two at once
  mkdir -p "$here/build-windows"
  say "Windows checks under wine: started in the background (build-windows/checks.log)"
  (
    start=$SECONDS
    build_windows tests
    "$here/tests/windows/golden.sh" "$here/build-windows" "$here/build"
    "$here/tests/windows/units.sh" "$here/build-windows"
    "$here/tests/windows/window.sh" "$here/build-windows" "$here/build"
    "$here/tests/windows/sound.sh" "$here/build-windows" "$here/build"
    "$here/tests/windows/installer.sh" "$here/build-windows"
    say "Windows checks: $((SECONDS - start)) s"
  ) >"$windows_checks_log" 2>&1 &
  windows_checks_pid=$!
  # A run that stops early does not leave them going on (each script ends its own wine).
  trap 'kill "$windows_checks_pid" 2>/dev/null || true' EXIT
}
windows_checks_wait() {
  trap - EXIT
  if ! wait "$windows_checks_pid"; then
    cat "$windows_checks_log" >&2
    say "the Windows checks failed: their log is above and in build-windows/checks.log"
    exit 1
  fi
  say "Windows checks passed ($(tail -n 1 "$windows_checks_log" | sed 's/^build.sh: //'))"
}

# The browser test: playwright-core as tests/web/package-lock.json pins it, then the test,
# against the web build and the plain build (for the native pictures and replays).
test_web() {
  command -v npm >/dev/null || install_missing npm
  local npm_dir="$here/build-web/npm"
  mkdir -p "$npm_dir"
  cp "$here/tests/web/package.json" "$here/tests/web/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error >&2)
  say "browser test (chromium)"
  ZX_SITE="$here/build-web/site" ZX_NATIVE="$here/build" ZX_SOURCE="$here" ZX_NPM="$npm_dir" \
    node --test "$here/tests/web/"
}

check_format() {
  say "formatting (clang-format)"
  cxx_files | xargs -r "$(tool clang-format)" --dry-run -Werror
}

# clang-tidy's bug-finding checks (.clang-tidy) on the port's own code, with the compile
# commands of the build folder $1. The game's folders keep their own style and are left out.
check_tidy() {
  say "bug-finding checks (clang-tidy) on pc/, app/, tools/, bench/ and the golden tools"
  local log
  log=$(mktemp)
  # The web host's own files build with emscripten only (./build.sh web), the Windows ones
  # with MinGW-w64 only (./build.sh windows), not in this build.
  if ! find "$here/pc" "$here/app" "$here/tools" "$here/bench" "$here/tests/golden" \
    -name '*.cpp' ! \( -path "$here/pc/host/web/*" ! -name web_keys.cpp \) ! -path "$here/pc/windows/*" \
    ! -name web_main.cpp ! -name web_files.cpp -print0 |
    xargs -0 -r -n 1 -P "$jobs" "$(tool clang-tidy)" -p "$here/$1" --quiet >"$log" 2>&1; then
    grep -v -e 'warnings generated' -e '^Suppressed ' -e '^Use -header-filter' "$log" >&2
    rm -f "$log"
    say "clang-tidy found something: mend it, or turn the check off in .clang-tidy with a reason"
    exit 1
  fi
  rm -f "$log"
}

# The Debian package, built with Debian's hardening flags and checked by lintian. Prints
# the package's path on standard output.
package() {
  local cpp
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cpp="$(dpkg-buildflags --get CPPFLAGS)"
  configure build-package -DCMAKE_BUILD_TYPE=Release -DZX_TESTS=OFF -DZX_BENCH=OFF \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cpp" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cpp" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DZX_DEBIAN_DOCS=ON -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games
  cmake --build "$here/build-package" -j"$jobs" >&2
  rm -f "$here"/build-package/zorvanix_*.deb
  (cd "$here/build-package" && cpack -G DEB >&2)
  local deb
  deb=$(ls "$here"/build-package/zorvanix_*.deb)
  local root=()
  [ "$(id -u)" -eq 0 ] && root=(--allow-root)
  say "lintian $(basename "$deb")"
  lintian "${root[@]}" --fail-on error "$deb" >&2
  echo "$deb"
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
  lint)
    install_missing
    configure build -DCMAKE_BUILD_TYPE=Release
    check_format
    check_tidy build
    ;;
  test)
    install_missing
    check_format
    say "plain build"
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    windows_checks_start
    (cd "$here/build" && ctest --output-on-failure -j"$jobs")
    check_tidy build
    build_web
    test_web
    say "fuzzing the script, level-file and high-score readers"
    CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=Release -DZX_FUZZ=ON \
      -DZX_BENCH=OFF
    cmake --build "$here/build-fuzz" -j"$jobs" --target fuzz_script fuzz_level fuzz_hiscore
    for target in script level hiscore; do
      "$here/tests/fuzz/run.sh" "$here/build-fuzz" 20 "$target"
    done
    say "sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DZX_SANITIZE=ON -DZX_BENCH=OFF
    (cd "$here/build-asan" && ctest --output-on-failure -j"$jobs")
    say "Debian package: build, lintian, install and remove"
    deb=$(package)
    "$here/tests/install/package_check.sh" "$deb"
    windows_checks_wait
    ;;
  package)
    install_missing
    package
    ;;
  golden)
    install_missing
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build "$here/build" -j"$jobs" --target golden_digest
    "$here/tests/golden/refresh.sh" "$here/build"
    ;;
  web)
    build_web
    say "the page is in build-web/site; serve it with: python3 -m http.server -d build-web/site"
    ;;
  windows)
    build_windows
    ;;
  *)
    say "usage: ./build.sh play|test|build|lint|package|golden|web|windows"
    exit 2
    ;;
esac
