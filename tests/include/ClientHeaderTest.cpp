// The C header for clients names what Kelvaro itself uses: each name and
// number equals the viewer's (and the auto-saver's), and its raw header
// struct lays the fields where the file has them.
#include <gtest/gtest.h>

#include <cstring>

#include "autosave/AutosaveNames.h"
#include "image/RawSnapshotFormat.h"
#include "include/kelvaro_client.h"
#include "monitor/CameraDriverInterface.h"

TEST(ClientHeader, NamesAndNumbersAreKelvarosOwn) {
    const struct {
        const char* header;
        const char* kelvaro;
    } names[] = {
        {KELVARO_CAMERA_KEY, camera::kCameraKey},
        {KELVARO_SNAPSHOT_STATUS_VALUE, camera::kSnapShotStatus},
        {KELVARO_USB_CONNECT_VALUE, camera::kUsbConnectOk},
        {KELVARO_DRIVER_DESC_VALUE, camera::kDriverDesc},
        {KELVARO_CLIENT_KEY_PREFIX, camera::kClientKeyPrefix},
        {KELVARO_CUSTOM_CLIENT_VALUE, camera::kSnapshotCustomClient},
        {KELVARO_CLIENT_STATUS_VALUE, camera::kSnapshotStatus},
        {KELVARO_RAW_SNAPSHOT_PATH, camera::kRawSnapshotPath},
        {KELVARO_VIEWER_MUTEX, camera::kInstanceMutex},
        {KELVARO_VIEWER_REFRESH_EVENT, camera::kRefreshEvent},
        {KELVARO_VIEWER_HIDE_EVENT, camera::kHideEvent},
        {KELVARO_VIEWER_EXIT_EVENT, camera::kExitEvent},
        {KELVARO_AUTOSAVE_MUTEX, kInstanceMutex},
    };
    // Compares the text, not the pointers, since the two sides are separate constants. A rename on
    // one side only would leave clients opening a key, value or event that the viewer doesn't use.
    for (const auto& name : names) {
        EXPECT_STREQ(name.header, name.kelvaro);
    }
    EXPECT_EQ(KELVARO_STATUS_CLEARED, camera::kStatusCleared);
    EXPECT_EQ(KELVARO_STATUS_HANDED_ON, camera::kStatusHandedOn);
    EXPECT_EQ(KELVARO_STATUS_NEW_SNAPSHOT, camera::kStatusNewSnapshot);
    EXPECT_EQ(KELVARO_CLIENT_SNAPSHOT_READY, camera::kClientSnapshotReady);
    EXPECT_EQ(KELVARO_USB_CONNECTED, camera::kConnectedState);
    EXPECT_EQ(KELVARO_USB_DISCONNECTED, camera::kDisconnectedState);
    EXPECT_EQ(KELVARO_CLIENT_KEY_NAME_BYTES, camera::kClientKeyNameBytes);
    EXPECT_EQ(KELVARO_RAW_FORMAT_RGB24, RAW_FORMAT_RGB24);
    EXPECT_EQ(KELVARO_RAW_FORMAT_I420, RAW_FORMAT_I420);
    // client_header_c99.c compares this same number with sizeof(kelvaro_raw_header), which ties
    // the struct's size to the file's header.
    EXPECT_EQ(KELVARO_RAW_HEADER_BYTES, kRawHeaderBytes);
}

TEST(ClientHeader, TheRawHeaderStructReadsTheFilesBytes) {
    // The sizes all differ, so swapped fields show up. The reserved field is 7 rather than 0 to
    // prove that it is read from its own place, and 460800 (640 * 480 * 3 / 2, the I420 payload)
    // needs more than 16 bits.
    const RawSnapshotHeader written = {24, RAW_FORMAT_I420, 7, 640, 480, 460800, 1280, 960};
    uint8_t bytes[kRawHeaderBytes];
    EncodeRawSnapshotHeader(written, bytes);
    kelvaro_raw_header read;
    // Copies the bytes as a client would, with no conversion: padding between the fields, another
    // field width or another byte order would change the values below. The struct must not be
    // larger than kRawHeaderBytes, or the copy would read past the array.
    std::memcpy(&read, bytes, sizeof read);
    EXPECT_EQ(read.header_size, 24);
    EXPECT_EQ(read.format, KELVARO_RAW_FORMAT_I420);
    EXPECT_EQ(read.reserved, 7);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(read.data_size, 460800u);
    EXPECT_EQ(read.output_width, 1280);
    EXPECT_EQ(read.output_height, 960);
}
