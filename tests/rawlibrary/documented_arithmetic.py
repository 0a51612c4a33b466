#!/usr/bin/env python3
"""The arithmetic that docs/client-protocol.md gives for the raw file's
picture, written again from the document alone in plain Python, against
the bytes of the kelvaro_raw library: every pixel of small I420 and RGB24
pictures, and sampled pixels of 640 x 480 pictures at every output size.
    documented_arithmetic.py LIBRARY"""
import ctypes
import random
import struct
import sys

BGR, RGB = 0, 1

# The ratio tables: period phases of (previous, current, advances).
TABLES = {
    "same": [(0, 256, True)],
    "5/4": list(zip([0, 51, 102, 154, 205], [256, 205, 154, 102, 51],
                    [True, True, True, True, False])),
    "8/5": list(zip([0, 96, 192, 32, 128, 224, 64, 160], [256, 160, 64, 224, 128, 32, 192, 96],
                    [True, True, False, True, True, False, True, False])),
    "2": list(zip([0, 128], [256, 128], [True, False])),
}
RATIO = {(640, 640): "same", (480, 480): "same", (640, 800): "5/4", (480, 600): "5/4",
         (640, 1024): "8/5", (480, 768): "8/5", (640, 1280): "2", (480, 960): "2"}


class Picture(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("stride", ctypes.c_int32), ("byte_order", ctypes.c_int32),
                ("pixels", ctypes.POINTER(ctypes.c_uint8))]


def raw_file(fmt, width, height, payload, output=(0, 0)):
    return struct.pack("<HBBiiIii", 24, fmt, 0, width, height, len(payload),
                       output[0], output[1]) + payload


def stride_of(width):
    return (width * 3 + 3) // 4 * 4


def clamp_truncate(value):
    return int(min(max(value, 0.0), 255.0))


def i420_pixel(payload, width, height, x, y):
    """(b, g, r) of pixel (x, y), counted from the top left."""
    chroma = (y // 2) * (width // 2) + x // 2
    luma = float(payload[y * width + x])
    u = float(payload[width * height + chroma]) - 128.0
    v = float(payload[(5 * width * height) // 4 + chroma]) - 128.0
    b = luma + 1.772 * u
    g = (luma - 0.34414 * u) - 0.71414 * v
    r = luma + 1.402 * v
    return clamp_truncate(b), clamp_truncate(g), clamp_truncate(r)


def rgb24_pixel(payload, width, height, x, y):
    row = height - 1 - y  # rows bottom-up
    at = row * stride_of(width) + 3 * x
    return payload[at], payload[at + 1], payload[at + 2]


def taps(n_in, n_out):
    table = TABLES[RATIO[(n_in, n_out)]]
    c, out = 0, []
    for i in range(n_out):
        previous, current, advances = table[i % len(table)]
        out.append((max(c - 1, 0), min(c, n_in - 1), previous, current))
        if advances:
            c += 1
    return out


def enlarged_pixel(source, x, r, across, down):
    """(b, g, r) of output column x, output row r counted bottom-up;
    source(x, row_bottom_up) gives the source pixel."""
    px, cx, pwx, cwx = across[x]
    pr, cr, pwr, cwr = down[r]

    def stretched(row):
        a, b = source(px, row), source(cx, row)
        return [(a[k] * pwx + b[k] * cwx) >> 8 for k in range(3)]

    low, high = stretched(pr), stretched(cr)
    return tuple((low[k] * pwr + high[k] * cwr) >> 8 for k in range(3))


def library_pixel(picture, x, y):
    at = y * picture.stride + 3 * x
    first, second, third = picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2]
    return (third, second, first) if picture.byte_order == RGB else (first, second, third)


def decode(library, raw, order):
    picture = Picture()
    buffer = ctypes.create_string_buffer(raw, len(raw))
    code = library.kelvaro_raw_decode(buffer, len(raw), order, ctypes.byref(picture))
    if code != 0:
        raise AssertionError("decode failed: %d" % code)
    return picture


def check(library, name, raw, order, expected_size, points, expected_at):
    picture = decode(library, raw, order)
    try:
        if (picture.width, picture.height) != expected_size:
            return "%s: %d x %d, not %d x %d" % ((name, picture.width, picture.height)
                                                 + expected_size)
        for x, y in points:
            got, want = library_pixel(picture, x, y), expected_at(x, y)
            if got != want:
                return "%s: pixel (%d, %d) is %s, the document says %s" % (name, x, y, got, want)
        return None
    finally:
        library.kelvaro_raw_free_picture(ctypes.byref(picture))


def every_point(width, height):
    return [(x, y) for y in range(height) for x in range(width)]


def main():
    library = ctypes.CDLL(sys.argv[1])
    library.kelvaro_raw_decode.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int,
                                           ctypes.POINTER(Picture)]
    library.kelvaro_raw_free_picture.argtypes = [ctypes.POINTER(Picture)]
    rng = random.Random(862)
    failures = []

    # Whole small pictures at their own size: odd widths and heights too.
    for width, height in [(2, 2), (6, 4), (7, 5), (33, 9), (64, 48)]:
        chroma = (height - 1) // 2 * (width // 2) + (width - 1) // 2 + 1
        payload = bytes(rng.randrange(256) for _ in range(width * height + 2 * chroma + width))
        raw = raw_file(1, width, height, payload)
        for order in (BGR, RGB):
            failures.append(check(library, "I420 %dx%d" % (width, height), raw, order,
                                  (width, height), every_point(width, height),
                                  lambda x, y, p=payload, w=width, h=height:
                                  i420_pixel(p, w, h, x, y)))
        rgb = bytes(rng.randrange(256) for _ in range(stride_of(width) * height))
        failures.append(check(library, "RGB24 %dx%d" % (width, height),
                              raw_file(0, width, height, rgb), RGB, (width, height),
                              every_point(width, height),
                              lambda x, y, p=rgb, w=width, h=height: rgb24_pixel(p, w, h, x, y)))

    # The tie that the grouping of G decides: G 56, not 57.
    tie = bytes([94] * 4 + [28, 228])
    failures.append(check(library, "the tie (94, 28, 228)", raw_file(1, 2, 2, tie), RGB, (2, 2),
                          every_point(2, 2), lambda x, y: i420_pixel(tie, 2, 2, x, y)))
    if i420_pixel(tie, 2, 2, 0, 0)[1] != 56:
        failures.append("the tie: the document's G of (94, 28, 228) is not 56")

    # 640 x 480 at every output size: the corners, the edges' ends and
    # random points of the enlarged picture.
    i420 = bytes(rng.randrange(256) for _ in range(640 * 480 * 3 // 2))
    rgb24 = bytes(rng.randrange(256) for _ in range(640 * 3 * 480))
    for out_w in (640, 800, 1024, 1280):
        for out_h in (480, 600, 768, 960):
            across, down = taps(640, out_w), taps(480, out_h)
            points = [(0, 0), (out_w - 1, 0), (0, out_h - 1), (out_w - 1, out_h - 1)]
            points += [(rng.randrange(out_w), rng.randrange(out_h)) for _ in range(300)]
            for fmt, payload, pixel in ((1, i420, i420_pixel), (0, rgb24, rgb24_pixel)):
                def source(x, row, p=payload, f=pixel):
                    return f(p, 640, 480, x, 479 - row)  # rows bottom-up

                def expected(x, y, a=across, d=down, s=source, h=out_h):
                    return enlarged_pixel(s, x, h - 1 - y, a, d)

                raw = raw_file(fmt, 640, 480, payload, (out_w, out_h))
                failures.append(check(library, "%s 640x480 at %dx%d" % (
                    "I420" if fmt else "RGB24", out_w, out_h), raw, BGR, (out_w, out_h),
                    points, expected))

    failures = [f for f in failures if f]
    for failure in failures:
        print("FAIL:", failure)
    print("documented arithmetic: %d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
