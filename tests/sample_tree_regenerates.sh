#!/bin/sh
# sample_tree_regenerates.sh <source folder>: the committed sample payload
# (payload/tree) is what its scripts write. Both scripts run into a fresh
# folder; every file and every name must then be the committed one.
set -eu
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvex_sample_tree-XXXXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$src/payload/gen/make_sample_payload" "$work/tree" >/dev/null
bash "$src/payload/gen/make_pictures" "$work/tree" >/dev/null
if ! diff -r "$src/payload/tree" "$work/tree" >"$work/diff"; then
  echo "sample_tree_regenerates: payload/tree differs from what payload/gen writes" \
       "(run payload/gen/make_sample_payload and payload/gen/make_pictures):" >&2
  sed -e "s|$work/tree|(regenerated)|g" "$work/diff" >&2
  exit 1
fi
echo "sample_tree_regenerates: payload/tree is what payload/gen writes"
