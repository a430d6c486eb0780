#!/usr/bin/env bash
# The Windows packages: the zip holds the program, SDL2.dll, README and licence and nothing
# else; the program and SDL2.dll need no DLL that Windows does not have; and the installer,
# run silently under wine64 for one player and for the whole machine, puts the same files in
# place with a Start-menu shortcut and an uninstaller entry, the installed program runs from
# there, and its uninstaller leaves nothing behind.
#   tests/windows/installer.sh WINDOWS_BUILD
# Wine runs in a prefix of its own (WINDOWS_BUILD/wine-installer, made afresh), never
# ~/.wine, and its server is ended when the script ends.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "${1:?the Windows build folder}" && pwd)
triple=x86_64-w64-mingw32
name=zorvanix
say() { printf 'windows/installer.sh: %s\n' "$*" >&2; }
failures=0
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$win/CMakeCache.txt")
base=$name-$version-win64
zip_file=$win/$base.zip
setup=$win/$base-setup.exe
for f in "$zip_file" "$setup"; do
  [ -f "$f" ] || { say "no $f: make it with ./build.sh windows"; exit 1; }
done
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { say "wine64 is missing (./build.sh windows installs it)"; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$win/wine-installer WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The zip: one folder, exactly these files.
expected=$(for f in LICENSE.txt README.txt SDL2.dll "$name.exe"; do echo "$base/$f"; done |
  LC_ALL=C sort)
listed=$(unzip -Z1 "$zip_file" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "the zip holds:"$'\n'"$listed"$'\n'"not:"$'\n'"$expected"
unzip -q "$zip_file" -d "$work/zip"
files=$work/zip/$base

# What the program and SDL2.dll load: SDL2.dll and Windows' own DLLs only (no C++ runtime,
# threads library or zlib of MinGW's).
system_dlls=" advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll"
system_dlls+=" setupapi.dll shell32.dll user32.dll version.dll winmm.dll "
imports() { "$triple-objdump" -p "$1" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]'; }
for binary in "$name.exe" SDL2.dll; do
  found=$(imports "$files/$binary")
  [ -n "$found" ] || fail "$binary: no DLL imports read"
  for dll in $found; do
    [ "$binary" = "$name.exe" ] && [ "$dll" = sdl2.dll ] && continue
    [[ "$system_dlls" == *" $dll "* ]] || fail "$binary needs $dll, which Windows does not have"
  done
  say "$binary loads: $(tr '\n' ' ' <<<"$found")"
done

# The program's resources, read back by windres: the ship's icon in its six sizes, the
# manifest's UTF-8 code page and per-monitor DPI awareness, and the project's version.
resources=$("$triple-windres" -i "$files/$name.exe" -O rc 2>&1) || fail "windres cannot read $name.exe"
grep -q 'RT_GROUP_ICON' <<<"$resources" && grep -q 'Has 6 elements' <<<"$resources" ||
  fail "$name.exe has no icon of six sizes"
grep -q '1 24 /\* RT_MANIFEST' <<<"$resources" || fail "$name.exe has no manifest"
grep -q '>UTF-8</activeCodePage>' <<<"$resources" || fail "the manifest asks for no UTF-8 code page"
grep -q '>PerMonitorV2' <<<"$resources" || fail "the manifest is not per-monitor DPI aware"
grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$resources" ||
  fail "$name.exe has no version information for $version"
grep -q 'FILEVERSION '"${version//./, }"', 0' <<<"$resources" ||
  fail "$name.exe's file version is not $version"

# A fresh prefix, made quietly.
rm -rf "$WINEPREFIX"
"$wine" cmd /c exit >/dev/null 2>&1 || true
"$wineserver" -w
drive=$WINEPREFIX/drive_c
user_dir=$(find "$drive/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
# The player's own programs folder is Windows' (a known folder, shared by every program
# installed for one player): there before, and left in place.
mkdir -p "$user_dir/AppData/Local/Programs"
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\'$name
# Everything in the prefix but its temporary files (where the uninstaller runs from).
snapshot() {
  (cd "$drive" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print |
    LC_ALL=C sort)
}
has_key() { "$wine" reg query "$1\\$key" >/dev/null 2>&1; }
entry() {  # hive, value name: the value in the program's uninstall entry
  "$wine" reg query "$1\\$key" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"
}

demo=$here/tests/golden/demos/mission1.demo
for mode in CurrentUser AllUsers; do
  if [ "$mode" = CurrentUser ]; then
    dir=$user_dir/AppData/Local/Programs/$name
    menu=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
    hive=HKCU
  else
    dir=$drive/Program\ Files/$name
    menu=$drive/ProgramData/Microsoft/Windows/Start\ Menu/Programs
    hive=HKLM
  fi
  failures_before=$failures
  snapshot >"$work/before"
  "$wine" "$setup" /S "/$mode" || fail "$mode: the installer ended with status $?"
  "$wineserver" -w
  for f in "$name.exe" SDL2.dll README.txt LICENSE.txt; do
    cmp -s "$files/$f" "$dir/$f" || fail "$mode: $dir/$f is not the zip's"
  done
  [ -f "$dir/uninstall.exe" ] || fail "$mode: no uninstaller in $dir"
  [ -f "$menu/$name.lnk" ] || fail "$mode: no Start-menu shortcut in $menu"
  has_key "$hive" || fail "$mode: no uninstall entry under $hive"
  [ "$(entry "$hive" DisplayVersion)" = "$version" ] ||
    fail "$mode: the uninstall entry's version is '$(entry "$hive" DisplayVersion)'"

  # The installed program, from its installed place: its version, and a demo played
  # headless, its last screen written under a name that is not ASCII (the manifest makes
  # the arguments UTF-8; without it they would come in the machine's code page).
  said=$(cd "$dir" && "$wine" "./$name.exe" --version 2>&1) || fail "$mode: --version failed"
  [ "$said" = "$name $version" ] || fail "$mode: --version said '$said'"
  mkdir -p "$work/$mode"
  cp "$demo" "$work/$mode/play.demo"
  shot="last screen ž.png"
  (cd "$work/$mode" && LC_ALL=C.UTF-8 "$wine" "$dir/$name.exe" --headless --play play.demo \
    --screenshot "$shot" 2>"$work/$mode/stderr") ||
    fail "$mode: the demo ended with status $?: $(head -3 "$work/$mode/stderr")"
  [ -s "$work/$mode/$shot" ] ||
    fail "$mode: no screenshot '$shot'; the demo wrote: $(cd "$work/$mode" && echo *)"

  # Removed as Windows' list of installed apps would, silently: its quiet uninstall command,
  # "program" then arguments.
  quiet=$(entry "$hive" QuietUninstallString)
  program=${quiet#\"}
  program=${program%%\"*}
  read -ra arguments <<<"${quiet#\"*\"}"
  [ -n "$program" ] && [ "${arguments[*]}" = "/$mode /S" ] ||
    fail "$mode: the quiet uninstall command is '$quiet'"
  "$wine" "$program" "${arguments[@]}" || fail "$mode: the uninstaller ended with status $?"
  "$wineserver" -w  # the uninstaller's copy of itself, which does the work
  [ ! -e "$dir" ] || fail "$mode: $dir is still there: $(ls -A "$dir" | tr '\n' ' ')"
  [ ! -e "$menu/$name.lnk" ] || fail "$mode: the Start-menu shortcut is still there"
  has_key "$hive" && fail "$mode: the uninstall entry is still there"
  snapshot >"$work/after"
  if ! diff "$work/before" "$work/after" >"$work/diff"; then
    fail "$mode: the uninstall left these behind:"$'\n'"$(grep '^[<>]' "$work/diff" | head -20)"
  fi
  ((failures > failures_before)) || say "$mode: installed in ${dir#"$drive"/}, ran from there, removed"
done
((failures == 0))
