#!/usr/bin/env bash
# The Python sample, run as a client developer runs it: each raw file's PNG
# holds the pixels of kelvaro-raw convert's BMP (checked by a decoder that
# is not ours), with the library named by KELVARO_RAW_LIBRARY and found
# beside the sample; a refused file is an error that names it.
#   python_sample_test.sh WORK SAMPLE LIBRARY KELVARO_RAW TESTCARD PNG_MATCHES_BMP
set -u
work=$1 sample=$2 library=$3 kelvaro_raw=$4 testcard=$5 png_matches_bmp=$6
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

"$testcard" "$work/card.bmp" 640 480 >/dev/null
"$testcard" "$work/odd.bmp" 333 241 >/dev/null
"$kelvaro_raw" pack "$work/card.bmp" "$work/i420-1024.raw" --format i420 --output 1024x768 >/dev/null
"$kelvaro_raw" pack "$work/card.bmp" "$work/rgb-1280.raw" --format rgb24 --output 1280x960 >/dev/null
"$kelvaro_raw" pack "$work/card.bmp" "$work/i420-640.raw" --format i420 >/dev/null
"$kelvaro_raw" pack "$work/odd.bmp" "$work/odd.raw" --format rgb24 >/dev/null
for raw in "$work"/*.raw; do
  name=$(basename "$raw" .raw)
  said=$(KELVARO_RAW_LIBRARY=$library python3 "$sample" "$raw" "$work/$name.png") ||
    fail "$name: the sample failed"
  shown=$("$kelvaro_raw" info "$raw" | awk '/^picture:/ { print $2 " x " $4 }')
  [ "$said" = "raw_to_png: $work/$name.png, $shown" ] || fail "$name: the sample said '$said', not the size $shown"
  "$kelvaro_raw" convert "$raw" "$work/$name.bmp" >/dev/null
  "$png_matches_bmp" "$work/$name.png" "$work/$name.bmp" >/dev/null ||
    fail "$name: the sample's PNG differs from kelvaro-raw convert's pixels"
done

# Found beside the sample, as it ships.
mkdir -p "$work/kit"
cp "$sample" "$work/kit/"
cp "$library" "$work/kit/libkelvaro_raw.so.1"
python3 "$work/kit/$(basename "$sample")" "$work/i420-640.raw" "$work/beside.png" >/dev/null ||
  fail "the library beside the sample was not found"

# A refused file: the library's reason, in kelvaro-raw's own words.
head -c 1000 "$work/i420-640.raw" >"$work/truncated.raw"
printf 'not a raw file' >"$work/bad.raw"
for name in truncated bad; do
  message=$(KELVARO_RAW_LIBRARY=$library python3 "$sample" "$work/$name.raw" "$work/$name.png" 2>&1)
  [ $? -eq 1 ] || fail "$name: a refused file does not exit 1"
  tool=$("$kelvaro_raw" convert "$work/$name.raw" "$work/$name.bmp" 2>&1)
  [ "$message" = "raw_to_png: ${tool#kelvaro-raw: } (refused)" ] ||
    fail "$name: the sample said '$message', kelvaro-raw '$tool'"
  [ ! -e "$work/$name.png" ] || fail "$name: a refused file left a PNG"
done

echo "python sample: $failures failed"
[ "$failures" -eq 0 ]
