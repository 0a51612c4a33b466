#!/usr/bin/env python3
"""Writes the camera's raw snapshot file as a PNG, with the pixels the
Kelvaro viewer shows, through the kelvaro_raw library (Python's standard
library alone: ctypes, zlib, struct).
    python3 raw_to_png.py IN.raw OUT.png
The library is taken from the environment variable KELVARO_RAW_LIBRARY
when it names one, else from beside this file (kelvaro_raw.dll on
Windows, libkelvaro_raw.so.1 elsewhere: the major version 1 that this
sample is written for). A 32-bit Python needs the x86 DLL."""
import ctypes
import os
import struct
import sys
import zlib

KELVARO_RAW_RGB = 1


def KELVARO_RAW_VERSION_NUM(major, minor, patch):
    """A version as kelvaro_raw_library_version() returns it."""
    return major * 1000000 + minor * 1000 + patch


class Picture(ctypes.Structure):
    """kelvaro_raw_picture: rows top-down, `stride` bytes apart."""
    _fields_ = [("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("stride", ctypes.c_int32), ("byte_order", ctypes.c_int32),
                ("pixels", ctypes.POINTER(ctypes.c_uint8))]


def load_library():
    path = os.environ.get("KELVARO_RAW_LIBRARY")
    if not path:
        name = "kelvaro_raw.dll" if os.name == "nt" else "libkelvaro_raw.so.1"
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    library = ctypes.CDLL(path)
    library.kelvaro_raw_decode_file.argtypes = [ctypes.c_char_p, ctypes.c_int,
                                                ctypes.POINTER(Picture)]
    library.kelvaro_raw_free_picture.argtypes = [ctypes.POINTER(Picture)]
    library.kelvaro_raw_error_text.restype = ctypes.c_char_p
    library.kelvaro_raw_last_reason.restype = ctypes.c_char_p
    library.kelvaro_raw_library_version.restype = ctypes.c_int
    # kelvaro_raw_last_reason came with 1.0: an older library lacks it.
    if library.kelvaro_raw_library_version() < KELVARO_RAW_VERSION_NUM(1, 0, 0):
        raise OSError("%s is older than kelvaro_raw 1.0" % path)
    return library


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, rows):
    """An 8-bit RGB PNG of the rows (each width x 3 bytes), filter 0."""
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    data = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(data, 6)) + png_chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        print("usage: python3 raw_to_png.py IN.raw OUT.png", file=sys.stderr)
        return 2
    try:
        library = load_library()
    except OSError as error:
        print("raw_to_png: cannot load kelvaro_raw: %s" % error, file=sys.stderr)
        return 1
    picture = Picture()
    code = library.kelvaro_raw_decode_file(sys.argv[1].encode("utf-8"), KELVARO_RAW_RGB,
                                           ctypes.byref(picture))
    if code != 0:
        # The library's reason names the file, in kelvaro-raw's words.
        print("raw_to_png: %s (%s)" % (library.kelvaro_raw_last_reason().decode("utf-8"),
                                       library.kelvaro_raw_error_text(code).decode()),
              file=sys.stderr)
        return 1
    width, height = picture.width, picture.height
    try:
        pixels = ctypes.string_at(picture.pixels, picture.stride * picture.height)
        row_bytes = picture.width * 3
        rows = [pixels[y * picture.stride:y * picture.stride + row_bytes]
                for y in range(picture.height)]
        with open(sys.argv[2], "wb") as out:
            out.write(png_bytes(picture.width, picture.height, rows))
    finally:
        library.kelvaro_raw_free_picture(ctypes.byref(picture))
    print("raw_to_png: %s, %d x %d" % (sys.argv[2], width, height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
