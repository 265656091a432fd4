#!/usr/bin/env bash
# `make install` as a sysop runs it, in a fresh clone: DESTDIR and PREFIX take the two
# programs (the door as sysop-pager, which shadows no Debian command), their manual pages
# (each renders with man -l), the sample board's text files, the kit's library with its
# public headers (door.h and what it includes), CMake package and doorkit.pc, the example
# doors' sources and the licence, the web page of `doorkit web` (with its terminal
# component where npm fetched it: install-deps --run does when npm is there), and nothing
# else; the
# installed door runs from there, on a board the installed tool makes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# The committed tree, as a clone has it; a tree that is no repository is built as it is.
src="$work/src"
if git -C "$root" rev-parse --git-dir > /dev/null 2>&1; then
  git clone -q "$root" "$src"
else
  src=$root
fi
dest="$work/dest"
make -C "$src" install BUILD="$work/build" DESTDIR="$dest" PREFIX=/usr/local > "$work/make.log" 2>&1 ||
  { tail -20 "$work/make.log"; fail "make install"; }
grep -q "Linking CXX executable.*_tests" "$work/make.log" && fail "make install built the tests"

share=usr/local/share/doorkit/sample-board
expected=$(cat << EOF2
usr/local/bin/doorkit
usr/local/bin/sysop-pager
usr/local/lib/libdoorkit.a
usr/local/lib/cmake/DoorKit/DoorKitConfig.cmake
usr/local/lib/cmake/DoorKit/DoorKitConfigVersion.cmake
usr/local/lib/cmake/DoorKit/DoorKitTargets.cmake
usr/local/lib/cmake/DoorKit/DoorKitTargets-relwithdebinfo.cmake
usr/local/lib/pkgconfig/doorkit.pc
usr/local/share/doc/doorkit/LICENSE
usr/local/share/doc/doorkit/NOTICES
usr/local/share/doc/doorkit-dev/LICENSE
usr/local/share/doc/doorkit-dev/NOTICES
$(cd "$src/examples" && find . -mindepth 2 -type f | sed 's|^\./|usr/local/share/doorkit/examples/|')
$(python3 "$src/scripts/public-headers" "$src" | sed 's|^doorkit/||; s|^|usr/local/include/doorkit/|')
usr/local/share/man/man1/doorkit.1
usr/local/share/man/man1/doorkit-web.1
usr/local/share/man/man1/sysop-pager.1
$(for f in index.html app.js app.css sw.js icon.svg; do echo "usr/local/share/doorkit/web/$f"; done)
$(if command -v npm > /dev/null; then for f in LICENSE xterm.css xterm.js; do echo "usr/local/share/doorkit/web/xterm/$f"; done; fi)
usr/local/share/man/man5/doorkit-board.5
usr/local/share/man/man7/doorkit-settings.7
$share/A.NFO
$share/EVENTS.1
$share/WORDWRAP.CFG
$share/conf/files/CONFDATA.1
$share/conf/main/CONFDATA.1
$share/conf/talk/CONFDATA.1
$(for f in CHATEND CHATSTA1 CHATSTAR LOGOFF NOTIME SPLIT; do echo "$share/text1/$f.ANS"; echo "$share/text1/$f.ASC"; done)
EOF2
)
got=$(cd "$dest" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$(echo "$expected" | LC_ALL=C sort)" ] ||
  fail "installed files differ: $(diff <(echo "$expected" | LC_ALL=C sort) <(echo "$got"))"
[ -x "$dest/usr/local/bin/sysop-pager" ] && [ -x "$dest/usr/local/bin/doorkit" ] ||
  fail "the programs are not executable"
# Installed without symbols; the build tree keeps them.
for p in sysop-pager doorkit; do
  readelf -S "$dest/usr/local/bin/$p" | grep -qE '\.(symtab|debug_info)' && fail "$p is not stripped"
done
readelf -S "$work/build/pager/pager" | grep -q '\.symtab' || fail "the build tree's door lost its symbols"

# Each manual page renders, without a warning from the formatter.
for page in "$dest"/usr/local/share/man/man*/*; do
  name=$(basename "$page")
  MANWIDTH=80 man --warnings -l "$page" > "$work/page.txt" 2> "$work/page.err" || fail "man -l $name"
  [ ! -s "$work/page.err" ] || fail "man -l $name: $(head -3 "$work/page.err")"
  grep -q "^NAME" "$work/page.txt" || fail "$name has no NAME section"
  grep -q "^SEE ALSO" "$work/page.txt" || fail "$name has no SEE ALSO section"
done

# The sample texts are the board's own, and none names a directory of the build.
grep -rlF "$work" "$dest/$share" && fail "a sample text names the build's directory"

# The installed door on a board the installed tool makes: the reason prompt, an empty
# reason, the normal end; its lines on standard error carry its installed name.
bin="$dest/usr/local/bin"
"$bin/doorkit" init "$work/board" > /dev/null || fail "installed doorkit init"
for f in $(cd "$dest/$share" && find . -type f); do
  cmp -s "$dest/$share/$f" "$work/board/$f" || fail "share/ holds another $f than doorkit init writes"
done
printf '\r' > "$work/keys"
rc=0
(cd "$work" && KORVEX="$work/board" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=none \
  DOORKIT_SCREEN_DUMP="$work/dump" timeout 30 "$bin/sysop-pager" 1 <&- > "$work/out" 2> "$work/err") ||
  rc=$?
[ "$rc" = 0 ] || fail "the installed door ended with $rc: $(cat "$work/err")"
grep -q "tYPE MORE tHEN NOthING!!" "$work/dump" || fail "the installed door's screen"
[ "$(od -An -tu1 -j71 -N1 "$work/board/NODE.1" | tr -d ' ')" = 6 ] || fail "NODE.1 after the run"
[ ! -s "$work/err" ] || fail "a normal end wrote on standard error: $(cat "$work/err")"
rc=0
env -u KORVEX DOORKIT_LOCAL=none "$bin/sysop-pager" 1 <&- > /dev/null 2> "$work/err" || rc=$?
[ "$rc" = 1 ] || fail "a refusal of the installed door ended with $rc"
[ "$(cat "$work/err")" = "sysop-pager: Set enviromentstring (e.g. SET KORVEX=C:\\KORVEX)" ] ||
  fail "the installed door's refusal: $(cat "$work/err")"
"$bin/sysop-pager" --version | grep -qx "sysop-pager 1.0 (door kit 1.2)" || fail "sysop-pager --version"
echo "install: all checks passed"
