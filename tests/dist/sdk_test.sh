#!/usr/bin/env bash
# The client kit as the packages ship it (a zip's sdk/), used as a client
# developer on Windows uses it: the versions of both DLLs held to the
# header's; an outside CMake project that finds it by find_package, built
# by mingw-w64 for x64 and x86 and run under Wine to kelvaro-raw convert's
# bytes; and a program linked by lld-link, which stands in for Microsoft's
# linker (its /safeseh on by default for x86), against each import library
# alone, run under Wine.
#   sdk_test.sh SDK WORK   (under scripts/wine-bench run, through
#   scripts/with-32bit)
set -u
sdk=$(realpath "$1") work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env"
source "$root/tests/dist/checks.sh"
rm -rf "$work" && mkdir -p "$work"
work=$(realpath "$work")

check "the kit's versions: the header's, the host library's, both DLLs' resources, the CMake package's" \
  "$root/tests/rawlibrary/check_kit_versions.py" "$sdk/include/kelvaro_raw.h" \
  --so "$(realpath "$root/build/host/rawlibrary/libkelvaro_raw.so")" \
  --dll "$sdk/lib/x86/kelvaro_raw.dll" --dll "$sdk/lib/x64/kelvaro_raw.dll" \
  --cmake-version "$sdk/lib/cmake/KelvaroRaw/KelvaroRawConfigVersion.cmake"

"$root/build/host/tools/kelvaro-testcard" "$work/card.bmp" 640 480 >/dev/null
"$root/build/host/tools/kelvaro-raw" pack "$work/card.bmp" "$work/card.raw" --format i420 --output 1024x768 >/dev/null
"$root/build/host/tools/kelvaro-raw" convert "$work/card.raw" "$work/convert.bmp" >/dev/null

# run ARCH EXE ARGS...: in the folder of the exe, by the Wine of its
# architecture.
run() {
  local arch=$1 exe=$2 loader=$KELVARO_WINE64
  shift 2
  [ "$arch" = x86 ] && loader=/usr/lib/wine/wine
  (cd "$(dirname "$exe")" && timeout -k 5 300 "$loader" "$(basename "$exe")" "$@" >/dev/null 2>&1)
}

# find_package(KelvaroRaw) from the kit's folder on CMAKE_PREFIX_PATH, by
# the mingw-w64 toolchain of each architecture, with the kit among the
# roots that a cross build searches.
outside_project() {
  local arch=$1 toolchain=$2 build=$work/project-$1
  printf 'include("%s")\nlist(APPEND CMAKE_FIND_ROOT_PATH "%s")\n' "$root/cmake/$toolchain" "$sdk" \
    >"$work/toolchain-$arch.cmake"
  cmake -S "$root/tests/rawlibrary/outside-project" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain-$arch.cmake" -DCMAKE_PREFIX_PATH="$sdk" \
    -DSAMPLE="$sdk/examples/decode-to-bmp/decode_to_bmp.c" \
    >"$build.log" 2>&1 && cmake --build "$build" >>"$build.log" 2>&1 ||
    { tail -n 20 "$build.log"; return 1; }
  cp "$work/card.raw" "$build/" &&
    run "$arch" "$build/decode_to_bmp.exe" card.raw sample.bmp && cmp -s "$build/sample.bmp" "$work/convert.bmp"
}
check "an outside CMake project finds the kit and builds for x64, to kelvaro-raw's bytes" \
  outside_project x64 mingw-w64-x86_64.cmake
check "and for x86" outside_project x86 mingw-w64-i686.cmake

# A program of no C runtime, compiled as Visual Studio compiles (clang's
# MSVC target) and linked by lld-link with the kit's import library and a
# kernel32 import library of its one function: it exits 0 when the DLL it
# loaded is the header's version.
linked_by_lld() {
  local arch=$1 target=$2 machine=$3 exit_process=$4 dir=$work/lld-$1
  mkdir -p "$dir"
  cat >"$dir/probe.c" <<'EOF'
#include "kelvaro_raw.h"
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
void __cdecl probe_main(void) {
    ExitProcess(kelvaro_raw_library_version() == KELVARO_RAW_VERSION ? 0 : 1);
}
EOF
  printf 'LIBRARY kernel32.dll\nEXPORTS\n%s\n' "$exit_process" >"$dir/kernel32.def"
  llvm-dlltool -m "$machine" -k -d "$dir/kernel32.def" -l "$dir/kernel32.lib" &&
    clang --target="$target" -ffreestanding -fno-builtin -fno-stack-protector -c -I"$sdk/include" \
      "$dir/probe.c" -o "$dir/probe.obj" &&
    lld-link /nologo /entry:probe_main /subsystem:console /nodefaultlib /out:"$dir/probe.exe" \
      "$dir/probe.obj" "$sdk/lib/$arch/kelvaro_raw.lib" "$dir/kernel32.lib" &&
    cp "$sdk/lib/$arch/kelvaro_raw.dll" "$dir/" && run "$arch" "$dir/probe.exe"
}
check "lld-link links a program against the x64 import library, and it runs" \
  linked_by_lld x64 x86_64-pc-windows-msvc i386:x86-64 ExitProcess
check "and against the x86 one, with /safeseh" linked_by_lld x86 i686-pc-windows-msvc i386 ExitProcess@4

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
