#!/usr/bin/env python3
"""Holds kelvaro_raw's versions to one: the header's macros, the run-time
call of the Linux library, its SONAME (and its file's name), each DLL's
version resource, and the package files that find_package and pkg-config
read. Prints each version found and fails naming every one that differs.

    check_kit_versions.py HEADER --so LIB [--dll DLL]... [--cmake-version FILE]
                          [--pc FILE]
"""
import argparse
import ctypes
import os
import re
import subprocess
import sys


def header_version(path):
    text = open(path, encoding="utf-8").read()
    parts = [re.search(r"^#define KELVARO_RAW_VERSION_%s (\d+)$" % part, text, re.M)
             for part in ("MAJOR", "MINOR", "PATCH")]
    if not all(parts):
        return None
    return tuple(int(part.group(1)) for part in parts)


def run_time_version(path):
    library = ctypes.CDLL(os.path.abspath(path))
    number = library.kelvaro_raw_library_version()
    return number // 1000000, number // 1000 % 1000, number % 1000


def soname_version(path):
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
    found = re.search(r"Library soname: \[libkelvaro_raw\.so\.(\d+)\]", dynamic)
    return (int(found.group(1)),) if found else None


def file_name_version(path):
    found = re.fullmatch(r"libkelvaro_raw\.so\.(\d+)\.(\d+)\.(\d+)", os.path.basename(path))
    return tuple(int(part) for part in found.groups()) if found else None


def dll_version(path):
    resource = subprocess.run(["x86_64-w64-mingw32-windres", "-i", path, "-O", "rc"],
                              capture_output=True, text=True).stdout
    found = re.search(r"^\s*FILEVERSION\s+(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", resource, re.M)
    return tuple(int(part) for part in found.groups()[:3]) if found else None


def cmake_version(path):
    found = re.search(r'set\(PACKAGE_VERSION "(\d+)\.(\d+)\.(\d+)"\)', open(path).read())
    return tuple(int(part) for part in found.groups()) if found else None


def pc_version(path):
    found = re.search(r"^Version: (\d+)\.(\d+)\.(\d+)$", open(path).read(), re.M)
    return tuple(int(part) for part in found.groups()) if found else None


def text(version):
    return ".".join(str(part) for part in version) if version else "none"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("header")
    parser.add_argument("--so", required=True)
    parser.add_argument("--dll", action="append", default=[])
    parser.add_argument("--cmake-version")
    parser.add_argument("--pc")
    arguments = parser.parse_args()

    wanted = header_version(arguments.header)
    if wanted is None:
        print("check-kit-versions: %s defines no KELVARO_RAW_VERSION_MAJOR, _MINOR and _PATCH"
              % arguments.header)
        return 1
    found = [("the run-time call of " + arguments.so, run_time_version(arguments.so), 3),
             ("the SONAME of " + arguments.so, soname_version(arguments.so), 1),
             ("the file name " + arguments.so, file_name_version(arguments.so), 3)]
    found += [("the version resource of " + dll, dll_version(dll), 3) for dll in arguments.dll]
    if arguments.cmake_version:
        found.append((arguments.cmake_version, cmake_version(arguments.cmake_version), 3))
    if arguments.pc:
        found.append((arguments.pc, pc_version(arguments.pc), 3))
    differing = [(where, version) for where, version, parts in found
                 if version is None or version[:parts] != wanted[:parts]]
    for where, version in differing:
        print("check-kit-versions: %s is %s, the header's %s" % (where, text(version), text(wanted)))
    if differing:
        return 1
    print("check-kit-versions: kelvaro_raw %s in the header and in %d places beside it"
          % (text(wanted), len(found)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
