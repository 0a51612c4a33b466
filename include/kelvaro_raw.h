/* kelvaro_raw.h: the Kelvaro viewer's decoding of the camera's raw snapshot
 * file, as a library with a C interface (kelvaro_raw.dll with its import
 * library on Windows, libkelvaro_raw.so.1 on Linux), for C99 and C++. Its
 * pixels are the ones the viewer shows and `kelvaro-raw convert` writes, to
 * the byte.
 *
 * The functions are cdecl, exported undecorated, and safe to call from any
 * number of threads at once; none raises an exception or crashes on a bad
 * file. Each returns KELVARO_RAW_OK or an error code, which
 * kelvaro_raw_error_text() names, and kelvaro_raw_last_reason() says why in
 * kelvaro-raw's words.
 *
 * Paths. The char paths are UTF-8, on every system. On Windows a program's
 * own strings and arguments are UTF-16, and its main()'s argv is in the
 * ANSI code page, which can't spell every name: there, call the _w
 * functions (since 1.1) with the path as Windows gives it (wmain's argv,
 * CommandLineToArgvW, a file dialog, FindFirstFileW), as zlib's gzopen_w and
 * SQLite's sqlite3_open16 take theirs. A wide function, not a helper that
 * turns UTF-16 into UTF-8: the caller passes the path as it holds it, with
 * nothing to convert or free and no code page on the way.
 *
 * Versions. The library has a version of its own, MAJOR.MINOR.PATCH, below;
 * kelvaro_raw_version() answers another, Kelvaro's. Within a major version the
 * interface only grows: a minor version may add functions, constants and
 * error codes, and a patch changes no interface at all. No function, struct
 * layout, constant or calling convention changes or goes away before the
 * next major version, which comes as libkelvaro_raw.so.2 and a DLL of
 * another name. So a client built against 1.x runs with any library 1.y,
 * y >= x, and checks the library it loaded with
 * kelvaro_raw_library_version() >= KELVARO_RAW_VERSION_NUM(1, x, 0). */
#ifndef KELVARO_RAW_H
#define KELVARO_RAW_H

/* Freestanding headers alone; stddef.h gives C its wchar_t. */
#include <stddef.h>
#include <stdint.h>

/* The raw file's formats, and the protocol's names and numbers. */
#include "kelvaro_client.h"

#define KELVARO_RAW_VERSION_MAJOR 1
#define KELVARO_RAW_VERSION_MINOR 1
#define KELVARO_RAW_VERSION_PATCH 0
/* A version as one number, ordered as versions are: 1.2.3 is 1002003. */
#define KELVARO_RAW_VERSION_NUM(major, minor, patch) ((major)*1000000 + (minor)*1000 + (patch))
/* The version of this header. */
#define KELVARO_RAW_VERSION                                                       \
    KELVARO_RAW_VERSION_NUM(KELVARO_RAW_VERSION_MAJOR, KELVARO_RAW_VERSION_MINOR, \
                            KELVARO_RAW_VERSION_PATCH)
/* Whether this header is of that version or later, for #if. */
#define KELVARO_RAW_VERSION_AT_LEAST(major, minor, patch) \
    (KELVARO_RAW_VERSION >= KELVARO_RAW_VERSION_NUM(major, minor, patch))

/* Exported by the .def file on Windows, by visibility elsewhere. */
#ifdef _WIN32
#define KELVARO_RAW_CALL __cdecl
#define KELVARO_RAW_API
#elif defined(__GNUC__)
#define KELVARO_RAW_CALL
#define KELVARO_RAW_API __attribute__((visibility("default")))
#else
#define KELVARO_RAW_CALL
#define KELVARO_RAW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KELVARO_RAW_OK 0
#define KELVARO_RAW_BAD_ARGUMENT 1 /* a null pointer, or an unknown byte order */
#define KELVARO_RAW_REFUSED 2      /* the viewer would refuse the file: not a raw snapshot */
#define KELVARO_RAW_READ_ERROR 3   /* the file can't be opened or read */
#define KELVARO_RAW_NO_MEMORY 4    /* no memory for the picture */

/* The order of a pixel's three bytes. */
#define KELVARO_RAW_BGR 0 /* blue, green, red: as in a BMP file */
#define KELVARO_RAW_RGB 1 /* red, green, blue: as in PNG and most toolkits */

/* What a raw file's header says, and what the viewer shows of it. */
typedef struct kelvaro_raw_facts {
    int32_t format; /* KELVARO_RAW_FORMAT_RGB24 or KELVARO_RAW_FORMAT_I420 */
    int32_t width;  /* the payload's picture */
    int32_t height;
    int32_t shown_width; /* the picture shown: enlarged, or the payload's */
    int32_t shown_height;
    int32_t enlarged; /* 1 when shown larger than the payload */
} kelvaro_raw_facts;

/* A decoded picture: height rows from the top, each `stride` bytes apart
 * (width x 3 rounded up to a multiple of 4), 3 bytes a pixel in
 * `byte_order`. Free it with kelvaro_raw_free_picture(). */
typedef struct kelvaro_raw_picture {
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t byte_order;
    uint8_t* pixels;
} kelvaro_raw_picture;

KELVARO_RAW_API int KELVARO_RAW_CALL kelvaro_raw_facts_of(const void* bytes, size_t size,
                                                          kelvaro_raw_facts* facts);
KELVARO_RAW_API int KELVARO_RAW_CALL kelvaro_raw_facts_of_file(const char* path,
                                                               kelvaro_raw_facts* facts);

/* On failure the picture is left empty (null pixels). */
KELVARO_RAW_API int KELVARO_RAW_CALL kelvaro_raw_decode(const void* bytes, size_t size,
                                                        int byte_order,
                                                        kelvaro_raw_picture* picture);
KELVARO_RAW_API int KELVARO_RAW_CALL kelvaro_raw_decode_file(const char* path, int byte_order,
                                                             kelvaro_raw_picture* picture);

#ifdef _WIN32
/* The same for a path in UTF-16, as Windows gives it (above). Windows only.
 * Since 1.1. */
KELVARO_RAW_API int KELVARO_RAW_CALL kelvaro_raw_facts_of_file_w(const wchar_t* path,
                                                                 kelvaro_raw_facts* facts);
KELVARO_RAW_API int KELVARO_RAW_CALL kelvaro_raw_decode_file_w(const wchar_t* path, int byte_order,
                                                               kelvaro_raw_picture* picture);
#endif

/* Frees the pixels and empties the picture; an empty one is left as it is. */
KELVARO_RAW_API void KELVARO_RAW_CALL kelvaro_raw_free_picture(kelvaro_raw_picture* picture);

/* "ok", "bad argument", "refused", "read error", "no memory", or "unknown
 * error"; never null. */
KELVARO_RAW_API const char* KELVARO_RAW_CALL kelvaro_raw_error_text(int code);

/* Why this thread's last call of the functions above failed, in the words
 * `kelvaro-raw` uses: for a file, its path, ": " and the reason
 * ("C:\VXRA862.RAW: the file ends before its payload does"); for bytes in
 * memory, the reason alone; "" after a success. UTF-8, never null, valid
 * until this thread's next call. Since 1.0. */
KELVARO_RAW_API const char* KELVARO_RAW_CALL kelvaro_raw_last_reason(void);

/* The library's own version: the library loaded's, as
 * KELVARO_RAW_VERSION_NUM(MAJOR, MINOR, PATCH) of the header it was built
 * with. This is the one a client checks. Since 1.0. */
KELVARO_RAW_API int KELVARO_RAW_CALL kelvaro_raw_library_version(void);

/* Not the library's version: the version of Kelvaro, "MAJOR.MINOR.PATCH",
 * whose release the library came with (Kelvaro 1.1.0 ships the library
 * 1.1.0, a later Kelvaro may ship the same library). For the library's
 * own, call kelvaro_raw_library_version(). Since 1.0. */
KELVARO_RAW_API const char* KELVARO_RAW_CALL kelvaro_raw_version(void);

#ifdef __cplusplus
}
#endif

#endif
