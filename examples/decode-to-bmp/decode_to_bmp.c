/* Decodes the camera's raw snapshot file through the kelvaro_raw library
 * and saves it as a 24-bit BMP file: the bytes the Kelvaro viewer's
 * File > Save As writes for it.
 *   decode_to_bmp IN.raw OUT.bmp
 * Names in any language: on Windows the arguments are taken as Windows
 * holds them, in UTF-16 (CommandLineToArgvW; main's argv is in the ANSI
 * code page, which can't spell every name), and go to the library's _w
 * function and _wfopen; elsewhere they are UTF-8.
 * kelvaro_raw.dll must be beside the program (or on the PATH). Build, with
 * the kit's include folder and the import library of the same architecture:
 *   x86_64-w64-mingw32-gcc -I../../include decode_to_bmp.c ../../lib/x64/kelvaro_raw.lib
 *   cl /I..\..\include decode_to_bmp.c ..\..\lib\x64\kelvaro_raw.lib shell32.lib   (Visual Studio)
 * or with CMake, this folder's CMakeLists.txt (the README's kit section).
 * On Linux: cc decode_to_bmp.c $(pkg-config --cflags --libs kelvaro_raw). */
#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kelvaro_raw.h"

#ifdef _WIN32
typedef wchar_t PathChar;
#define OpenForWriting(path) _wfopen((path), L"wb")
#else
typedef char PathChar;
#define OpenForWriting(path) fopen((path), "wb")
#endif

static void Le16(uint8_t* at, uint32_t value) {
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

static void Le32(uint8_t* at, uint32_t value) {
    Le16(at, value & 0xFFFF);
    Le16(at + 2, value >> 16);
}

/* The BMP's two headers: 24 bits a pixel, rows bottom-up, 72 dots an inch. */
static void BmpHeaders(const kelvaro_raw_picture* picture, uint8_t headers[54]) {
    const uint32_t pixelBytes = (uint32_t)picture->stride * (uint32_t)picture->height;
    memset(headers, 0, 54);
    headers[0] = 'B';
    headers[1] = 'M';
    Le32(headers + 2, 54 + pixelBytes);
    Le32(headers + 10, 54);
    Le32(headers + 14, 40);
    Le32(headers + 18, (uint32_t)picture->width);
    Le32(headers + 22, (uint32_t)picture->height);
    Le16(headers + 26, 1);
    Le16(headers + 28, 24);
    Le32(headers + 38, 2834);
    Le32(headers + 42, 2834);
}

static int Save(const kelvaro_raw_picture* picture, const PathChar* path) {
    uint8_t headers[54];
    FILE* out = OpenForWriting(path);
    int32_t row;
    int ok;
    if (out == NULL) {
        return 0;
    }
    BmpHeaders(picture, headers);
    ok = fwrite(headers, 1, sizeof headers, out) == sizeof headers;
    /* The library's rows are top-down; a BMP's bottom-up. */
    for (row = picture->height - 1; ok && row >= 0; --row) {
        const uint8_t* bytes = picture->pixels + (size_t)row * (size_t)picture->stride;
        ok = fwrite(bytes, 1, (size_t)picture->stride, out) == (size_t)picture->stride;
    }
    return fclose(out) == 0 && ok;
}

/* A path for the messages, in UTF-8; the caller frees it. */
static char* Printable(const PathChar* path) {
#ifdef _WIN32
    const int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, NULL, 0, NULL, NULL);
    char* text = (char*)malloc(size > 0 ? (size_t)size : 1);
    if (text != NULL) {
        text[0] = '\0';
        WideCharToMultiByte(CP_UTF8, 0, path, -1, text, size, NULL, NULL);
    }
    return text;
#else
    char* text = (char*)malloc(strlen(path) + 1);
    if (text != NULL) {
        strcpy(text, path);
    }
    return text;
#endif
}

static int Convert(const PathChar* in, const PathChar* out) {
    kelvaro_raw_picture picture;
    int code, version;
    char* name;
#ifdef _WIN32
    code = kelvaro_raw_decode_file_w(in, KELVARO_RAW_BGR, &picture);
#else
    code = kelvaro_raw_decode_file(in, KELVARO_RAW_BGR, &picture);
#endif
    if (code != KELVARO_RAW_OK) {
        /* The reason names the file, in kelvaro-raw's words. */
        fprintf(stderr, "decode_to_bmp: %s (%s)\n", kelvaro_raw_last_reason(),
                kelvaro_raw_error_text(code));
        return 1;
    }
    name = Printable(out);
    if (!Save(&picture, out)) {
        fprintf(stderr, "decode_to_bmp: cannot write %s\n", name != NULL ? name : "OUT");
        kelvaro_raw_free_picture(&picture);
        free(name);
        return 1;
    }
    version = kelvaro_raw_library_version();
    printf("decode_to_bmp: %s, %d x %d (kelvaro_raw %d.%d.%d, of Kelvaro %s)\n",
           name != NULL ? name : "OUT", (int)picture.width, (int)picture.height, version / 1000000,
           version / 1000 % 1000, version % 1000, kelvaro_raw_version());
    kelvaro_raw_free_picture(&picture);
    free(name);
    return 0;
}

#ifdef _WIN32
int main(void) {
    int argc = 0, status;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc != 3) {
        fprintf(stderr, "usage: decode_to_bmp IN.raw OUT.bmp\n");
        LocalFree(argv);
        return 2;
    }
    status = Convert(argv[1], argv[2]);
    LocalFree(argv);
    return status;
}
#else
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: decode_to_bmp IN.raw OUT.bmp\n");
        return 2;
    }
    return Convert(argv[1], argv[2]);
}
#endif
