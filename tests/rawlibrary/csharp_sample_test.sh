#!/usr/bin/env bash
# The C# sample, compiled by Mono's mcs and run by mono with P/Invoke into
# the Linux library: its BMP is kelvaro-raw convert's, byte for byte, and a
# refused file is an error that names it with kelvaro-raw's reason, and a
# path in any language reaches its file.
#   csharp_sample_test.sh WORK SAMPLE.cs LIBRARY KELVARO_RAW TESTCARD
set -u
work=$1 sample=$2 library=$3 kelvaro_raw=$4 testcard=$5
command -v mcs >/dev/null && command -v mono >/dev/null || {
  echo "FAIL: Mono's mcs and mono are missing (scripts/setup installs mono-mcs)"
  exit 1
}
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }
export LD_LIBRARY_PATH=$(dirname "$library")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

mcs -nologo -out:"$work/RawToBmp.exe" "$sample" || exit 1
"$testcard" "$work/card.bmp" 640 480 >/dev/null
"$testcard" "$work/odd.bmp" 333 241 >/dev/null
"$kelvaro_raw" pack "$work/card.bmp" "$work/i420-1280.raw" --format i420 --output 1280x960 >/dev/null
"$kelvaro_raw" pack "$work/card.bmp" "$work/rgb-800.raw" --format rgb24 --output 800x600 >/dev/null
"$kelvaro_raw" pack "$work/odd.bmp" "$work/odd.raw" --format rgb24 >/dev/null
for raw in "$work"/*.raw; do
  name=$(basename "$raw" .raw)
  mono "$work/RawToBmp.exe" "$raw" "$work/$name.sample.bmp" >/dev/null || fail "$name: the sample failed"
  "$kelvaro_raw" convert "$raw" "$work/$name.convert.bmp" >/dev/null
  cmp -s "$work/$name.sample.bmp" "$work/$name.convert.bmp" ||
    fail "$name: the sample's BMP differs from kelvaro-raw convert's"
done
# A folder and a file of German and Japanese names, passed as the system
# gives them.
mkdir -p "$work/Ordner ü"
cp "$work/rgb-800.raw" "$work/Ordner ü/スナップ.raw"
LC_ALL=C.UTF-8 mono "$work/RawToBmp.exe" "$work/Ordner ü/スナップ.raw" "$work/Ordner ü/bild.bmp" >/dev/null &&
  cmp -s "$work/Ordner ü/bild.bmp" "$work/rgb-800.convert.bmp" ||
  fail "a path in German and Japanese isn't decoded to kelvaro-raw convert's BMP"
printf 'not a raw file' >"$work/bad.raw"
message=$(mono "$work/RawToBmp.exe" "$work/bad.raw" "$work/bad.bmp" 2>&1)
[ $? -eq 1 ] || fail "a refused file does not exit 1"
tool=$("$kelvaro_raw" convert "$work/bad.raw" "$work/bad.convert.bmp" 2>&1)
[ "$message" = "RawToBmp: ${tool#kelvaro-raw: } (refused)" ] ||
  fail "a refused file is not named with kelvaro-raw's reason: '$message', '$tool'"

echo "C# sample: $failures failed"
[ "$failures" -eq 0 ]
