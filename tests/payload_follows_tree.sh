#!/bin/sh
# payload_follows_tree.sh <cmake> <source folder>: the payload table of a
# scratch build follows its tree. A file renamed with mv keeps its time,
# a removed file leaves nothing newer than the table, an added one is
# newer: after each change one build must give the table of the new tree.
# The scratch project builds the generator and the table with the
# project's own payload/ and cmake/ files.
set -eu
cmake=$1
src=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvex_payload_follows-XXXXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/libraries/Alpha" "$tree/cores/tolvex"
printf 'tool\n' > "$tree/tolvex.exe"
printf 'alpha\n' > "$tree/libraries/Alpha/Alpha.h"
printf 'main\n' > "$tree/cores/tolvex/main.cpp"
mkdir "$work/project"
cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(payload_follows CXX)
set(CMAKE_CXX_STANDARD 17)
set(TOLVEX_PAYLOAD_DIR "$tree")
include("$src/cmake/HostTools.cmake")
include("$src/cmake/Payload.cmake")
add_subdirectory("$src/payload" payload)
add_executable(names names.cpp)
target_link_libraries(names PRIVATE tolvex_payload)
CMAKE
cat > "$work/project/names.cpp" <<'CPP'
#include <stdint.h>
#include <stdio.h>
extern const int PAYLOAD_COUNT;
extern const char *const payload_name[];
extern const uint32_t payload_size[];
int main() {
  for (int i = 0; i < PAYLOAD_COUNT; i++) printf("%s %u\n", payload_name[i], (unsigned)payload_size[i]);
  return 0;
}
CPP

"$cmake" -S "$work/project" -B "$work/build" >/dev/null
step=0
# expect <what was done> <the table's lines, one per argument>
expect() {
  what=$1
  shift
  step=$((step + 1))
  "$cmake" --build "$work/build" >"$work/build.log" 2>&1 || {
    cat "$work/build.log" >&2
    echo "payload_follows_tree: the build after \"$what\" failed" >&2
    exit 1
  }
  "$work/build/names" >"$work/got"
  printf '%s\n' "$@" >"$work/want"
  if ! cmp -s "$work/got" "$work/want"; then
    echo "payload_follows_tree: after \"$what\" the table holds:" >&2
    cat "$work/got" >&2
    echo "instead of:" >&2
    cat "$work/want" >&2
    exit 1
  fi
  echo "payload_follows_tree: $step. $what: the table follows"
}

expect "the first build" "tolvex.exe 5" "cores/tolvex/main.cpp 5" "libraries/Alpha/Alpha.h 6"
mv "$tree/libraries/Alpha/Alpha.h" "$tree/libraries/Alpha/Beta.h"
expect "mv of one file" "tolvex.exe 5" "cores/tolvex/main.cpp 5" "libraries/Alpha/Beta.h 6"
rm "$tree/cores/tolvex/main.cpp"
expect "rm of one file" "tolvex.exe 5" "libraries/Alpha/Beta.h 6"
printf 'gamma!\n' > "$tree/libraries/Alpha/Gamma.h"
expect "a new file" "tolvex.exe 5" "libraries/Alpha/Beta.h 6" "libraries/Alpha/Gamma.h 7"
printf 'beta, longer\n' > "$tree/libraries/Alpha/Beta.h"
expect "a changed file" "tolvex.exe 5" "libraries/Alpha/Beta.h 13" "libraries/Alpha/Gamma.h 7"
