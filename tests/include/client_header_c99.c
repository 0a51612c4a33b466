/* The client header compiles as strict C99, on its own. */
#include "include/kelvaro_client.h"

int kelvaro_client_header_compiles(void) {
    kelvaro_raw_header header = {
        KELVARO_RAW_HEADER_BYTES, KELVARO_RAW_FORMAT_RGB24, 0, 1, 1, 3, 0, 0};
    return header.header_size == sizeof(kelvaro_raw_header);
}
