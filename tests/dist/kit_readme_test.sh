#!/usr/bin/env bash
# The README's kit section followed as a new client developer follows it:
# its blocks marked "kit-test" run as they are written, the Linux one on
# the host, the toolchain file and the Windows one against the zip under
# Wine. Then each program they built, and the Python sample, decode a raw
# file in a folder of German and Japanese names (under an English code page
# on Windows) and print its size; what they wrote is kelvaro-raw convert's
# BMP.
#   kit_readme_test.sh linux WORKDIR [README.md]
#   kit_readme_test.sh windows WORKDIR KELVARO-VERSION-win64.zip [README.md]
#   (windows: under scripts/wine-bench run)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=$1 work=$2
shift 2
zip=""
[ "$mode" = windows ] && { zip=$(realpath "$1"); shift; }
readme=${1:-$root/README.md}
version=$(head -n 1 "$root/VERSION")
# The programs find the library by what the README gives them alone.
unset LD_LIBRARY_PATH
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The block after the README's "<!-- kit-test: NAME -->", as it stands.
block() {
  python3 - "$readme" "$1" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
found = re.search(r"<!-- kit-test: %s\b[^>]*-->\s*```[a-z]*\n(.*?)```" % re.escape(sys.argv[2]), text, re.S)
if not found:
    sys.exit("the README has no block marked kit-test: " + sys.argv[2])
sys.stdout.write(found.group(1))
PY
}

# The raw files, and the BMP each must give.
rm -rf "$work" && mkdir -p "$work/home" "$work/Ordner ü"
"$root/build/host/tools/kelvaro-testcard" "$work/card.bmp" 640 480
"$root/build/host/tools/kelvaro-raw" pack "$work/card.bmp" "$work/snapshot.raw" --format i420 --output 800x600
cp "$work/snapshot.raw" "$work/Ordner ü/スナップ.raw"
"$root/build/host/tools/kelvaro-raw" convert "$work/snapshot.raw" "$work/expected.bmp"
cd "$work" || exit 1

# Runs the block's lines as a developer types them, in the work folder.
run_block() {
  local name=$1 script=$work/$1.sh
  block "$name" >"$script" || { fail "$name: $(block "$name" 2>&1)"; return 1; }
  sed -i "s/kelvaro-VERSION-/kelvaro-$version-/g; s|^wine |\"$root/scripts/wine-exec\" |" "$script"
  HOME=$work/home bash -e "$script" >"$work/$name.log" 2>&1 ||
    { fail "the README's $name block: $(tail -n 5 "$work/$name.log" | tr '\n' ' ')"; return 1; }
}
# A program decodes the file of many languages and says its size.
decodes_any_name() {
  local what=$1
  shift
  local said
  said=$("$@" "Ordner ü/スナップ.raw" "Ordner ü/bild.bmp" 2>&1 | tr -d '\r')
  [[ "$said" == *"800 x 600"* ]] || { fail "$what decodes Ordner ü/スナップ.raw: $said"; return; }
  cmp -s "Ordner ü/bild.bmp" expected.bmp || fail "$what wrote another BMP"
  rm -f "Ordner ü/bild.bmp"
}

case "$mode" in
  linux)
    ln -s "$root/build" "$work/build"
    if run_block linux; then
      cmp -s snapshot.bmp expected.bmp || fail "the README's Linux programs wrote another BMP"
      decodes_any_name "the pkg-config build" ./decode_to_bmp
      decodes_any_name "the CMake build" ./decode-build/decode_to_bmp
      said=$(KELVARO_RAW_LIBRARY=$work/home/kelvaro-kit/lib/libkelvaro_raw.so.1 python3 \
        "$work/home/kelvaro-kit/share/doc/kelvaro_raw/examples/python/raw_to_png.py" \
        "Ordner ü/スナップ.raw" "Ordner ü/bild.png" 2>&1)
      [[ "$said" == *"800 x 600"* ]] || fail "the Python sample decodes Ordner ü/スナップ.raw: $said"
    fi
    ;;
  windows)
    unzip -q "$zip" -d "$work"
    block "toolchain" >"$work/mingw-w64-x86_64.cmake"
    if run_block windows; then
      cmp -s snapshot.bmp expected.bmp || fail "the README's Windows program wrote another BMP"
      # An English code page, where main()'s argv would lose the Japanese.
      export LC_ALL=en_US.UTF-8
      decodes_any_name "the program built against the zip's sdk" "$root/scripts/wine-exec" \
        decode-build-win/decode_to_bmp.exe
      decodes_any_name "the C sample" "$root/scripts/wine-exec" \
        "$root/build/win64/examples/decode_to_bmp.exe"
    fi
    ;;
  *)
    echo "usage: kit_readme_test.sh linux|windows WORKDIR [ZIP] [README.md]" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] && echo "kit_readme: the README's $mode steps work as written"
[ "$failures" -eq 0 ]
