#!/usr/bin/env bash
# The Windows build of kelvaro-raw must pack and convert (BMP and PNG) to the
# same bytes as the host build.
#   same_bytes_test.sh WORKDIR HOST_TOOL WINDOWS_TOOL MAKE_BMP RUNNER
set -u
work=$1 host=$2 windows=$3 make_bmp=$4 runner=$5
findings=$(cd "$(dirname "$0")/../fuzz/findings/picture-decoding" && pwd)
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
# Pictures of the other kinds pack decodes (stb_image, as mended for both
# builds), and the decoding fuzzer's findings: the same bytes, or refused by
# both.
convert -size 64x48 -seed 7 plasma:fractal -depth 8 picture.png || exit 1
convert picture.png -quality 90 baseline.jpg || exit 1
convert picture.png -quality 90 -interlace JPEG progressive.jpg || exit 1
cp "$findings"/* . || exit 1
for name in picture.png baseline.jpg progressive.jpg $(ls "$findings"); do
  "$host" pack "$name" "$name.host.raw" >/dev/null 2>&1
  host_status=$?
  "$runner" "$windows" pack "$name" "$name.win.raw" >/dev/null 2>&1
  windows_status=$?
  if [ "$host_status" -ne "$windows_status" ]; then
    echo "FAIL: pack $name exits $host_status on the host, $windows_status on Windows"
    failures=$((failures + 1))
  elif [ "$host_status" -eq 0 ]; then
    check "$name.host.raw" "$name.win.raw"
  else
    passes=$((passes + 1))
  fi
done

"$host" pack odd.bmp odd.raw || exit 1
"$host" convert odd.raw odd.host.bmp || exit 1
"$runner" "$windows" convert odd.raw odd.win.bmp || exit 1
check odd.host.bmp odd.win.bmp

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
