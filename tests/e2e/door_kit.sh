#!/usr/bin/env bash
# The kit as a door author gets it: `cmake --install` into a DESTDIR staging, then, outside
# the tree, the installed hello example built with find_package(DoorKit) and again with
# pkg-config alone; each run as a board of today runs a door: only a DOOR.SYS in the
# working directory (no KORVEX: the kit's built-in board), the caller on a socket. The
# caller is greeted by the drop file's name, the typed colour is answered, exit code 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

stage="$work/stage"
DESTDIR="$stage" cmake --install "$BUILD" --prefix /usr/local > "$work/install.log" ||
  fail "cmake --install: $(tail -5 "$work/install.log")"
prefix="$stage/usr/local"
[ -f "$prefix/lib/libdoorkit.a" ] || fail "no libdoorkit.a"
[ -f "$prefix/share/doorkit/sample-board/EVENTS.1" ] || fail "cmake --install left out the sample board"
# A build with the sanitizers made a library that needs them in the door's build too.
cxxflags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$BUILD/CMakeCache.txt")
[ -f "$prefix/include/doorkit/door.h" ] || fail "no doorkit/door.h"
# Only headers are installed, and no test support among them but the door authors' test
# kit, doorkit/testing.h.
find "$prefix/include" -type f ! -name '*.h' | grep . && fail "a file other than a header in include/"
find "$prefix/include" -path '*testing*' ! -path "$prefix/include/doorkit/testing.h" | grep . &&
  fail "test support installed as a header"

# With CMake: the example's own CMakeLists.txt, as installed.
cp -r "$prefix/share/doorkit/examples/hello" "$work/cmake-hello"
cmake -S "$work/cmake-hello" -B "$work/cmake-hello/build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$cxxflags" > "$work/cmake.log" 2>&1 || fail "configure: $(tail -5 "$work/cmake.log")"
grep -q "DoorKit_DIR:PATH=$prefix/lib/cmake/DoorKit" "$work/cmake-hello/build/CMakeCache.txt" ||
  fail "find_package(DoorKit) found another kit: $(grep DoorKit_DIR "$work/cmake-hello/build/CMakeCache.txt")"
cmake --build "$work/cmake-hello/build" > "$work/build.log" 2>&1 || fail "build: $(tail -5 "$work/build.log")"

# With pkg-config alone, the prefix taken from where doorkit.pc lies.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
flags=$(pkg-config --define-prefix --cflags --libs doorkit) || fail "pkg-config"
mkdir "$work/pc-hello"
c++ -std=c++20 $cxxflags "$prefix/share/doorkit/examples/hello/hello.cpp" $flags -o "$work/pc-hello/hello" ||
  fail "c++ with pkg-config's flags"

# The archive is position-independent: a shared object may hold a door.
cat > "$work/shared_door.cpp" << 'EOF2'
#include <doorkit/door.h>
int DoorMain(int argc, char** argv) {
  return kit::RunDoor(argc, argv, {"shared", "1.0", "A door in a shared object."},
                      [](kit::DoorRun& run) { kit::DoorStartup(run); });
}
EOF2
c++ -std=c++20 $cxxflags -shared -fPIC "$work/shared_door.cpp" $flags -o "$work/libshared_door.so" ||
  fail "libdoorkit.a linked into a shared object"

# The 52-line DOOR.SYS of a caller on COM1 of node 2, the sysop named on line 35.
door_sys() {
  python3 -c '
import sys
l = [""] * 52
l[0], l[1], l[3] = "COM1:", "38400", "2"
l[9], l[10], l[14], l[18], l[19], l[20] = "Dora Drop", "Port Ellis", "30", "45", "GR", "24"
l[34] = "Ted Sysop"
sys.stdout.write("".join(x + "\r\n" for x in l))' > "$1/DOOR.SYS"
}

expected=$(printf '\033[1;33;40mHello, Dora Drop!\033[0;37;40m\n\rYour favourite colour? blue\n\r\n\rSo it is blue.\n\r' | od -An -c)
for door in "$work/cmake-hello/build/hello" "$work/pc-hello/hello"; do
  name=${door#"$work/"}
  run="$work/run-${name%%/*}"
  mkdir "$run"
  door_sys "$run"
  rc=0
  (cd "$run" && env -u KORVEX DOORKIT_COM1=stdio DOORKIT_LOCAL=none DOORKIT_SOUND=none \
    python3 "$here/lib/door_caller.py" "$work/transcript" "colour? " blue -- \
    "$door" --dropfile DOOR.SYS 2> "$work/err") || rc=$?
  [ "$rc" = 0 ] || fail "$name ended with $rc: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "$name wrote on standard error: $(cat "$work/err")"
  got=$(od -An -c "$work/transcript")
  [ "$got" = "$expected" ] || fail "$name: the caller got$got"
  "$door" --version | grep -qx "hello 1.0 (door kit [0-9.]*)" || fail "$name --version"
done
echo "door_kit: all checks passed"
