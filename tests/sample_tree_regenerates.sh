#!/bin/sh
# sample_tree_regenerates.sh <source folder>: the committed sample payload
# (payload/tree) is what its scripts write. Both scripts run into a fresh
# folder; every name must then be the committed one, and every file but
# the pictures the same bytes. The pictures are drawn by ImageMagick,
# whose releases (security updates too) place text and smooth edges a
# little differently: each must have the committed size, and at most 2 %
# of its pixels may differ from the committed one's by more than 15 %.
set -eu
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvex_sample_tree-XXXXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$src/payload/gen/make_sample_payload" "$work/tree" >/dev/null
bash "$src/payload/gen/make_pictures" "$work/tree" >/dev/null 2>"$work/pictures.log" ||
  { cat "$work/pictures.log" >&2; exit 1; }
status=0
(cd "$src/payload/tree" && find . | sort) >"$work/committed.txt"
(cd "$work/tree" && find . | sort) >"$work/regenerated.txt"
if ! diff "$work/committed.txt" "$work/regenerated.txt" >"$work/names.diff"; then
  echo "sample_tree_regenerates: the names differ:" >&2
  cat "$work/names.diff" >&2
  status=1
fi
if ! diff -r -x '*.png' "$src/payload/tree" "$work/tree" >"$work/diff"; then
  echo "sample_tree_regenerates: files differ:" >&2
  sed -e "s|$work/tree|(regenerated)|g" "$work/diff" >&2
  status=1
fi
for picture in $(cd "$work/tree" && find . -name '*.png' | sort); do
  committed="$src/payload/tree/$picture"
  regenerated="$work/tree/$picture"
  [ -f "$committed" ] || continue
  size=$(identify -format '%wx%h' "$committed")
  new_size=$(identify -format '%wx%h' "$regenerated")
  if [ "$size" != "$new_size" ]; then
    echo "sample_tree_regenerates: $picture is $new_size, committed $size" >&2
    status=1
    continue
  fi
  # compare prints the count of differing pixels (then, in some releases,
  # the same as a fraction) and exits 1 when any differ.
  out=$(compare -metric AE -fuzz 15% "$committed" "$regenerated" null: 2>&1 || true)
  case "${out%% *}" in
    [0-9]*) differing=$(echo "$out" | awk '{ printf "%d", $1 + 0 }') ;;
    *) echo "sample_tree_regenerates: $picture: compare failed: $out" >&2; status=1; continue ;;
  esac
  pixels=$(( ${size%x*} * ${size#*x} ))
  if [ $((differing * 50)) -gt "$pixels" ]; then
    echo "sample_tree_regenerates: $picture: $differing of its $pixels pixels differ" >&2
    status=1
  fi
done
if [ $status != 0 ]; then
  echo "sample_tree_regenerates: payload/tree differs from what payload/gen writes" \
       "(run payload/gen/make_sample_payload and payload/gen/make_pictures)" >&2
  exit 1
fi
echo "sample_tree_regenerates: payload/tree is what payload/gen writes"
