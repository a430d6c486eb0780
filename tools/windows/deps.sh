#!/usr/bin/env bash
# The libraries of the Windows build, cross-built once from Debian's own sources into a cache
# keyed by their versions: SDL2, and libpng for the tests, from their source packages (the
# versions of the installed libsdl2-dev and libpng-dev, fetched with apt-get source), and
# GoogleTest from the googletest package's /usr/src/googletest. Prints the install folders,
# one a line, for CMAKE_PREFIX_PATH.
#   tools/windows/deps.sh [BUILD_DIR]   (default: build-windows beside this tree)
# The cache is $ZX_CACHE, else $XDG_CACHE_HOME/zorvanix, else ~/.cache/zorvanix. ZX_JOBS=N
# builds with at most N jobs. Needs the packages that `./build.sh windows` installs.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$here/tools/windows/mingw64.cmake
build=${1:-$here/build-windows}
jobs=${ZX_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ -n "${ZX_CACHE:-}" ]; then
  cache=$ZX_CACHE
elif [ -n "${XDG_CACHE_HOME:-}" ] || [ -n "${HOME:-}" ]; then
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/zorvanix
else
  cache=$build/cache
fi
# Raised whenever the way a library is built here changes, so that an old build is not used.
recipe=1
triple=x86_64-w64-mingw32

say() { printf 'windows deps: %s\n' "$*" >&2; }
die() {
  say "$*"
  exit 1
}

for tool in "$triple-g++-posix" "$triple-strip" cmake apt-get dpkg-source; do
  command -v "$tool" >/dev/null || die "$tool is missing: ./build.sh windows installs it"
done

installed_version() {  # package: the source version of an installed package
  dpkg-query -W -f='${db:Status-Status} ${source:Version}\n' "$1" 2>/dev/null |
    sed -n 's/^installed //p'
}

# A deb-src entry for each of the machine's Debian binary entries (the same address, suites,
# components and key), in a folder of apt's own under the build. apt-get is pointed at it with
# its Dir:: options, so the machine's sources, lists and caches stay as they are.
apt_dir=$build/apt
write_sources() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # One-line entries: "deb [options] URI suite components".
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" && $0 ~ /\/debian(-security)?\/? / { $1 = "deb-src"; print }' \
      >"$apt_dir/sources.list" || true
  # deb822 stanzas: each one whose types hold "deb" and whose address is a Debian archive,
  # with its types made "deb-src".
  local parts=(/etc/apt/sources.list.d/*.sources)
  [ -e "${parts[0]}" ] || parts=()
  awk '
    function flush() {
      if (n && types ~ /(^|[ \t])deb([ \t]|$)/ && uris ~ /\/debian(-security)?\/?([ \t]|$)/ &&
          enabled !~ /^[ \t]*no/) {
        for (i = 1; i <= n; i++) print lines[i]
        print ""
      }
      n = 0; types = ""; uris = ""; enabled = ""
    }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { types = substr($0, 7); lines[++n] = "Types: deb-src"; next }
    /^URIs:/ { uris = substr($0, 6) }
    /^Enabled:/ { enabled = substr($0, 9) }
    { lines[++n] = $0 }
    END { flush() }
  ' "${parts[@]}" /dev/null >"$apt_dir/sources.list.d/debian-src.sources"
  [ -s "$apt_dir/sources.list" ] || [ -s "$apt_dir/sources.list.d/debian-src.sources" ] ||
    die "no Debian entry in the machine's apt sources to make a deb-src entry from"
  # apt downloads as its own user where there is one: let it write its folders.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown _apt "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  fi
}

apt_own() {  # apt-get or apt-cache, arguments...: with the build's own sources, lists, caches
  local tool=$1
  shift
  "$tool" -o Dir::Etc::SourceList="$apt_dir/sources.list" \
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" "$@"
}

# Builds into a fresh folder beside the cache entry and puts it in place only when whole, so a
# stopped build leaves nothing that looks done. One build at a time for each entry.
cached_build() {  # name, build function: prints the entry's folder
  local name=$1 fn=$2 dest=$cache/$1
  mkdir -p "$cache"
  exec 9>"$cache/$name.lock"
  flock 9
  if [ ! -e "$dest/.done" ]; then
    local tmp=$dest.part
    rm -rf "$tmp"
    mkdir -p "$tmp"
    "$fn" "$tmp" >&2
    touch "$tmp/.done"
    rm -rf "$dest"
    mv "$tmp" "$dest"
  fi
  exec 9>&-
  echo "$dest"
}

# The source of an installed package, unpacked: prints its folder. The version taken is noted
# in the install folder's debian-source.
fetch_source() {  # binary package, work folder, install folder
  local package=$1 work=$2 prefix=$3 start=$SECONDS source version
  source=$(dpkg-query -W -f='${source:Package}' "$package")
  version=$(installed_version "$package")
  rm -rf "$work"
  mkdir -p "$work"
  write_sources
  say "fetching Debian's source of $source $version"
  apt_own apt-get update -qq >&2
  # apt's user downloads into the folder it is run in.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$work"; fi
  # The mirror keeps only the newest revision: an older one installed here is gone once a
  # fix is out. Then the newest of the same upstream version is taken (Debian's fixes only).
  local versions
  versions=$(apt_own apt-cache showsrc "$source" | sed -n 's/^Version: //p')
  if ! grep -qxF "$version" <<<"$versions"; then
    local newest
    newest=$(awk -v up="${version%-*}-" 'index($0, up) == 1' <<<"$versions" | sort -V |
      tail -n 1)
    [ -n "$newest" ] || die "Debian's mirror has no source of $source ${version%-*}"
    say "the mirror no longer has $version: taking $newest"
    version=$newest
  fi
  (cd "$work" && apt_own apt-get source -qq "$source=$version") >"$work.log" 2>&1 ||
    die "apt-get source failed: $work.log"
  rm -f "$work.log"
  local src
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$source-*" | head -n 1)
  [ -n "$src" ] || die "apt-get source made no $source folder in $work"
  say "fetched in $((SECONDS - start)) s"
  echo "$source $version" >"$prefix/debian-source"
  echo "$src"
}

cmake_build() {  # name, source, install folder, cmake options...
  local name=$1 src=$2 prefix=$3 work=$build/$1-build start=$SECONDS
  shift 3
  say "cross-building $name (${jobs} jobs)"
  rm -rf "$work"
  if ! {
    cmake -S "$src" -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
      cmake --build "$work" -j"$jobs" && cmake --install "$work"
  } >"$work.log" 2>&1; then
    die "$name's build failed: $work.log"
  fi
  rm -rf "$work" "$work.log"
  say "$name cross-built in $((SECONDS - start)) s"
}

build_sdl2() {  # install folder
  local src
  src=$(fetch_source libsdl2-dev "$build/sdl2-source" "$1")
  cmake_build SDL2 "$src" "$1" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
  "$triple-strip" --strip-unneeded "$1/bin/SDL2.dll"
  rm -rf "$build/sdl2-source"
}

# The tests' reader of the pictures the game writes.
build_png() {  # install folder
  local src
  src=$(fetch_source libpng-dev "$build/png-source" "$1")
  cmake_build libpng "$src" "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF
  rm -rf "$build/png-source"
}

build_gtest() {  # install folder
  cmake_build GoogleTest /usr/src/googletest "$1" -DBUILD_SHARED_LIBS=OFF
}

mkdir -p "$build"
for package in libsdl2-dev googletest libpng-dev; do
  [ -n "$(installed_version $package)" ] ||
    die "$package is missing: ./build.sh windows installs it"
done
[ -d /usr/src/googletest ] || die "no /usr/src/googletest: the googletest package has it"

cached_build "sdl2-$(installed_version libsdl2-dev)-$triple-$recipe" build_sdl2
cached_build "googletest-$(installed_version googletest)-$triple-$recipe" build_gtest
cached_build "libpng-$(installed_version libpng-dev)-$triple-$recipe" build_png
