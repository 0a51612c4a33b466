#!/usr/bin/env bash
# The C sample that decodes through kelvaro_raw.dll, run under Wine as a
# client developer runs it: its BMP is kelvaro-raw convert's, byte for byte,
# and a refused file is an error that names it in kelvaro-raw's words.
#   decode_sample_test.sh WORK DECODE_TO_BMP KELVARO_RAW TESTCARD RUNNER...
set -u
work=$1 sample=$2 kelvaro_raw=$3 testcard=$4
shift 4
run() { "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
rm -rf "$work" && mkdir -p "$work"
# Names relative to the work folder: a Windows tool may read "/x" as an option.
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

run "$@" "$testcard" "card.bmp" 640 480 >/dev/null
for case in "i420 1024x768" "rgb24 1280x960" "i420 640x480" "rgb24 800x600"; do
  read -r format output <<<"$case"
  name=$format-$output
  run "${@}" "$kelvaro_raw" pack "card.bmp" "$name.raw" --format "$format" \
    --output "$output" >/dev/null
  run "${@}" "$sample" "$name.raw" "$name.sample.bmp" >/dev/null ||
    fail "$name: the sample failed"
  run "${@}" "$kelvaro_raw" convert "$name.raw" "$name.convert.bmp" >/dev/null
  cmp -s "$name.sample.bmp" "$name.convert.bmp" ||
    fail "$name: the sample's BMP differs from kelvaro-raw convert's"
done
printf 'not a raw file' >"bad.raw"
head -c 1000 "i420-640x480.raw" >"truncated.raw"
for name in bad truncated missing; do
  message=$(run "$@" "$sample" "$name.raw" "$name.bmp")
  [ $? -eq 1 ] || fail "$name: a refused file does not exit 1"
  tool=$(run "$@" "$kelvaro_raw" convert "$name.raw" "$name.convert.bmp")
  [[ $message == "decode_to_bmp: ${tool#kelvaro-raw: } ("* ]] ||
    fail "$name: the sample said '$message', kelvaro-raw '$tool'"
done

echo "decode sample: $failures failed"
[ "$failures" -eq 0 ]
