#!/usr/bin/env bash
# `make package` as a packager runs it: two Debian packages, doorkit (the programs, their
# manual pages, the sample board) and doorkit-dev (the library, headers, CMake package,
# doorkit.pc, the example doors), each with the licence. As root they are installed with
# dpkg -i (the files listed), the installed door runs on a board the installed tool makes,
# the installed hello example builds with pkg-config and runs from a drop file alone, and
# dpkg -r removes every file again. Not as root, the install is skipped with a message.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
installed=()
cleanup() {
  [ ${#installed[@]} -eq 0 ] || dpkg -r "${installed[@]}" > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

make -C "$root" package BUILD="$BUILD" > "$work/make.log" 2>&1 || { tail -20 "$work/make.log"; fail "make package"; }
door_deb=$(ls "$BUILD"/packages/doorkit_*.deb)
dev_deb=$(ls "$BUILD"/packages/doorkit-dev_*.deb)
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep .; }
contents "$door_deb" > "$work/door.list"
contents "$dev_deb" > "$work/dev.list"
for f in /usr/bin/sysop-pager /usr/bin/doorkit /usr/share/man/man1/sysop-pager.1 \
  /usr/share/doorkit/sample-board/EVENTS.1 /usr/share/doc/doorkit/LICENSE; do
  grep -qx "$f" "$work/door.list" || fail "doorkit holds no $f"
done
for f in /usr/lib/libdoorkit.a /usr/include/doorkit/door.h /usr/lib/pkgconfig/doorkit.pc \
  /usr/lib/cmake/DoorKit/DoorKitConfig.cmake /usr/share/doorkit/examples/hello/hello.cpp \
  /usr/share/doc/doorkit-dev/LICENSE; do
  grep -qx "$f" "$work/dev.list" || fail "doorkit-dev holds no $f"
done
grep -q '^/usr/include/' "$work/door.list" && fail "doorkit holds headers"
# The programs go stripped; their symbols are in the -dbgsym package beside them.
dbg_deb=$(ls "$BUILD"/packages/doorkit-dbgsym_*.ddeb 2> /dev/null) || fail "no doorkit-dbgsym package"
mkdir "$work/door.x"
dpkg-deb -x "$door_deb" "$work/door.x"
for p in sysop-pager doorkit; do
  readelf -S "$work/door.x/usr/bin/$p" | grep -q '\.debug_info' && fail "$p is packaged with its symbols"
done
contents "$dbg_deb" | grep -q '^/usr/lib/debug/.build-id/.*\.debug$' || fail "doorkit-dbgsym holds no symbols"
grep -q '^/usr/bin/' "$work/dev.list" && fail "doorkit-dev holds programs"

if [ "$(id -u)" -ne 0 ]; then
  echo "package: the packages are built; installing them with dpkg needs root, skipped"
  exit 0
fi
for p in doorkit doorkit-dev; do
  if dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed"; then
    echo "package: $p is already installed on this machine; not touched, install check skipped"
    exit 0
  fi
done
installed=(doorkit-dev doorkit)
dpkg -i "$door_deb" "$dev_deb" > "$work/dpkg.log" 2>&1 || fail "dpkg -i: $(tail -5 "$work/dpkg.log")"
dpkg -L doorkit doorkit-dev > "$work/listed"
for f in $(cat "$work/door.list" "$work/dev.list"); do
  grep -qxF "$f" "$work/listed" || fail "dpkg -L does not list $f"
  [ -e "$f" ] || fail "$f is not there after dpkg -i"
done

# The installed door on a board the installed tool makes (as `make install`'s check runs it).
/usr/bin/doorkit init "$work/board" > /dev/null || fail "installed doorkit init"
printf '\r' > "$work/keys"
rc=0
(cd "$work" && KORVEX="$work/board" DOORKIT_LOCAL="keys:$work/keys" DOORKIT_SOUND=none \
  DOORKIT_SCREEN_DUMP="$work/dump" timeout 30 /usr/bin/sysop-pager 1 <&- > /dev/null 2> "$work/err") ||
  rc=$?
[ "$rc" = 0 ] || fail "the installed door ended with $rc: $(cat "$work/err")"
grep -q "tYPE MORE tHEN NOthING!!" "$work/dump" || fail "the installed door's screen"

# The installed example, built with the system's pkg-config and run from a drop file alone.
mkdir "$work/hello" "$work/run"
# A build with the sanitizers made a library that needs them in the door's build too.
cxxflags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$BUILD/CMakeCache.txt")
c++ -std=c++20 $cxxflags /usr/share/doorkit/examples/hello/hello.cpp $(pkg-config --cflags --libs doorkit) \
  -o "$work/hello/hello" || fail "hello against the installed doorkit-dev"
python3 -c '
l = [""] * 52
l[0], l[1], l[3], l[9], l[14], l[18], l[19], l[20] = "COM1:", "38400", "1", "Pat Package", "10", "5", "GR", "24"
open("'"$work/run/DOOR.SYS"'", "w", newline="").write("".join(x + "\r\n" for x in l))'
rc=0
(cd "$work/run" && env -u KORVEX DOORKIT_COM1=stdio DOORKIT_LOCAL=none DOORKIT_SOUND=none \
  python3 "$here/lib/door_caller.py" "$work/transcript" "colour? " green -- \
  "$work/hello/hello" --dropfile DOOR.SYS) || rc=$?
[ "$rc" = 0 ] || fail "hello from the package ended with $rc"
grep -q "Hello, Pat Package!" "$work/transcript" && grep -q "So it is green." "$work/transcript" ||
  fail "hello from the package: $(od -c "$work/transcript" | head)"

dpkg -r doorkit-dev doorkit > "$work/dpkg.log" 2>&1 || fail "dpkg -r: $(tail -5 "$work/dpkg.log")"
installed=()
for f in $(cat "$work/door.list" "$work/dev.list"); do
  [ -d "$f" ] && continue  # a directory Debian's own packages share (/usr/bin) stays
  [ ! -e "$f" ] || fail "$f is still there after dpkg -r"
done
[ ! -e /usr/include/doorkit ] && [ ! -e /usr/lib/cmake/DoorKit ] && [ ! -e /usr/share/doorkit ] ||
  fail "dpkg -r left the package's directories"
echo "package: $(wc -l < "$work/listed") paths installed and removed; all checks passed"
