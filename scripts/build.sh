#!/usr/bin/env bash
# Configures and builds one flavour of the program and its tests; the build's progress
# goes to standard error, the build folder is printed last on standard output.
#   scripts/build.sh [plain|asan|tsan|windows32|windows64] [--program] [extra cmake arguments...]
# windows32 and windows64 are the mingw-w64 cross builds (the Qt-free libraries, their
# tests and kelvatrix.exe).
# --program builds the program alone (a build folder made this way has no tests until a
# build without it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-plain}
shift || true
target=()
configure=()
if [ "${1:-}" = --program ]; then
  shift
  target=(--target kelvatrix)
fi

case "$flavour" in
  plain) dir=build;      sanitize="" ;;
  asan)  dir=build-asan; sanitize=address ;;
  tsan)  dir=build-tsan; sanitize=thread ;;
  windows32) dir=build-windows32; sanitize="" ;;
  windows64) dir=build-windows64; sanitize="" ;;
  *) echo "unknown build flavour '$flavour' (plain, asan, tsan, windows32 or windows64)" >&2; exit 2 ;;
esac
# The sanitizer builds compile at -O1 with line tables only: their reports still name
# file and line, the tests run as fast, and the build takes two thirds of the time.
case "$flavour" in
  asan|tsan) configure+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG") ;;
esac
# Every flavour but the normal one compiles a few files at once (a unity build): the test
# command builds five flavours from nothing, and this halves their time. The normal build
# stays file by file, so that a file that compiles only beside another is found there.
case "$flavour" in
  plain) configure+=(-DCMAKE_UNITY_BUILD=OFF) ;;
  *) configure+=(-DCMAKE_UNITY_BUILD=ON) ;;
esac
case "$flavour" in
  windows32) configure+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DKELVATRIX_WITH_QT=OFF) ;;
  windows64) configure+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DKELVATRIX_WITH_QT=OFF) ;;
esac

# The program alone needs no test packages: a new build folder for it leaves the tests
# out; one that has them keeps them.
if [ ${#target[@]} -gt 0 ]; then
  [ -f "$root/$dir/CMakeCache.txt" ] || configure+=(-DKELVATRIX_BUILD_TESTS=OFF)
else
  configure+=(-DKELVATRIX_BUILD_TESTS=ON)
fi

echo "Configuring $root/$dir" >&2
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVATRIX_SANITIZE="$sanitize" "${configure[@]}" "$@" >/dev/null
echo "Building $root/$dir ${target[*]}" >&2
cmake --build "$root/$dir" -j2 "${target[@]}" >&2
echo "$root/$dir"
