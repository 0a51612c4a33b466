#!/usr/bin/env bash
# The kept pictures' dates as photo libraries read them: in two time
# zones, one of them in daylight saving time (Sydney in January), each in a
# Wine prefix of its own whose zone is the Unix one of the environment, the
# auto-saver keeps a PNG and a JPEG; exiftool and then Pillow read from each
# its DateTimeOriginal and OffsetTimeOriginal, which must be the file's
# write time in that zone, to the second (the file's time is the raw
# file's, AutosaveEndToEndTest's KeptPictures... shows), its Model, the
# camera's DriverDesc, and its Software, Kelvaro and the version.
#   picture_dates_test.sh AUTOSAVE_E2E_TESTS.exe VERSION
# (under ctest, with the programs' paths in the environment)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
tests=$1 version=$2
failures=0
checked=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Pillow's reading, as a second reader: "DateTimeOriginal|Offset|Model|Software".
pillow() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from PIL import Image
exif = Image.open(sys.argv[1]).getexif()
ifd = exif.get_ifd(0x8769)
print("|".join(str(v) for v in (ifd.get(36867), ifd.get(36881), exif.get(272), exif.get(305))))
PY
}

check_zone() {
  local zone=$1 offset=$2 prefix=$root/build/wineprefix-dates-${1//\//-}
  local out
  out=$(mktemp -d)
  rm -rf "$prefix"
  env TZ="$zone" KELVARO_WINEPREFIX="$prefix" KELVARO_DATES_OUT="Z:${out//\//\\}" \
    "$root/scripts/wine-bench" run "$root/scripts/wine-exec" "$tests" \
    --gtest_filter='Autosave.KeepsAPngAndAJpegForTheDateReaders' >"$out.log" 2>&1 ||
    { fail "$zone: the auto-saver's run ($(tail -5 "$out.log"))"; }
  local file taken wanted
  for file in "$out"/*.png "$out"/*.jpg; do
    [ -f "$file" ] || { fail "$zone: no $(basename "$file")"; continue; }
    wanted="$(TZ=$zone date -d "@$(stat -c %Y "$file")" '+%Y:%m:%d %H:%M:%S')|$offset|AutosaveCam|Kelvaro $version"
    taken=$(exiftool -s3 -d '%Y:%m:%d %H:%M:%S' -DateTimeOriginal -OffsetTimeOriginal -Model -Software \
      "$file" | paste -sd'|')
    [ "$taken" = "$wanted" ] || fail "$zone: exiftool reads '$taken' from $(basename "$file"), not '$wanted'"
    taken=$(pillow "$file")
    [ "$taken" = "$wanted" ] || fail "$zone: Pillow reads '$taken' from $(basename "$file"), not '$wanted'"
    checked=$((checked + 1))
    echo "$zone $(basename "$file"): $taken"
  done
  rm -rf "$out" "$out.log" "$prefix"
}

check_zone Europe/Berlin +01:00
check_zone Australia/Sydney +11:00
[ "$checked" -eq 4 ] || fail "$checked pictures read, not 4"
[ "$failures" -eq 0 ] && echo "picture dates: exiftool and Pillow agree in both zones"
[ "$failures" -eq 0 ]
