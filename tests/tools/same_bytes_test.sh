#!/usr/bin/env bash
# The Windows build of kelvaro-raw must pack and convert (BMP and PNG) to the
# same bytes as the host build.
#   same_bytes_test.sh WORKDIR HOST_TOOL WINDOWS_TOOL MAKE_BMP RUNNER
set -u
work=$1 host=$2 windows=$3 make_bmp=$4 runner=$5
if [ ! -x "$host" ]; then
  echo "host kelvaro-raw not built ($host): skipped"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
"$runner" "$make_bmp" vga.bmp 640 480 || exit 1
"$runner" "$make_bmp" odd.bmp 641 479 || exit 1

failures=0
passes=0
check() {
  if cmp -s "$1" "$2"; then passes=$((passes + 1)); else
    echo "FAIL: $1 and $2 differ"; failures=$((failures + 1))
  fi
}

for format in rgb24 i420; do
  for output in 640x480 800x600 1024x768 1280x960 800x768 1280x600 640x960 1024x480; do
    name=$format-$output
    "$host" pack vga.bmp "$name.host.raw" --format "$format" --output "$output" || exit 1
    "$runner" "$windows" pack vga.bmp "$name.win.raw" --format "$format" --output "$output" || exit 1
    check "$name.host.raw" "$name.win.raw"
    "$host" convert "$name.host.raw" "$name.host.bmp" || exit 1
    "$runner" "$windows" convert "$name.host.raw" "$name.win.bmp" || exit 1
    check "$name.host.bmp" "$name.win.bmp"
  done
  "$host" convert "$format-1280x960.host.raw" "$format.host.png" || exit 1
  "$runner" "$windows" convert "$format-1280x960.host.raw" "$format.win.png" || exit 1
  check "$format.host.png" "$format.win.png"
done
"$host" pack odd.bmp odd.raw || exit 1
"$host" convert odd.raw odd.host.bmp || exit 1
"$runner" "$windows" convert odd.raw odd.win.bmp || exit 1
check odd.host.bmp odd.win.bmp

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
