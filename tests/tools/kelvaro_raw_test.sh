#!/usr/bin/env bash
# Drives kelvaro-raw as a user would: exit codes, messages, files made or
# left alone.
#   kelvaro_raw_test.sh WORKDIR TOOL MAKE_BMP TESTCARD PNG_CHECK [RUNNER]
# RUNNER (e.g. the Wine wrapper) runs the programs when given. PNG_CHECK, a
# host program that compares a PNG with a BMP pixel by pixel, may be "".
set -u
work=$1
tool=$2
make_bmp=$3
testcard=$4
png_check=$5
runner=${6:-}
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

failures=0
passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { passes=$((passes + 1)); }

# Runs the tool with its binary output in stdout.bin; sets rc and err.
run_binary() {
  $runner "$tool" "$@" >stdout.bin 2>stderr.txt
  rc=$?
  err=$(tr -d '\r' <stderr.txt)
}

# Runs the tool; sets rc, out and err (carriage returns dropped).
run() {
  $runner "$tool" "$@" >stdout.txt 2>stderr.txt
  rc=$?
  out=$(tr -d '\r' <stdout.txt)
  err=$(tr -d '\r' <stderr.txt)
}

expect_rc() {
  local want=$1 what=$2
  if [ "$rc" -eq "$want" ]; then pass; else fail "$what: exit $rc, expected $want (stderr: $err)"; fi
}

expect_one_error_line() {
  local what=$1 name=$2
  local lines
  lines=$(printf '%s' "$err" | grep -c '')
  if [ "$lines" -eq 1 ] && [[ "$err" == *"$name"* ]]; then pass; else
    fail "$what: expected one stderr line naming $name, got: $err"
  fi
}

no_leftovers() {
  if ls ./*.tmp >/dev/null 2>&1; then fail "$1: temporary files left: $(ls ./*.tmp)"; else pass; fi
}

$runner "$make_bmp" vga.bmp 640 480 || exit 1
$runner "$make_bmp" small.bmp 6 5 || exit 1
$runner "$make_bmp" small-top.bmp 6 5 top-down || exit 1
$runner "$make_bmp" odd.bmp 7 5 || exit 1
$runner "$make_bmp" qvga.bmp 320 240 || exit 1
$runner "$make_bmp" small-32.bmp 6 5 bits=32 || exit 1
$runner "$make_bmp" small-masks.bmp 6 5 top-down bitfields || exit 1
$runner "$make_bmp" shallow.bmp 4 4 bits=16 || exit 1
$runner "$make_bmp" swapped.bmp 4 4 swapped-masks || exit 1
printf 'not a bitmap at all' >text.bmp

# Help, version and usage errors.
run --version; expect_rc 0 "--version"
[[ "$out" =~ ^kelvaro-raw\ [0-9]+\.[0-9]+\.[0-9]+$ ]] && pass || fail "--version prints: $out"
$runner "$testcard" --version >stdout.txt 2>stderr.txt && pass || fail "testcard --version fails"
[[ "$(tr -d '\r' <stdout.txt)" == "kelvaro-testcard ${out#kelvaro-raw }" ]] && pass ||
  fail "testcard --version prints: $(cat stdout.txt)"
$runner "$testcard" --help >stdout.txt 2>stderr.txt && pass || fail "testcard --help fails"
grep -q '^usage:' stdout.txt && pass || fail "testcard --help prints no usage"
[ ! -e --help ] && pass || fail "testcard --help wrote a picture named --help"
for cmd in info convert pack; do
  run "$cmd" --help
  expect_rc 0 "$cmd --help"
  [[ "$out" == usage:* ]] && pass || fail "$cmd --help prints no usage"
done
run --help; expect_rc 0 "--help"
run; expect_rc 2 "no command"
run frobnicate; expect_rc 2 "unknown command"
run convert only-one.raw; expect_rc 2 "convert with one argument"
run info a.raw b.raw; expect_rc 2 "info with two arguments"
run pack vga.bmp x.raw --format yuv; expect_rc 2 "pack --format yuv"
run pack vga.bmp x.raw --output 700x500; expect_rc 2 "pack --output 700x500"
run pack vga.bmp x.raw --output; expect_rc 2 "pack --output without value"
run convert --bogus a b; expect_rc 2 "convert with unknown option"
[ ! -e x.raw ] && pass || fail "a usage error created a file"

# pack, info and convert on good files.
run pack vga.bmp vga-800.raw --format i420 --output 800x600
expect_rc 0 "pack i420 800x600"
run info vga-800.raw
expect_rc 0 "info of a packed file"
[[ "$out" == *"picture:      800 x 600 (enlarged from 640 x 480)"* && "$out" == *"loads:        yes"* ]] &&
  pass || fail "info output: $out"
run convert vga-800.raw vga-800.bmp
expect_rc 0 "convert i420 800x600"
[ "$(stat -c %s vga-800.bmp 2>/dev/null)" = 1440054 ] && pass || fail "800x600 BMP size"

# RGB24 round trip: pixel rows come back byte for byte, either row order.
for src in small.bmp small-top.bmp; do
  run pack "$src" "$src.raw"; expect_rc 0 "pack $src"
  run convert "$src.raw" "$src.out.bmp"; expect_rc 0 "convert $src"
  if cmp -s <(tail -c +55 small.bmp) <(tail -c +55 "$src.out.bmp"); then pass; else
    fail "$src: pixels changed in the round trip"
  fi
done

# 32-bit BMPs pack as their 24-bit twin does: the fourth byte is ignored.
for src in small-32.bmp small-masks.bmp; do
  run pack "$src" "$src.raw"; expect_rc 0 "pack $src"
  run convert "$src.raw" "$src.out.bmp"; expect_rc 0 "convert $src"
  cmp -s small.bmp "$src.out.bmp" && pass || fail "$src: not packed as its 24-bit twin"
done

# Malformed headers: an info header size that wraps 14 + biSize in 32 bits,
# and pixel rows said to start at byte 0, inside the headers.
patch_le32() {  # FILE OFFSET BYTES
  printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
cp small.bmp wraps.bmp && patch_le32 wraps.bmp 14 '\xff\xff\xff\xff'
cp small.bmp wraps-less.bmp && patch_le32 wraps-less.bmp 14 '\xf3\xff\xff\xff'
cp small.bmp offset-zero.bmp && patch_le32 offset-zero.bmp 10 '\x00\x00\x00\x00'

# Files pack can't take say why, and how to convert them.
convert -size 48x32 plasma:fractal -seed 5 -type Palette -compress RLE BMP3:rle.bmp
printf 'BM0000' >stub.bmp
# A Huffman table of 17 codes of each length, 272 in all: stb_image 2.27
# would write past its table.
printf '\xff\xd8\xff\xc4\x00\x13\x00\x11\x11\x11\x11\x11\x11\x11\x11\x11\x11\x11\x11\x11\x11\x11\x11\xff\xd9' >huffman.jpg
# A scan that decodes with an AC table the file never defines: stb_image
# would read memory it never cleared.
printf '\xff\xd8\xff\xc4\x00\x13\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\xff\xd9' >undefined-table.jpg
# 1 x 1 PNGs whose first data chunk is empty (stb_image would copy it to a
# null pointer), and whose data chunk says 2 GiB (stb_image would allocate
# them before it finds the file too short).
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
start = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0))
pixel = zlib.compress(b'\x00\x10\x20\x30')
with open('empty-idat.png', 'wb') as f:
    f.write(start + chunk(b'IDAT', b'') + chunk(b'IDAT', pixel) + chunk(b'IEND', b''))
with open('long-idat.png', 'wb') as f:
    f.write(start + struct.pack('>I', 0x7FFFFFF0) + b'IDAT' + pixel + chunk(b'IEND', b''))
PY
for bad in "text.bmp:not a BMP, PNG or JPEG picture" "text.bmp:magick IN" \
  "stub.bmp:the BMP file ends inside its headers" \
  "missing.bmp:missing.bmp" "rle.bmp:run-length compressed BMPs can't be packed" \
  "wraps.bmp:says 4294967295 bytes" "wraps-less.bmp:says 4294967283 bytes" \
  "offset-zero.bmp:would start at byte 0, inside its own headers" \
  "huffman.jpg:Huffman table holds 272 codes" \
  "undefined-table.jpg:uses AC Huffman table 0, which the file doesn't define before it" \
  "empty-idat.png:the PNG's first image data chunk is empty" \
  "long-idat.png:the PNG ends inside its image data, which says 2147483632 bytes"; do
  file=${bad%%:*}
  run pack "$file" bad.raw
  expect_rc 1 "pack $file"
  expect_one_error_line "pack $file" "$file"
  [[ "$err" == *"${bad#*:}"* ]] && pass || fail "pack $file reason: $err"
done
run pack odd.bmp bad.raw --format i420; expect_rc 1 "pack odd i420"
expect_one_error_line "pack odd i420" odd.bmp
run pack qvga.bmp bad.raw --output 800x600; expect_rc 1 "pack --output on 320x240"
expect_one_error_line "pack --output on 320x240" qvga.bmp
[ ! -e bad.raw ] && pass || fail "a refused pack created its output"

# Pictures of every kind pack with the pixels ImageMagick reads from them
# (a JPEG within 3 of its decoding: the two decoders round differently).
same_pixels() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, subprocess, sys
raw, picture, tolerance = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(raw, 'rb').read()
size, fmt, w, h = struct.unpack_from('<HBxii', data)
want = subprocess.run(['convert', picture, '-depth', '8', 'rgb:-'], capture_output=True,
                      check=True).stdout
stride = (w * 3 + 3) // 4 * 4
worst = 0
for y in range(h):
    row = data[size + (h - 1 - y) * stride:]
    for x in range(w):
        b, g, r = row[3 * x:3 * x + 3]
        R, G, B = want[3 * (y * w + x):3 * (y * w + x) + 3]
        worst = max(worst, abs(r - R), abs(g - G), abs(b - B))
sys.exit(0 if fmt == 0 and len(want) == 3 * w * h and worst <= tolerance else 1)
PY
}
convert -size 48x32 plasma:fractal -seed 7 -depth 8 picture.png
convert picture.png -type Palette -compress None BMP3:palette.bmp
convert picture.png -define bmp:subtype=RGB565 rgb565.bmp
convert picture.png -quality 92 picture.jpg
for pair in picture.png:0 palette.bmp:0 rgb565.bmp:0 swapped.bmp:0 picture.jpg:3; do
  file=${pair%%:*}
  run pack "$file" "$file.raw"; expect_rc 0 "pack $file"
  same_pixels "$file.raw" "$file" "${pair#*:}" && pass || fail "pack $file: not ImageMagick's pixels"
done

# PNG: the same pixels as the BMP, by an independent decoder where there is
# one; "--format" overrides the name.
run convert vga-800.raw vga-800.png; expect_rc 0 "convert to PNG"
[ "$(head -c 8 vga-800.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] && pass ||
  fail "vga-800.png is no PNG"
if [ -n "$png_check" ]; then
  "$png_check" vga-800.png vga-800.bmp && pass || fail "PNG pixels differ from the BMP's"
fi
run convert vga-800.raw vga-800.picture --format bmp; expect_rc 0 "convert --format bmp"
cmp -s vga-800.bmp vga-800.picture && pass || fail "--format bmp wrote no BMP"
run convert vga-800.raw VGA.PNG; expect_rc 0 "convert to a name in capitals"
cmp -s VGA.PNG vga-800.png && pass || fail ".PNG wrote no PNG"
# A name that says no format, or another than --format: refused before
# anything is written, in one line and a pointer to the help.
for bad in "out.tif" "out.png --format bmp" "out.jpeg --format png" "pair-ok.bmp vga-800.raw out" \
  "out.jpg --quality 0" "out.jpg --quality=101"; do
  run convert vga-800.raw $bad; expect_rc 2 "convert to $bad"
  [ "$(printf '%s\n' "$err" | grep -c .)" = 2 ] && [[ "$err" == *"Try 'kelvaro-raw convert --help'."* ]] &&
    pass || fail "convert to $bad: $err"
done
[ ! -e out.tif ] && [ ! -e out.jpg ] && [ ! -e out.jpeg ] && [ ! -e out.png ] && [ ! -e pair-ok.bmp ] &&
  pass || fail "a refused convert wrote"

# JPEG, decoded by ImageMagick and compared with the BMP of the same
# snapshot. The test card enlarged to 1280 x 960 keeps at least 40 dB at the
# default quality. A natural picture (the PNG benchmark's kind: plasma and
# noise) reaches about 36 dB at quality 95 with any baseline encoder, so it
# is held to libjpeg's own encoding at 95 (ImageMagick's, colours at full
# resolution), less half a decibel. At 90 the colours are halved, and the
# card's colour bars show it.
psnr() { compare -metric PSNR "$1" "$2" null: 2>&1; }
at_least() { awk -v v="$1" -v min="$2" 'BEGIN { exit !(v == "inf" || v + 0 >= min) }'; }
$runner "$testcard" card-vga.bmp >/dev/null || exit 1
convert -seed 3 -size 1280x960 plasma:fractal -attenuate 0.15 +noise Gaussian -depth 8 \
  -type TrueColor BMP3:natural.bmp
convert natural.bmp -quality 95 -sampling-factor 1x1 natural-libjpeg.jpg
libjpeg_db=$(psnr natural.bmp natural-libjpeg.jpg)
run pack card-vga.bmp card-1280.raw --output 1280x960; expect_rc 0 "pack the card at 1280 x 960"
run pack natural.bmp natural.raw; expect_rc 0 "pack the natural picture"
for picture in card-1280 natural; do
  run convert $picture.raw $picture.bmp $picture.raw $picture.jpg
  expect_rc 0 "convert $picture to BMP and JPEG"
  [ "$(head -c 3 $picture.jpg | od -An -tx1 | tr -d ' ')" = ffd8ff ] && pass ||
    fail "$picture.jpg is no JPEG"
done
db=$(psnr card-1280.bmp card-1280.jpg)
at_least "$db" 40 && pass || fail "card-1280.jpg at the default quality: $db dB, below 40"
db=$(psnr natural.bmp natural.jpg)
at_least "$db" "$(awk -v v="$libjpeg_db" 'BEGIN { print v - 0.5 }')" && pass ||
  fail "natural.jpg at the default quality: $db dB, libjpeg's $libjpeg_db"
run convert card-1280.raw card-q90.jpg --quality 90; expect_rc 0 "convert --quality 90"
db=$(psnr card-1280.bmp card-q90.jpg)
at_least "$db" 40 && fail "the card at quality 90 kept its colours: $db dB" || pass
run convert card-1280.raw card-q95.JPEG --quality=95; expect_rc 0 "convert to .JPEG --quality=95"
cmp -s card-q95.JPEG card-1280.jpg && pass || fail "--quality=95 differs from the default"
run_binary convert card-1280.raw - --format jpeg; expect_rc 0 "convert JPEG to standard output"
cmp -s stdout.bin card-1280.jpg && pass || fail "convert - --format jpeg differs from the file"

# Messages name what the user typed: never a temporary file, never a name
# twice.
run convert vga-800.raw no-such-folder/out.png; expect_rc 1 "convert into a missing folder"
[[ "$err" == *"no-such-folder"*"out.png"* && "$err" != *.tmp* ]] && pass ||
  fail "convert into a missing folder: $err"
run pack no-such.bmp x.raw; expect_rc 1 "pack of a missing file"
[ "$(printf '%s' "$err" | grep -o 'no-such.bmp' | wc -l)" = 1 ] && pass ||
  fail "pack of a missing file names it other than once: $err"
run convert vga-800.raw x.png --format gif; expect_rc 2 "convert --format gif"
run convert vga-800.raw pair-1.bmp vga-800.raw; expect_rc 2 "convert with half a pair"
run convert vga-800.raw pair-1.bmp vga-800.raw pair-2.png; expect_rc 0 "convert two pairs"
cmp -s pair-1.bmp vga-800.bmp && cmp -s pair-2.png vga-800.png && pass ||
  fail "convert of two pairs differs from one by one"

# "-" writes to standard output.
run_binary convert vga-800.raw -; expect_rc 0 "convert to standard output"
cmp -s stdout.bin vga-800.bmp && pass || fail "convert - differs from the file"
run_binary convert vga-800.raw - --format png; expect_rc 0 "convert PNG to standard output"
cmp -s stdout.bin vga-800.png && pass || fail "convert - --format png differs from the file"
run pack vga.bmp vga.raw; expect_rc 0 "pack vga"
run_binary pack vga.bmp -; expect_rc 0 "pack to standard output"
cmp -s stdout.bin vga.raw && pass || fail "pack - differs from the file"
$runner "$testcard" - 64 48 >stdout.bin 2>stderr.txt && pass || fail "testcard - fails"
$runner "$testcard" card.bmp 64 48 && cmp -s stdout.bin card.bmp && pass ||
  fail "testcard - differs from the file"

# info --json: the same facts as one object, which a JSON reader takes.
json_field() { python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)$1))"; }
run info vga-800.raw --json; expect_rc 0 "info --json"
[ "$(printf '%s' "$out" | json_field "['picture']")" = '{"width": 800, "height": 600, "enlarged": true}' ] &&
  [ "$(printf '%s' "$out" | json_field "['width']")" = 640 ] &&
  [ "$(printf '%s' "$out" | json_field "['reason']")" = null ] && pass || fail "info --json: $out"
# Fields past the end of the file are missing, not 0.
head -c 10 vga-800.raw >cut-10.raw
run info cut-10.raw; expect_rc 1 "info of 10 bytes"
[[ "$out" == *"width:        640"* && "$out" == *"height:       missing (past the end of the file)"* ]] &&
  pass || fail "info of 10 bytes: $out"
run info cut-10.raw --json
[ "$(printf '%s' "$out" | json_field "['height']")" = null ] &&
  [ "$(printf '%s' "$out" | json_field "['width']")" = 640 ] && pass || fail "info --json of 10 bytes: $out"
# Pictures of other kinds are named, with how to make a raw file of them.
printf '\x89PNG\r\n\x1a\n0000IHDR' >pic.png
printf '\xff\xd8\xff\xe0\x00\x10JFIF' >pic.jpg
for pair in "vga.bmp:BMP:kelvaro-raw pack vga.bmp OUT.raw" "pic.png:PNG:magick pic.png" \
  "pic.jpg:JPEG:magick pic.jpg"; do
  IFS=: read -r file kind hint <<<"$pair"
  run info "$file"; expect_rc 1 "info $file"
  [[ "$out" == *"kind:         $kind picture, not a raw snapshot file"* && "$err" == *"$hint"* ]] &&
    pass || fail "info $file: $out / $err"
  run info "$file" --json; expect_rc 1 "info $file --json"
  [ "$(printf '%s' "$out" | json_field "['kind']")" = "\"$kind\"" ] && pass || fail "info $file --json: $out"
done
# Names with quotes, backslashes and control characters, and (where the
# name reaches the program as bytes) invalid UTF-8, stay valid JSON.
# Windows names hold no quote, tab or stray byte, but every path there has
# backslashes.
if [ -z "$runner" ]; then
  names=('say "cheese".raw' 'back\slash.raw' "$(printf 'tab\there.raw')" "$(printf 'caf\xe9.raw')")
else
  mkdir -p sub && cp vga-800.raw sub/x.raw
  names=('sub\x.raw' "it's.raw")
fi
for name in "${names[@]}"; do
  [ -e "$name" ] || cp vga-800.raw "$name"
  run info "$name" --json
  shown=$(printf '%s' "$out" | python3 -c "import json,sys; d=json.load(sys.stdin); print(d['path'] + '|' + d.get('pathBytes', ''))") &&
    pass || fail "info --json of $name is no JSON: $out"
done
[[ "$shown" == *"caf"*"|"*"636166e92e726177" || -n "$runner" ]] && pass || fail "invalid UTF-8 shown as: $shown"
run info truncated-json.raw --json; expect_rc 1 "info --json of a missing file"

# Refused raw files: exit 1, one line naming the file, no output, and an
# existing output left exactly as it was.
: >empty.raw
head -c 1000 vga-800.raw >truncated.raw
printf '\x18\x00\x02\x00\x02\x00\x00\x00\x02\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00%016d' 0 >format2.raw
echo "precious" >existing.bmp
cp existing.bmp existing.orig
for raw in empty.raw truncated.raw format2.raw missing.raw; do
  run convert "$raw" fresh.bmp
  expect_rc 1 "convert $raw"
  expect_one_error_line "convert $raw" "$raw"
  [ ! -e fresh.bmp ] && pass || fail "convert $raw created its output"
  run convert "$raw" existing.bmp
  expect_rc 1 "convert $raw over an existing file"
  cmp -s existing.bmp existing.orig && pass || fail "convert $raw changed an existing output"
  run info "$raw"
  expect_rc 1 "info $raw"
  expect_one_error_line "info $raw" "$raw"
  if [ -e "$raw" ]; then
    [[ "$out" == *"loads:        no ("* ]] && pass || fail "info $raw report: $out"
  fi
done
run info truncated.raw
[[ "$out" == *"loads:        no (the file ends before its payload does)"* ]] && pass ||
  fail "info of a truncated file: $out"
[[ "$err" == *"truncated.raw: the file ends before its payload does"* ]] && pass ||
  fail "info of a truncated file, stderr: $err"
run info truncated.raw --json; expect_rc 1 "info --json of a truncated file"
[ "$(printf '%s' "$out" | json_field "['reason']")" = '"the file ends before its payload does"' ] &&
  pass || fail "info --json of a truncated file: $out"
run convert vga-800.raw no-such-dir/out.bmp
expect_rc 1 "convert into a missing folder"
expect_one_error_line "convert into a missing folder" "no-such-dir"
no_leftovers "after the refusals"

# Inputs that are not regular files are refused before they are opened (a
# FIFO would block the open), and outputs keep what they are. POSIX only:
# these are file kinds of the host.
if [ -z "$runner" ]; then
  mkfifo input.fifo
  $runner timeout 10 "$tool" info input.fifo >stdout.txt 2>stderr.txt
  rc=$?
  err=$(tr -d '\r' <stderr.txt)
  expect_rc 1 "info of a FIFO"
  expect_one_error_line "info of a FIFO" "input.fifo: not a regular file"
  run convert . out.bmp
  expect_rc 1 "convert of a folder"
  expect_one_error_line "convert of a folder" "not a regular file"

  cp existing.orig readonly.bmp && chmod 444 readonly.bmp
  run convert vga-800.raw readonly.bmp
  expect_rc 1 "convert over a read-only file"
  expect_one_error_line "convert over a read-only file" "readonly.bmp: the file is read-only"
  cmp -s readonly.bmp existing.orig && pass || fail "a read-only output was changed"

  ln -s linked-target.bmp link.bmp
  run convert vga-800.raw link.bmp
  expect_rc 0 "convert through a symbolic link"
  [ -L link.bmp ] && [ "$(stat -c %s linked-target.bmp 2>/dev/null)" = 1440054 ] && pass ||
    fail "the link was replaced instead of written through"

  if mknod device c 1 3 2>/dev/null; then
    run convert vga-800.raw device --format bmp
    expect_rc 0 "convert into a device node"
    [ -c device ] && pass || fail "the device node was replaced by a file"
  fi
  no_leftovers "after the special targets"
fi

# A picture too large for a writer is refused from its header, before it is
# loaded: a sparse RGB24 file that costs no disk.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) \
  $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
refused_from_header() {
  local width=$1 height=$2 payload=$3 name=$4 format=$5
  printf "\x18\x00\x00\x00$(le32 "$width")$(le32 "$height")$(le32 "$payload")$(le32 "$width")$(le32 "$height")" \
    >huge.raw
  truncate -s $((24 + payload)) huge.raw
  run convert huge.raw "$name"
  expect_rc 1 "convert of a picture too large for $format"
  expect_one_error_line "convert of a picture too large for $format" "can't be stored as $format"
  [ ! -e "$name" ] && pass || fail "a refused $format was written"
  no_leftovers "after the refused $format"
  rm -f huge.raw
}
# 20000 x 27000: 1.62 GB of rows, past PNG's 900 MiB.
refused_from_header 20000 27000 1620000000 huge.png PNG
# 65535 x 10932: sides JPEG can hold, but 2.15 GB of pixels, past what its
# encoder counts in int (rows padded to 196608 bytes).
refused_from_header 65535 10932 2149318656 huge.jpg JPEG

# A report that can't be written is a failure, said on standard error.
$runner "$tool" info vga-800.raw >/dev/full 2>stderr.txt
rc=$?
err=$(tr -d '\r' <stderr.txt)
expect_rc 1 "info into a full disk"
expect_one_error_line "info into a full disk" "cannot write the report to standard output"
if [ -z "$runner" ]; then
  # Wine gives a closed or broken standard output a handle of its own.
  $runner "$tool" info vga-800.raw >&- 2>stderr.txt
  rc=$?
  err=$(tr -d '\r' <stderr.txt)
  expect_rc 1 "info into a closed standard output"
  $runner "$tool" info vga-800.raw 2>stderr.txt | (exec 0<&-; sleep 1)
  rc=${PIPESTATUS[0]}
  err=$(tr -d '\r' <stderr.txt)
  expect_rc 1 "info into a pipe whose reader went away"
  expect_one_error_line "info into a pipe whose reader went away" "standard output"
fi

# Names outside any one ANSI code page, Cyrillic and CJK, in and out; the
# names reach Wine's programs in UTF-8.
export LC_ALL=C.UTF-8
run pack vga.bmp "Снимок.raw" --format i420 --output 800x600
expect_rc 0 "pack into a Cyrillic name"
run convert "Снимок.raw" "写真.bmp"
expect_rc 0 "convert from a Cyrillic into a CJK name"
run convert "Снимок.raw" ascii-twin.bmp
cmp -s "写真.bmp" ascii-twin.bmp && pass || fail "the CJK-named output differs from its ASCII twin"
run info "Снимок.raw"
expect_rc 0 "info of a Cyrillic name"
[[ "$out" == *"Снимок.raw"* ]] && pass || fail "info does not name Снимок.raw: $out"
run convert "Нет такого.raw" out.bmp
expect_rc 1 "convert of a missing Cyrillic name"
expect_one_error_line "convert of a missing Cyrillic name" "Нет такого.raw"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
