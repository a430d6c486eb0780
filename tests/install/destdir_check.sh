#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR, checks every file it installs, and runs the
# installed game from there with HOME and the XDG folders in a temporary place.
#   tests/install/destdir_check.sh BUILD_DIR SOURCE_DIR APP_ID
set -euo pipefail

build=$1
source=$2
id=$3
say() { printf 'destdir_check: %s\n' "$*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest=$work/dest

DESTDIR=$dest cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

# Exactly these files, nothing else.
expected="usr/bin/zorvanix
usr/share/applications/$id.desktop
usr/share/doc/zorvanix/LICENSE
usr/share/doc/zorvanix/README.md"
for s in 128 16 256 32 48 64; do
  expected+=$'\n'"usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
done
expected+=$'\n'"usr/share/man/man6/zorvanix.6.gz
usr/share/metainfo/$id.metainfo.xml"
actual=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(echo "$expected" | LC_ALL=C sort)" ] ||
  fail "installed files differ:"$'\n'"$(diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual"))"

cmp -s "$dest/usr/share/doc/zorvanix/LICENSE" "$source/LICENSE" || fail "LICENSE differs"
grep -q '^MIT License$' "$source/LICENSE" || fail "LICENSE is not the MIT licence"
desktop-file-validate "$dest/usr/share/applications/$id.desktop" || fail "desktop entry"
grep -qx 'Categories=Game;ArcadeGame;' "$dest/usr/share/applications/$id.desktop" ||
  fail "desktop entry categories"
grep -qx "Icon=$id" "$dest/usr/share/applications/$id.desktop" || fail "desktop entry icon"
appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "AppStream metainfo"; }
for s in 16 32 48 64 128 256; do
  file "$dest/usr/share/icons/hicolor/${s}x${s}/apps/$id.png" |
    grep -q "PNG image data, $s x $s, 8-bit/color RGBA" || fail "icon ${s}x${s}"
done

# The manual page lists the options --help lists, no more and no fewer.
man=$work/zorvanix.6
gzip -dc "$dest/usr/share/man/man6/zorvanix.6.gz" >"$man" || fail "manual page is not gzip"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -qx "\.SH $section" "$man" || fail "manual page has no $section section"
done
help_options=$("$dest/usr/bin/zorvanix" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p' | LC_ALL=C sort)
man_options=$(sed -n '/^\.SH OPTIONS$/,/^\.SH /p' "$man" | sed -n '/^\.TP$/{n;p}' |
  sed -n 's/^\.BI\{0,1\} \\-\\-\([a-z-]*\).*/--\1/p' | LC_ALL=C sort)
[ -n "$help_options" ] || fail "--help lists no options"
[ "$help_options" = "$man_options" ] ||
  fail "options differ (--help < > manual):"$'\n'"$(diff <(echo "$help_options") <(echo "$man_options"))"

# The installed game, run from an empty folder, makes its folder where the README says and
# finds its own levels built in.
home=$work/home
mkdir -p "$home" "$work/cwd" "$work/out"
# ZX_NO_MESSAGE_BOX: a start that fails shows no box waiting for a click.
run() { (cd "$work/cwd" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" ZX_NO_MESSAGE_BOX=1 "$@"); }
# A live start makes the folder first; with a video driver that does not exist it then ends
# at once (status 1) without a window.
status=0
run env SDL_VIDEODRIVER=no-such-driver "$dest/usr/bin/zorvanix" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "a start without a window ended with status $status: $(cat "$work/err")"
grep -q "cannot open a window" "$work/err" || fail "a start without a window said: $(cat "$work/err")"
[ -d "$home/.local/share/zorvanix" ] || fail "no ~/.local/share/zorvanix"
[ -z "$(ls -A "$work/cwd")" ] || fail "the game wrote into the folder it started in"
# With XDG_DATA_HOME set, the folder is made there and nothing under HOME.
rm -rf "$home/.local"
status=0
run env SDL_VIDEODRIVER=no-such-driver XDG_DATA_HOME="$work/xdg-data" \
  XDG_CONFIG_HOME="$work/xdg-config" "$dest/usr/bin/zorvanix" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "a start without a window ended with status $status: $(cat "$work/err")"
[ -d "$work/xdg-data/zorvanix" ] || fail "no \$XDG_DATA_HOME/zorvanix"
[ -z "$(ls -A "$home")" ] || fail "with XDG_DATA_HOME set, the game wrote under HOME: $(ls -A "$home")"
printf 'waitkey\nkey F1\nat 2000\nkey Escape\nend\n' >"$work/script.txt"
run env XDG_DATA_HOME="$work/data" "$dest/usr/bin/zorvanix" --headless --play "$work/script.txt" \
  --out "$work/out" 2>"$work/err" || fail "scripted run: $(cat "$work/err")"
cmp -s "$work/out/zorvanix.dat" "$source/data/zorvanix.dat" ||
  fail "the installed game did not write its built-in levels"
[ -z "$(ls -A "$work/cwd")" ] || fail "the scripted run wrote into the folder it started in"
[ ! -e "$work/data" ] || fail "a demo being played made the data folder"
say "installed $(echo "$actual" | wc -l) files; the installed game ran from them"
