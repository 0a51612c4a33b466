#!/usr/bin/env bash
# Checks what make dist wrote: the checksums, exactly the promised files in
# each zip, every executable of both zips starting (the viewer hidden, then
# answering a snapshot and ending on its exit event), both packages' tables,
# and the x64 package installed, upgraded and uninstalled under Wine
# (installer_test.sh). Run through scripts/with-32bit, after make dist and
# the win64 build (its viewer probe drives the viewers).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
# A prefix of its own for the packages' programs: the win64 and win32 suites
# may run beside these tests.
export KELVARO_WINEPREFIX=${KELVARO_WINEPREFIX:-$root/build/wineprefix-dist}
source "$root/scripts/wine-env"
version=$(head -n 1 "$root/VERSION")
dist=$root/build/dist
work=$root/build/dist-test

source "$root/tests/dist/checks.sh"

# The PE optional header's Subsystem field (2 Windows, 3 console), at the
# same offset in PE32 and PE32+.
pe_subsystem() {
  local header
  header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tu2 -j$((header + 24 + 68)) -N2 "$1" | tr -d ' '
}

# Every executable starts: the tools answer --version, the viewer is driven
# by the win64 build's probe (through the 32-bit registry view for win32).
starts() {
  local loader=$1 exe=$2 name
  name=$(basename "$exe" .exe)
  [ "$(timeout -k 5 1800 "$loader" "$exe" --version 2>/dev/null | tr -d '\r')" = "$name $version" ]
}
viewer_runs() {
  KELVARO_EXE=$1 KELVARO_CAMSIM=$root/build/win64/tools/camsim.exe KELVARO_REGISTRY_VIEW=$2 \
    "$root/scripts/wine-exec" "$root/build/win64/tests/viewer32_e2e_tests.exe" >"$work/viewer.log" 2>&1 ||
    { tail -n 20 "$work/viewer.log"; return 1; }
}
bench() {
  for tool in kelvaro-raw camsim kelvaro-autosave kelvaro-grant; do
    check "win64 $tool.exe starts" starts "$KELVARO_WINE64" "$work/win64/$tool.exe"
    check "win32 $tool.exe starts" starts /usr/lib/wine/wine "$work/win32/$tool.exe"
  done
  check "win64 kelvaro.exe starts hidden, answers and ends" viewer_runs "$work/win64/kelvaro.exe" ""
  check "win32 kelvaro.exe starts hidden, answers and ends" viewer_runs "$work/win32/kelvaro.exe" 32
  check "every executable of both zips carries its manifest and version" resources_declared
  check "every executable but the viewer carries the icon of eight sizes" icons_carried
}
# The sizes of an icon file, one "SIZExSIZE:BITS" each, in order.
icon_sizes() {
  icotool -l "$1" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2:\3/p' |
    paste -sd' ' -
}
eight_sizes="16x16:32 20x20:32 24x24:32 32x32:32 40x40:32 48x48:32 64x64:32 256x256:32"
# Every executable but the viewer carries the icon of eight sizes, 32-bit
# with alpha, as its first; the viewer its described 32 x 32 one.
icons_carried() {
  local exe name wanted ok=0
  for exe in "$work"/win64/*.exe "$work"/win32/*.exe; do
    name=1 wanted=$eight_sizes
    [ "$(basename "$exe")" = kelvaro.exe ] && name=128 wanted="32x32:4"
    rm -f "$work/icon.ico"
    wrestool -x --type=14 --name=$name "$exe" -o "$work/icon.ico" 2>/dev/null
    [ -f "$work/icon.ico" ] && [ "$(icon_sizes "$work/icon.ico")" = "$wanted" ] ||
      { echo "  $exe: $( [ -f "$work/icon.ico" ] && icon_sizes "$work/icon.ico")"; ok=1; }
  done
  return $ok
}
# The win64 build's resource test, read over the zips' executables of both
# architectures.
resources_declared() {
  local list="" exe
  for exe in "$work"/win64/*.exe "$work"/win32/*.exe; do
    list+="Z:${exe//\//\\};"
  done
  KELVARO_EXECUTABLES=$list "$root/scripts/wine-exec" \
    "$root/build/win64/tests/program_resources_tests.exe" >"$work/resources.log" 2>&1 ||
    { tail -n 20 "$work/resources.log"; return 1; }
}
if [ "${1:-}" = --bench ]; then
  bench
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit
fi

rm -rf "$work" && mkdir -p "$work"

# Checksums and the zips' contents.
check "SHA256SUMS holds" bash -c "cd '$dist' && sha256sum --quiet -c SHA256SUMS"
check "PRODUCTCODES names both packages' ProductCode and the one UpgradeCode" bash -c \
  "[ \$(grep -c '^kelvaro-$version-x[68][64].msi ProductCode {[0-9A-F-]*} UpgradeCode {6D0C1E9B-4F43-4B8E-9E2A-3C7A1B5D2F10}$' '$dist/PRODUCTCODES') -eq 2 ]"
check "SHA256SUMS covers the four packages" \
  [ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = \
    "kelvaro-$version-win32.zip kelvaro-$version-win64.zip kelvaro-$version-x64.msi kelvaro-$version-x86.msi " ]
# The client kit's files, as the zips list them under PREFIX.
sdk_files() {
  local file
  for file in docs/client-protocol.md examples/csharp/RawToBmp.cs examples/decode-to-bmp/CMakeLists.txt \
    examples/decode-to-bmp/decode_to_bmp.c \
    examples/minimal-client/minimal_client.c examples/python/raw_to_png.py include/kelvaro_client.h \
    include/kelvaro_raw.h lib/cmake/KelvaroRaw/KelvaroRawConfig.cmake \
    lib/cmake/KelvaroRaw/KelvaroRawConfigVersion.cmake lib/x64/kelvaro_raw.dll lib/x64/kelvaro_raw.lib \
    lib/x86/kelvaro_raw.dll lib/x86/kelvaro_raw.lib; do
    printf '%ssdk/%s ' "$1" "$file"
  done
}
# The Group Policy template and its texts, as the zips list them.
policy_files() {
  local file
  for file in de-DE/kelvaro.adml en-US/kelvaro.adml es-ES/kelvaro.adml fr-FR/kelvaro.adml \
    ja-JP/kelvaro.adml kelvaro.admx zh-CN/kelvaro.adml; do
    printf '%spolicy/%s ' "$1" "$file"
  done
}
# A DLL of the kit: its machine, its exports undecorated (ctypes and
# P/Invoke find them by name, on x86 too), and no mingw runtime DLL beside.
kit_dll_is() {
  local dll=$1 machine=$2 dump
  dump=$(x86_64-w64-mingw32-objdump -p "$dll") || return 1
  grep -q "^architecture: $machine," <<<"$(x86_64-w64-mingw32-objdump -f "$dll")" &&
    [ "$(sed -n '/Ordinal\/Name Pointer/,/^$/p' <<<"$dump" | grep -o 'kelvaro_raw_[a-z_]*' | sort | tr '\n' ' ')" = \
      "kelvaro_raw_decode kelvaro_raw_decode_file kelvaro_raw_decode_file_w kelvaro_raw_error_text kelvaro_raw_facts_of kelvaro_raw_facts_of_file kelvaro_raw_facts_of_file_w kelvaro_raw_free_picture kelvaro_raw_last_reason kelvaro_raw_library_version kelvaro_raw_version " ] &&
    [ "$(grep 'DLL Name' <<<"$dump" | awk '{ print $3 }' | sort | tr '\n' ' ')" = "KERNEL32.dll msvcrt.dll " ]
}
for arch in win32 win64; do
  top=kelvaro-$version-$arch
  check "$arch zip holds one folder $top/: the programs, README.txt, the licence, the notices, the bill of materials and the client kit" \
    [ "$(unzip -Z1 "$dist/kelvaro-$version-$arch.zip" | grep -v '/$' | sort | tr '\n' ' ')" = \
      "$top/LICENSE.txt $top/README.txt $top/THIRD-PARTY-NOTICES.txt $top/camsim.exe $top/kelvaro-$version.cdx.json $top/kelvaro-autosave.exe $top/kelvaro-grant.exe $top/kelvaro-raw.exe $top/kelvaro-show.exe $top/kelvaro-stop.exe $top/kelvaro.exe $(policy_files "$top/")$(sdk_files "$top/")" ]
  mkdir -p "$work/$arch" && unzip -q "$dist/kelvaro-$version-$arch.zip" -d "$work/$arch-zip" &&
    mv "$work/$arch-zip/$top"/* "$work/$arch/"
  check "$arch README.txt ends Kelvaro with kelvaro-stop" grep -q "run kelvaro-stop.exe" "$work/$arch/README.txt"
  check "$arch: the kit's x86 DLL, 32-bit, undecorated, alone" kit_dll_is "$work/$arch/sdk/lib/x86/kelvaro_raw.dll" i386
  check "$arch: the kit's x64 DLL, 64-bit, undecorated, alone" kit_dll_is "$work/$arch/sdk/lib/x64/kelvaro_raw.dll" i386:x86-64
  for exe in "$work/$arch"/*.exe; do
    name=$(basename "$exe")
    case "$name" in
      camsim.exe | kelvaro-raw.exe) want=3 ;;  # console tools
      *) want=2 ;;                              # run by the installer, or windows of their own
    esac
    check "$arch $name is built for the $([ $want = 2 ] && echo Windows || echo console) subsystem" \
      [ "$(pe_subsystem "$exe")" = "$want" ]
  done
done

# The packages' tables.
table() { msiinfo export "$dist/kelvaro-$version-$2.msi" "$1" | tr -d '\r'; }
property() { table Property "$2" | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }
for arch in x86 x64; do
  check "$arch: name Kelvaro" [ "$(property ProductName "$arch")" = Kelvaro ]
  check "$arch: version $version" [ "$(property ProductVersion "$arch")" = "$version" ]
  check "$arch: publisher Kelvaro" [ "$(property Manufacturer "$arch")" = Kelvaro ]
  check "$arch: the twelve programs and texts, the client kit's twelve files and the policy template's seven" \
    [ "$(table File "$arch" | tail -n +4 | cut -f3 | sed 's/.*|//' | sort | tr '\n' ' ')" = \
    "CMakeLists.txt KelvaroRawConfig.cmake KelvaroRawConfigVersion.cmake LICENSE.txt README.txt RawToBmp.cs THIRD-PARTY-NOTICES.txt camsim.exe client-protocol.md decode_to_bmp.c kelvaro-$version.cdx.json kelvaro-autosave.exe kelvaro-grant.exe kelvaro-raw.exe kelvaro-show.exe kelvaro-start.exe kelvaro-stop.exe kelvaro.adml kelvaro.adml kelvaro.adml kelvaro.adml kelvaro.adml kelvaro.adml kelvaro.admx kelvaro.exe kelvaro_client.h kelvaro_raw.dll kelvaro_raw.dll kelvaro_raw.h kelvaro_raw.lib kelvaro_raw.lib minimal_client.c raw_to_png.py " ]
  # Each executable's File row holds the FILEVERSION of its resource.
  versions_match() {
    local file name row resource
    for file in "$work/$([ "$arch" = x64 ] && echo win64 || echo win32)"/*.exe; do
      name=$(basename "$file")
      row=$(table File "$arch" | awk -F'\t' -v n="$name" '$3 ~ "(^|[|])" n "$" { print $5 }')
      resource=$(x86_64-w64-mingw32-windres -i "$file" -O rc 2>/dev/null | awk '/^ *FILEVERSION/ { sub(/^ *FILEVERSION */, ""); gsub(/ /, ""); print }' | tr ',' '.')
      [ -n "$row" ] && [ "$row" = "$resource" ] || { echo "$name: File table $row, resource $resource"; return 1; }
    done
    for file in X86 X64; do
      row=$(table File "$arch" | awk -F'\t' -v f="SdkDll$file" '$1 == f { print $5 }')
      resource=$(x86_64-w64-mingw32-windres -i "$work/win64/sdk/lib/${file,,}/kelvaro_raw.dll" -O rc 2>/dev/null |
        awk '/^ *FILEVERSION/ { sub(/^ *FILEVERSION */, ""); gsub(/ /, ""); print }' | tr ',' '.')
      [ -n "$row" ] && [ "$row" = "$resource" ] || { echo "SdkDll$file: File table $row, resource $resource"; return 1; }
    done
  }
  check "$arch: the File table's versions are the executables' and the DLLs' own" versions_match
  sdk_directories() { table Directory "$arch" | tail -n +4 | cut -f1,2 | grep '^Sdk' | sort | tr '\t\n' '=;'; }
  check "$arch: the client kit's folders under the program's" [ "$(sdk_directories)" = \
    "SdkCmakeDir=SdkLibDir;SdkCmakePackageDir=SdkCmakeDir;SdkCsharpDir=SdkExamplesDir;SdkDecodeDir=SdkExamplesDir;SdkDir=INSTALLDIR;SdkDocsDir=SdkDir;SdkExamplesDir=SdkDir;SdkIncludeDir=SdkDir;SdkLibDir=SdkDir;SdkLibX64Dir=SdkLibDir;SdkLibX86Dir=SdkLibDir;SdkMinimalDir=SdkExamplesDir;SdkPythonDir=SdkExamplesDir;" ]
  check "$arch: the Start menu's shortcuts" [ "$(table Shortcut "$arch" | tail -n +4 | cut -f1,3,5,6 | sort | tr '\t\n' '|;')" = \
    "KeepShortcut|Keep every snapshot|[INSTALLDIR]kelvaro-autosave.exe|--autostart on;ReadmeShortcut|Kelvaro README|[INSTALLDIR]README.txt|;SettingsShortcut|Kelvaro settings|[INSTALLDIR]kelvaro-autosave.exe|--settings;ShowShortcut|Kelvaro|[INSTALLDIR]kelvaro-show.exe|;SnapshotsShortcut|Kelvaro snapshots|[INSTALLDIR]kelvaro-autosave.exe|--open-folder;StopKeepingShortcut|Stop keeping every snapshot|[INSTALLDIR]kelvaro-autosave.exe|--autostart off;" ]
  check "$arch: each Start-menu entry names its translated name in kelvaro-show.exe" \
    [ "$(table Shortcut "$arch" | tail -n +4 | cut -f1,13,14 | sort | tr '\t\n' '|;')" = \
      "KeepShortcut|[#KelvaroShowExe]|113;ReadmeShortcut|[#KelvaroShowExe]|115;SettingsShortcut|[#KelvaroShowExe]|111;ShowShortcut|[#KelvaroShowExe]|110;SnapshotsShortcut|[#KelvaroShowExe]|112;StopKeepingShortcut|[#KelvaroShowExe]|114;" ]
  check "$arch: Add/Remove shows the icon, a comment and the contact" bash -c \
    "msiinfo export '$dist/kelvaro-$version-$arch.msi' Property | grep -q '^ARPPRODUCTICON' && msiinfo export '$dist/kelvaro-$version-$arch.msi' Property | grep -q '^ARPCOMMENTS' && msiinfo export '$dist/kelvaro-$version-$arch.msi' Property | grep -q '^ARPCONTACT'"
  check "$arch: the Run values: the viewer, the auto-saver by policy, and the feature's" \
    [ "$(table Registry "$arch" | grep 'CurrentVersion\\Run' | cut -f4 | sort | tr '\n' ' ')" = "Kelvaro KelvaroAutosave KelvaroAutosavePolicy " ]
  check "$arch: the version that deployment tools detect" bash -c \
    "msiinfo export '$dist/kelvaro-$version-$arch.msi' Registry | tr -d '\r' | grep -q 'Software.Kelvaro.Version.$version'"
  msiinfo extract "$dist/kelvaro-$version-$arch.msi" Icon.KelvaroIcon >"$work/msi-icon.ico"
  check "the $arch package's Add/Remove Programs icon (the Icon table) is of eight sizes" \
    [ "$(icon_sizes "$work/msi-icon.ico")" = "$eight_sizes" ]
  check "$arch: Keep every snapshot, off by default" bash -c \
    "msiinfo export '$dist/kelvaro-$version-$arch.msi' Feature | grep -q 'Autosave.*Keep every snapshot.*1000'"
  check "$arch: stop, grant, take back, forget, their undoing and committing, the install's id, start; the README's path and the folder for Add/Remove" \
    [ "$(table CustomAction "$arch" | tail -n +4 | cut -f1 | sort | tr '\n' ' ')" = "CommitForgetUserAutostart CommitGrant ForgetUserAutostart GrantAccess RevokeAccess SetInstallLocation SetKelvaroTransaction SetReadme StartAutosave StartViewer StopKelvaro UndoForgetUserAutostart UndoGrant UndoRevoke " ]
  check "$arch: no Modify in Add/Remove" [ "$(property ARPNOMODIFY "$arch")" = 1 ]
  condition_of() { table InstallExecuteSequence "$arch" | awk -F'\t' -v a="$1" '$1 == a { print $2 }'; }
  type_of() { table CustomAction "$arch" | awk -F'\t' -v a="$1" '$1 == a { print $2 }'; }
  sequence_of() { table InstallExecuteSequence "$arch" | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
  nostart_starts_nothing() {
    [[ "$(condition_of StartViewer)" == *"NOT NOSTART"* && "$(condition_of StartAutosave)" == *"NOT NOSTART"* ]]
  }
  check "$arch: NOSTART=1 starts nothing" nostart_starts_nothing
  user_autosave_started_again() {
    [[ "$(condition_of StartAutosave)" == *USERAUTOSAVE* ]] && [ -n "$(sequence_of AppSearch)" ] &&
      table RegLocator "$arch" | grep -q 'CurrentVersion.Run.KelvaroAutosave'
  }
  check "$arch: an upgrade starts the auto-saver again for the user who had it on" user_autosave_started_again
  # 0x400 deferred; without 0x800 it runs as the uninstalling user.
  forgets_as_the_user() {
    [ $(($(type_of ForgetUserAutostart) & 0xC00)) -eq $((0x400)) ] &&
      [[ "$(condition_of ForgetUserAutostart)" == *"NOT UPGRADINGPRODUCTCODE"*S-1-5-18* ]]
  }
  check "$arch: uninstall forgets the user's Run value as that user, never as the system" forgets_as_the_user
  source_of() { table CustomAction "$arch" | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
  target_of() { table CustomAction "$arch" | awk -F'\t' -v a="$1" '$1 == a { print $4 }'; }
  # The Binary table's EXE NAME, built for the package's architecture.
  binary_is_of_the_package() {
    local machine=$([ "$arch" = x64 ] && echo i386:x86-64 || echo i386)
    msiinfo extract "$dist/kelvaro-$version-$arch.msi" "Binary.$1" >"$work/binary.exe" &&
      grep -q "^architecture: $machine," <<<"$(x86_64-w64-mingw32-objdump -f "$work/binary.exe")"
  }
  check "$arch: with kelvaro-forget-autostart of its own architecture, from the Binary table, for the installed auto-saver's Run value alone" \
    bash -c "[ '$(source_of ForgetUserAutostart)' = ForgetTool ] && [ '$(target_of ForgetUserAutostart)' = '--program \"[INSTALLDIR]kelvaro-autosave.exe\"' ]" &&
    binary_is_of_the_package ForgetTool
  # 0x100 rollback, 0x200 commit; as the user (no 0x800), like the forget.
  undoes_and_commits_forget() {
    [ $(($(type_of UndoForgetUserAutostart) & 0xF3F)) -eq $((0x502)) ] &&
      [ "$(target_of UndoForgetUserAutostart)" = --undo ] &&
      [ $(($(sequence_of UndoForgetUserAutostart) + 1)) -eq "$(sequence_of ForgetUserAutostart)" ] &&
      [ $(($(type_of CommitForgetUserAutostart) & 0xF3F)) -eq $((0x602)) ] &&
      [ "$(target_of CommitForgetUserAutostart)" = --commit ] &&
      [ "$(condition_of UndoForgetUserAutostart)" = "$(condition_of ForgetUserAutostart)" ] &&
      [ "$(condition_of CommitForgetUserAutostart)" = "$(condition_of ForgetUserAutostart)" ]
  }
  check "$arch: its rollback writes the Run value back, its commit drops the copy" undoes_and_commits_forget
  check "$arch: stop before the files in use are looked for" bash -c \
    "msiinfo export '$dist/kelvaro-$version-$arch.msi' InstallExecuteSequence | tr -d '\r' | awk -F'\t' '\$1 == \"StopKelvaro\" { s = \$3 } \$1 == \"InstallValidate\" { v = \$3 } END { exit !(s != \"\" && s < v) }'"
  # msidbCustomActionTypeInScript 0x400 and msidbCustomActionTypeNoImpersonate 0x800.
  grant_type=$(table CustomAction "$arch" | awk -F'\t' '$1 == "GrantAccess" { print $2 }')
  check "$arch: grants elevated, as the system (deferred, no impersonation)" \
    [ $((${grant_type:-0} & 0xC00)) -eq $((0xC00)) ]
  # msidbCustomActionTypeRollback 0x100, on top of deferred and no impersonation.
  # An EXE of the Binary table (type 2), which a rollback finds whatever
  # became of the installed files.
  undoes() {
    [ $(($(type_of "$1") & 0xD3F)) -eq $((0xD02)) ] &&
      [ "$(table CustomAction "$arch" | awk -F'\t' -v a="$1" '$1 == a { print $3 }')" = GrantTool ] &&
      msiinfo streams "$dist/kelvaro-$version-$arch.msi" | grep -qx Binary.GrantTool &&
      [ $(($(sequence_of "$1") + 1)) -eq "$(sequence_of "$2")" ] &&
      [ "$(table CustomAction "$arch" | awk -F'\t' -v a="$1" '$1 == a { print $4 }')" = "$3" ]
  }
  check "$arch: UndoGrant runs --undo of this install on rollback alone, as the system, right before GrantAccess" \
    undoes UndoGrant GrantAccess '--undo --transaction "[KelvaroTransaction]"'
  grants_and_commits_one_install() {
    [ "$(table CustomAction "$arch" | awk -F'\t' '$1 == "GrantAccess" { print $4 }')" = \
      '--transaction "[KelvaroTransaction]"' ] &&
      [ $(($(type_of CommitGrant) & 0xF3F)) -eq $((0xE02)) ] &&
      [ "$(target_of CommitGrant)" = '--commit --transaction "[KelvaroTransaction]"' ] &&
      [ "$(condition_of CommitGrant)" = "$(condition_of GrantAccess)" ] &&
      [ "$(table CustomAction "$arch" | awk -F'\t' '$1 == "SetKelvaroTransaction" { print $3 "=" $4 }')" = \
        'KelvaroTransaction=[ProductCode] [Date] [Time]' ] &&
      [ "$(sequence_of SetKelvaroTransaction)" -lt "$(sequence_of InstallInitialize)" ]
  }
  check "$arch: the grant and its commit carry the install's own id" grants_and_commits_one_install
  check "$arch: UndoRevoke grants again on rollback alone, as the system, right before RevokeAccess" \
    undoes UndoRevoke RevokeAccess ""
  check "$arch: the auto-saver is started only when it stays installed" bash -c \
    "msiinfo export '$dist/kelvaro-$version-$arch.msi' InstallExecuteSequence | grep -q '^StartAutosave.*NOT &Autosave=2'"
  check "$arch: upgrades in place" bash -c "msiinfo export '$dist/kelvaro-$version-$arch.msi' Upgrade | grep -q WIX_UPGRADE_DETECTED"
done
check "x86 installs into the 32-bit Program Files" bash -c "msiinfo export '$dist/kelvaro-$version-x86.msi' Directory | grep -q '^ProgramFilesFolder'"
check "x64 installs into the 64-bit Program Files" bash -c "msiinfo export '$dist/kelvaro-$version-x64.msi' Directory | grep -q '^ProgramFiles64Folder'"
check "x86 refuses 64-bit Windows, naming the x64 package" bash -c \
  "msiinfo export '$dist/kelvaro-$version-x86.msi' LaunchCondition | grep -q 'NOT VersionNT64.*kelvaro-$version-x64.msi'"
check "x64 has no such condition" bash -c \
  "! msiinfo export '$dist/kelvaro-$version-x64.msi' LaunchCondition 2>/dev/null | grep -q VersionNT64"
# msiexec ends a refused launch condition in 1603, and only the message
# tells them apart: the README's table gives each package's messages as
# they stand (Wine's log leaves them out, so the table is read here).
documented_conditions() {
  local message
  while IFS=$'\t' read -r _ message; do
    message=${message//kelvaro-$version-/kelvaro-VERSION-}
    grep -qF "| \"$message\" |" "$root/README.md" || { echo "not in the README: $message"; return 1; }
  done < <(msiinfo export "$dist/kelvaro-$version-$1.msi" LaunchCondition | tr -d '\r' | tail -n +4)
}
for arch in x86 x64; do
  check "$arch: the README gives each launch condition's message beside 1603" documented_conditions "$arch"
done

"$root/scripts/wine-bench" run "$0" --bench || failures=$((failures + 1))

# Signing refuses what Windows would refuse, before it builds anything, and
# leaves no package behind.
certs=$work/certs
"$root/tests/dist/make_certificates.sh" "$certs"
refuses_to_sign() {
  local name=$1 reason=$2 said
  said=$(KELVARO_SIGN_PFX=$certs/$name.pfx KELVARO_SIGN_PASSWORD_FILE=$certs/password \
    "$root/scripts/dist" --out "$work/refused-$name" --only x64 2>&1 >/dev/null) && return 1
  grep -qF "$reason" <<<"$said" && [ ! -e "$work/refused-$name" ] ||
    { echo "$said"; return 1; }
}
check "signing refuses an expired certificate, with the reason, publishing nothing" \
  refuses_to_sign expired "the signing certificate expired on 2021-01-01"
check "signing refuses a certificate not yet valid" \
  refuses_to_sign not-yet-valid "the signing certificate is not valid yet"
check "signing refuses a certificate without the code-signing purpose" \
  refuses_to_sign no-code-signing "is not for code signing"

# The newer package is signed with a good throwaway certificate and
# countersigned by a local timestamp server: each signature checks against
# both, and the upgrade installs the signed package.
newer=$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$version")
rm -f "$work/tsa-port"
python3 "$root/tests/dist/timestamp_server.py" "$certs" "$work/tsa-port" &
tsa=$!
trap 'kill $tsa 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$work/tsa-port" ] && break; sleep 0.1; done
KELVARO_SIGN_PFX=$certs/good.pfx KELVARO_SIGN_PASSWORD_FILE=$certs/password \
  KELVARO_SIGN_CA_FILE=$certs/good.pem KELVARO_SIGN_TSA_CA_FILE=$certs/tsa.pem \
  KELVARO_SIGN_TIMESTAMP_URL=http://127.0.0.1:$(cat "$work/tsa-port")/ \
  "$root/scripts/dist" --version "$newer" --out "$work/newer" --only x64 >/dev/null
kill $tsa 2>/dev/null
signed() {
  local said
  said=$(osslsigncode verify -CAfile "$certs/good.pem" -TSA-CAfile "$certs/tsa.pem" -in "$1" 2>&1) &&
    grep -q "Timestamp Server Signature verification: ok" <<<"$said"
}
for file in "$work/newer/stage-win64"/*.exe "$work/newer/kelvaro-$newer-x64.msi"; do
  check "signed and timestamped: $(basename "$file")" signed "$file"
done
check "the unsigned packages carry no signature" bash -c "! osslsigncode verify -in '$dist/kelvaro-$version-x64.msi' >/dev/null 2>&1"
check "the password is in no package" bash -c "! grep -rqF \"\$(cat '$certs/password')\" '$work/newer'"

# The same source gives the same bytes: the packages made again, into
# another folder, equal the first ones; a ProductCode is the version's.
"$root/scripts/dist" --out "$work/again" >/dev/null
for file in SHA256SUMS "kelvaro-$version-x64.msi" "kelvaro-$version-x86.msi" \
  "kelvaro-$version-win64.zip" "kelvaro-$version-win32.zip" "kelvaro-$version.cdx.json"; do
  check "made again, $file is the same, byte for byte" cmp -s "$dist/$file" "$work/again/$file"
done
product_of() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }
check "one version built twice has one ProductCode, and another version another" bash -c \
  "[ '$(product_of "$dist/kelvaro-$version-x64.msi")' = '$(product_of "$work/again/kelvaro-$version-x64.msi")' ] &&
   [ '$(product_of "$dist/kelvaro-$version-x64.msi")' != '$(product_of "$work/newer/kelvaro-$newer-x64.msi")' ]"

# The bill of materials: beside SHA256SUMS and in every package, valid
# CycloneDX 1.6 by the CycloneDX project's own library (which refuses a
# planted fault), with the fields
# BSI TR-03183-2 asks (and that check refusing a component planted without
# its hash), each shipped file's SHA-512 that of the file.
sbom=$dist/kelvaro-$version.cdx.json
check "the bill of materials validates as CycloneDX 1.6" node "$root/tests/dist/validate_sbom.js" "$sbom"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); d["version"] = "one"; json.dump(d, open(sys.argv[2], "w"))' \
  "$sbom" "$work/bad-version.cdx.json"
check "and the validator refuses one planted with a version in words" bash -c \
  "! node '$root/tests/dist/validate_sbom.js' '$work/bad-version.cdx.json' >/dev/null 2>&1"
check "it holds what BSI TR-03183-2 asks" "$root/scripts/check-sbom-bsi" "$sbom"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); del d["components"][0]["hashes"]; json.dump(d, open(sys.argv[2], "w"))' \
  "$sbom" "$work/no-hash.cdx.json"
check "the BSI check refuses a component without its hash" bash -c \
  "! '$root/scripts/check-sbom-bsi' '$work/no-hash.cdx.json' >/dev/null 2>&1"
check "the BSI check names the component planted without its hash" bash -c \
  "'$root/scripts/check-sbom-bsi' '$work/no-hash.cdx.json' 2>&1 | grep -q 'stb_image: no SHA-512 hash'"
hashes_match() {
  python3 - "$sbom" "$work" "$version" <<'PY'
import hashlib, json, sys
sbom, work, version = sys.argv[1:4]
files = [c for c in json.load(open(sbom))["components"] if c["type"] == "file"]
wrong = []
for c in files:
    arch, _, path = c["name"].partition("/")
    folder = {"kelvaro-%s-win64" % version: "win64", "kelvaro-%s-win32" % version: "win32"}[arch]
    try:
        actual = hashlib.sha512(open("%s/%s/%s" % (work, folder, path), "rb").read()).hexdigest()
    except FileNotFoundError:
        continue  # in the MSI alone (kelvaro-start, kelvaro-forget-autostart)
    if actual != c["hashes"][0]["content"]:
        wrong.append(c["name"])
print(" ".join(wrong))
sys.exit(1 if wrong or len(files) < 20 else 0)
PY
}
check "each shipped file's SHA-512 in the bill is the file's" hashes_match
for arch in win32 win64; do
  check "the $arch zip holds the bill of materials" cmp -s "$sbom" "$work/$arch/kelvaro-$version.cdx.json"
done

# winget's manifest, made for a download folder: the three files, each
# field the schema requires, the installers' checksums those of SHA256SUMS.
mkdir -p "$work/winget-dist"
cp "$dist/SHA256SUMS" "$dist/PRODUCTCODES" "$work/winget-dist/"
"$root/scripts/winget-manifest" "$work/winget-dist" "$version" https://example.invalid/kelvaro >/dev/null
manifest_holds() {
  python3 - "$work/winget-dist/winget" "$version" "$dist/SHA256SUMS" <<'PY'
import re, sys
folder, version, sums = sys.argv[1:4]
required = {
    "Kelvaro.Kelvaro.yaml": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                             "ManifestVersion"],
    "Kelvaro.Kelvaro.installer.yaml": ["PackageIdentifier", "PackageVersion", "Installers",
                                       "ManifestType", "ManifestVersion", "Architecture",
                                       "InstallerUrl", "InstallerSha256", "ProductCode"],
    "Kelvaro.Kelvaro.locale.en-US.yaml": ["PackageIdentifier", "PackageVersion", "PackageLocale",
                                          "Publisher", "PackageName", "License",
                                          "ShortDescription", "ManifestType", "ManifestVersion"],
}
missing = []
for name, fields in required.items():
    text = open("%s/%s" % (folder, name)).read()
    missing += ["%s: %s" % (name, f) for f in fields if not re.search(r"^\s*-?\s*%s:(\s|$)" % f, text, re.M)]
    if "PackageVersion: %s\n" % version not in text:
        missing.append("%s: the version" % name)
installer = open("%s/Kelvaro.Kelvaro.installer.yaml" % folder).read()
for line in open(sums):
    digest, package = line.split()
    if package.endswith(".msi") and "InstallerSha256: %s" % digest.upper() not in installer:
        missing.append("the checksum of " + package)
print("\n".join(missing))
sys.exit(1 if missing else 0)
PY
}
check "winget's manifest holds every required field and the packages' checksums" manifest_holds

# Install, upgrade and uninstall in a fresh prefix.
"$root/build/host/tools/kelvaro-testcard" "$work/card.bmp" 640 480
"$root/build/host/tools/kelvaro-raw" pack "$work/card.bmp" "$work/card.raw" --format i420 --output 800x600
rm -rf "$root/build/wineprefix-install"
KELVARO_WINEPREFIX=$root/build/wineprefix-install "$root/scripts/wine-bench" run \
  "$root/tests/dist/installer_test.sh" "$dist/kelvaro-$version-x64.msi" \
  "$work/newer/kelvaro-$newer-x64.msi" "$newer" "$work/card.raw" \
  "$dist/kelvaro-$version-x86.msi" "$root/build/win64/tests/key_security.exe" ||
  failures=$((failures + 1))

# The client kit of the zip, used as a developer on Windows uses it.
KELVARO_WINEPREFIX=$root/build/wineprefix-dist "$root/scripts/wine-bench" run \
  "$root/tests/dist/sdk_test.sh" "$work/win64/sdk" "$work/sdk-test" || failures=$((failures + 1))

# The README's kit section, followed as written for Windows.
KELVARO_WINEPREFIX=$root/build/wineprefix-dist "$root/scripts/wine-bench" run \
  "$root/tests/dist/kit_readme_test.sh" windows "$work/kit-readme" \
  "$dist/kelvaro-$version-win64.zip" || failures=$((failures + 1))

# What the instructions tell an administrator to run, run.
rm -rf "$root/build/wineprefix-commands"
KELVARO_WINEPREFIX=$root/build/wineprefix-commands "$root/scripts/wine-bench" run \
  "$root/tests/dist/documented_commands_test.sh" "$dist/kelvaro-$version-x64.msi" \
  "$dist/PRODUCTCODES" "$root/README.md" "$work/win64/README.txt" ||
  failures=$((failures + 1))

echo "dist tests: $passes passed here, $failures failed"
[ "$failures" -eq 0 ]
