#!/usr/bin/env bash
# The kit as a Linux developer gets it: cmake --install of the build's kit
# under a prefix (the library with its SONAME's links, the headers, the
# CMake package and the pkg-config file), then the decoding sample built
# against that prefix twice, by an outside CMake project's find_package and
# by pkg-config, each run to kelvaro-raw convert's bytes.
#   kit_install_test.sh WORK BUILD_DIR PROJECT_DIR SAMPLE KELVARO_RAW TESTCARD
set -uo pipefail
work=$1 build=$2 project=$3 sample=$(realpath "$4") kelvaro_raw=$5 testcard=$6
rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" --component kit >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
lib=$prefix/lib
[ "$(readlink "$lib/libkelvaro_raw.so")" = libkelvaro_raw.so.1 ] || fail "libkelvaro_raw.so links to $(readlink "$lib/libkelvaro_raw.so")"
[ -f "$lib/libkelvaro_raw.so.$(readlink "$lib/libkelvaro_raw.so.1" | sed 's/^libkelvaro_raw\.so\.//')" ] ||
  fail "libkelvaro_raw.so.1 links to no file"
readelf -d "$lib/libkelvaro_raw.so.1" | grep -q 'Library soname: \[libkelvaro_raw.so.1\]' || fail "the SONAME is not libkelvaro_raw.so.1"
for file in include/kelvaro_raw.h include/kelvaro_client.h lib/cmake/KelvaroRaw/KelvaroRawConfig.cmake \
  lib/cmake/KelvaroRaw/KelvaroRawConfigVersion.cmake lib/pkgconfig/kelvaro_raw.pc; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

"$testcard" "$work/card.bmp" 640 480 >/dev/null
"$kelvaro_raw" pack "$work/card.bmp" "$work/card.raw" --format i420 --output 800x600 >/dev/null
"$kelvaro_raw" convert "$work/card.raw" "$work/convert.bmp" >/dev/null

cmake -S "$project" -B "$work/project" -DCMAKE_PREFIX_PATH="$prefix" -DSAMPLE="$sample" \
  >"$work/project.log" 2>&1 && cmake --build "$work/project" >>"$work/project.log" 2>&1 ||
  { cat "$work/project.log"; fail "the outside project does not build against the install"; }
"$work/project/decode_to_bmp" "$work/card.raw" "$work/cmake.bmp" >/dev/null &&
  cmp -s "$work/cmake.bmp" "$work/convert.bmp" || fail "the find_package build's BMP is not kelvaro-raw convert's"

# shellcheck disable=SC2046
cc -std=c99 -o "$work/pkg-config-sample" "$sample" \
  $(PKG_CONFIG_PATH=$lib/pkgconfig pkg-config --cflags --libs kelvaro_raw) ||
  fail "the sample does not build with pkg-config"
LD_LIBRARY_PATH=$lib "$work/pkg-config-sample" "$work/card.raw" "$work/pc.bmp" >/dev/null &&
  cmp -s "$work/pc.bmp" "$work/convert.bmp" || fail "the pkg-config build's BMP is not kelvaro-raw convert's"

[ "$failures" -eq 0 ] && echo "kit install: the library, headers and packages, found by CMake and pkg-config"
exit $((failures > 0))
