#!/usr/bin/env bash
# The Windows build's packages, both from the same files: the zip (a folder to unpack
# anywhere) and the installer (tools/windows/installer.nsi).
#   tools/windows/package.sh [BUILD_DIR]   (default: build-windows beside this tree)
# Makes BUILD_DIR/zorvanix-VERSION-win64.zip and BUILD_DIR/zorvanix-VERSION-win64-setup.exe
# from BUILD_DIR/app/zorvanix.exe, SDL2.dll from tools/windows/deps.sh's cache, README and
# the licence. Needs zip and nsis (./build.sh windows installs them).
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build-windows}" && pwd)
triple=x86_64-w64-mingw32
name=zorvanix
say() { printf 'windows package: %s\n' "$*" >&2; }
die() {
  say "$*"
  exit 1
}

for tool in zip makensis "$triple-strip"; do
  command -v "$tool" >/dev/null || die "$tool is missing: ./build.sh windows installs it"
done
exe=$build/app/$name.exe
ico=$build/app/$name.ico
{ [ -f "$exe" ] && [ -f "$ico" ]; } || die "no $exe: build it with ./build.sh windows"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || die "no project version in $build/CMakeCache.txt"
sdl_dll=$(grep -m1 '/sdl2-' <<<"$("$here/tools/windows/deps.sh" "$build")")/bin/SDL2.dll
[ -f "$sdl_dll" ] || die "no SDL2.dll in the cache: run ./build.sh windows"

base=$name-$version-win64
stage=$build/package/$base
rm -rf "$build/package"
mkdir -p "$stage"
# The same zip from the same sources: the times (of the files, and the one strip writes into
# the program) are the last commit's, where there is one.
stamp=$(git -C "$here" log -1 --format=%ct 2>/dev/null || true)
SOURCE_DATE_EPOCH=${stamp:-0} "$triple-strip" --strip-all -o "$stage/$name.exe" "$exe"
cp "$sdl_dll" "$stage/SDL2.dll"
# Text files with Windows line ends, for every editor a player may open them with.
sed 's/$/\r/' "$here/README.md" >"$stage/README.txt"
sed 's/$/\r/' "$here/LICENSE" >"$stage/LICENSE.txt"
[ -n "$stamp" ] && find "$stage" -exec touch -h -d "@$stamp" {} +

zip_file=$build/$base.zip
setup=$build/$base-setup.exe
rm -f "$zip_file" "$setup"
(cd "$build/package" && find "$base" -type f | LC_ALL=C sort | zip -X -D -q -9 "$zip_file" -@)
say "made $(basename "$zip_file")"

makensis -V2 -NOCD -DNAME="$name" -DVERSION="$version" -DFILES="$stage" -DICON="$ico" \
  -DOUTFILE="$setup" "$here/tools/windows/installer.nsi" >&2
say "made $(basename "$setup")"
