#!/bin/sh
# stock_folders.sh <make_fixture_ide> <out dir>: the stock fixture folder
# of every release the tool knows, as <out>/<release>/; <out>/stamp last.
set -eu
tool=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
versions=$("$tool" --releases)
[ -n "$versions" ] || { echo "stock_folders.sh: the tool names no release" >&2; exit 1; }
for v in $versions; do
  "$tool" "$v" stock "$out/$v" >/dev/null
done
touch "$out/stamp"
