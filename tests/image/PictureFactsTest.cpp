// What a picture says of itself: the EXIF structure byte for byte, what
// it leaves out, how PNG and JPEG carry it, and the times it is made of.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "image/ExifWriter.h"
#include "image/PictureFacts.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"

namespace {

// The base the tests copy and then spoil in one field. The last two numbers of the moment are
// milliseconds and the offset from UTC in minutes, so -300 is five hours behind.
PictureFacts SmallFacts() {
    PictureFacts facts;
    facts.taken = LocalMoment{2027, 1, 4, 12, 5, 9, 123, -300};
    facts.camera = "CAM";
    facts.software = "K 1";
    return facts;
}

// Reads the highest byte first and shifts it up: 7e 00 00 00 gives 126. The checked at() throws on
// an offset past the end, which fails the test instead of reading stray memory.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | b.at(at + static_cast<size_t>(i));
    }
    return value;
}

// The entries of a little-endian TIFF's IFD0 and EXIF IFD, each tag's value
// as text (ASCII without its NUL, or the bytes of UNDEFINED) or as the
// number of a SHORT or LONG; read back as a reader would, every offset
// checked against the size.
std::map<uint16_t, std::string> ReadBack(const std::vector<uint8_t>& tiff) {
    std::map<uint16_t, std::string> tags;
    // The header holds the offset of IFD0 at byte 4; in the golden bytes it is 8.
    std::vector<size_t> ifds = {Le(tiff, 4, 4)};
    // The size is asked again each round because the EXIF IFD is queued while IFD0 is being read.
    // Both IFDs share one map, so a tag found twice would keep its later value.
    for (size_t n = 0; n < ifds.size(); ++n) {
        const size_t at = ifds[n];
        const uint32_t count = Le(tiff, at, 2);
        for (uint32_t i = 0; i < count; ++i) {
            // An IFD is a 2-byte count followed by entries of 12 bytes: tag, type, number of
            // items, then the value or its offset.
            const size_t entry = at + 2 + i * 12;
            const auto tag = static_cast<uint16_t>(Le(tiff, entry, 2));
            const uint32_t type = Le(tiff, entry + 2, 2);
            const uint32_t items = Le(tiff, entry + 4, 4);
            // Bytes per item: SHORT 2, LONG 4, RATIONAL 8, and 1 for ASCII and UNDEFINED.
            const size_t size = type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1;
            const size_t bytes = size * items;
            // Up to 4 bytes sit in the entry itself, longer values behind an offset. "CAM" with
            // its NUL is 4 bytes and stays inside; a date of 20 bytes doesn't.
            const size_t value = bytes <= 4 ? entry + 8 : Le(tiff, entry + 8, 4);
            EXPECT_LE(value + bytes, tiff.size()) << std::hex << tag;
            // TIFF wants values on even offsets, so a writer has to pad after a value of odd
            // length such as the 7 bytes of "-05:00" and its NUL.
            EXPECT_EQ(value % 2, 0u) << "a value at an odd offset, tag " << std::hex << tag;
            if (type == 2 || type == 7) {
                // The count of an ASCII value includes its NUL, which is dropped here; UNDEFINED
                // bytes are kept whole.
                tags[tag] = std::string(tiff.begin() + value,
                                        tiff.begin() + value + bytes - (type == 2 ? 1 : 0));
            } else if (type == 3 || type == 4) {
                tags[tag] = std::to_string(Le(tiff, value, static_cast<int>(size)));
            } else {
                // A RATIONAL is two LONGs, so a resolution of 72 reads as "72/1".
                tags[tag] = std::to_string(Le(tiff, value, 4)) + "/" +
                            std::to_string(Le(tiff, value + 4, 4));
            }
            if (tag == 0x8769) {
                ifds.push_back(Le(tiff, value, 4));
            }
        }
    }
    return tags;
}

// The picture is the same on every call, so two files of one format can differ only by their
// facts. The byte comparisons of plain and described files rest on that.
std::vector<uint8_t> Written(ImageFileFormat format, const PictureFacts& facts) {
    CSnapshotImage image({640, 480});
    CMemoryFile raw(RawFileBuilder::Rgb24(8, 6, AsymmetricPicture(8, 6, 5)).Bytes());
    EXPECT_EQ(image.LoadRaw(raw), IMG_OK);
    CMemoryFile file;
    EXPECT_TRUE(WriteSnapshot(image, file, format, "out", facts).Ok());
    return file.Bytes();
}

}  // namespace

// Read by exiftool 12.57 as: Model CAM, Orientation normal, X/YResolution
// 72 inches, Software "K 1", ModifyDate, ExifVersion 0232,
// DateTimeOriginal, CreateDate 2027:01:04 12:05:09, OffsetTimeOriginal
// -05:00, SubSecTimeOriginal 123, FlashpixVersion 0100, ColorSpace sRGB,
// ExifImageWidth 2, ExifImageHeight 1.
TEST(ExifWriter, GoldenBytesOfASmallCase) {
    // The offsets can be checked by hand. IFD0 starts at 8 and has 8 entries: 8 + 2 + 96 + 4 =
    // 110, or 0x6e, where the first resolution lies. The second follows at 0x76 and the date at
    // 0x7e, and its 20 bytes end at 0x92, where the EXIF IFD begins. That one has 9 entries, so
    // its own values start at 146 + 2 + 108 + 4 = 260, or 0x104.
    const std::vector<uint8_t> golden = {
        0x49, 0x49, 0x2a, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x10, 0x01, 0x02, 0x00, 0x04,
        0x00, 0x00, 0x00, 0x43, 0x41, 0x4d, 0x00, 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x1a, 0x01, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x6e, 0x00, 0x00,
        0x00, 0x1b, 0x01, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x76, 0x00, 0x00, 0x00, 0x28, 0x01,
        0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x31, 0x01, 0x02, 0x00, 0x04,
        0x00, 0x00, 0x00, 0x4b, 0x20, 0x31, 0x00, 0x32, 0x01, 0x02, 0x00, 0x14, 0x00, 0x00, 0x00,
        0x7e, 0x00, 0x00, 0x00, 0x69, 0x87, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x92, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x48, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x32, 0x30, 0x32, 0x37, 0x3a, 0x30, 0x31, 0x3a, 0x30,
        0x34, 0x20, 0x31, 0x32, 0x3a, 0x30, 0x35, 0x3a, 0x30, 0x39, 0x00, 0x09, 0x00, 0x00, 0x90,
        0x07, 0x00, 0x04, 0x00, 0x00, 0x00, 0x30, 0x32, 0x33, 0x32, 0x03, 0x90, 0x02, 0x00, 0x14,
        0x00, 0x00, 0x00, 0x04, 0x01, 0x00, 0x00, 0x04, 0x90, 0x02, 0x00, 0x14, 0x00, 0x00, 0x00,
        0x18, 0x01, 0x00, 0x00, 0x11, 0x90, 0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 0x2c, 0x01, 0x00,
        0x00, 0x91, 0x92, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x31, 0x32, 0x33, 0x00, 0x00, 0xa0,
        0x07, 0x00, 0x04, 0x00, 0x00, 0x00, 0x30, 0x31, 0x30, 0x30, 0x01, 0xa0, 0x03, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0xa0, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x00, 0x03, 0xa0, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x32, 0x30, 0x32, 0x37, 0x3a, 0x30, 0x31, 0x3a, 0x30, 0x34,
        0x20, 0x31, 0x32, 0x3a, 0x30, 0x35, 0x3a, 0x30, 0x39, 0x00, 0x32, 0x30, 0x32, 0x37, 0x3a,
        0x30, 0x31, 0x3a, 0x30, 0x34, 0x20, 0x31, 0x32, 0x3a, 0x30, 0x35, 0x3a, 0x30, 0x39, 0x00,
        0x2d, 0x30, 0x35, 0x3a, 0x30, 0x30, 0x00, 0x00,

    };
    EXPECT_EQ(ExifTiff(SmallFacts(), 2, 1, ExifOf::kPng), golden);
}

// Each case but the first and the longest name spoils one fact. The tags of that fact must vanish
// while those of the others remain, so a bad name doesn't cost the date, nor a bad date the name.
TEST(ExifWriter, WhatCantBeHeldIsLeftOutAndTheRestStays) {
    struct Case {
        const char* what;
        PictureFacts facts;
        std::vector<uint16_t> present;
        std::vector<uint16_t> absent;
    };
    PictureFacts accented = SmallFacts();
    accented.camera = "Caméra";
    PictureFacts longest = SmallFacts();
    longest.camera = std::string(kLongestFactText, 'c');
    PictureFacts tooLong = SmallFacts();
    tooLong.camera = std::string(kLongestFactText + 1, 'c');
    PictureFacts broken = SmallFacts();
    broken.camera = "line\nbreak";
    PictureFacts noTime = SmallFacts();
    noTime.taken.reset();
    PictureFacts badMonth = SmallFacts();
    badMonth.taken->month = 13;
    PictureFacts farOffset = SmallFacts();
    farOffset.taken->utcOffsetMinutes = 24 * 60;
    // These tags stand or fall together: one field out of range, such as month 13 or an offset of
    // 1440 minutes, drops the whole moment and not just the part that is wrong.
    const std::vector<uint16_t> dates = {0x0132, 0x9003, 0x9004, 0x9011, 0x9291};
    const Case cases[] = {
        {"all", SmallFacts(), {0x0110, 0x0131, 0x0132, 0x9003, 0x9011}, {}},
        {"a name outside ASCII", accented, {0x0131, 0x9003}, {0x0110}},
        {"the longest name", longest, {0x0110}, {}},
        {"a name too long", tooLong, {0x0131}, {0x0110}},
        {"a line break", broken, {0x0131}, {0x0110}},
        {"no time", noTime, {0x0110, 0xA000}, dates},
        {"month 13", badMonth, {0x0110}, dates},
        {"an offset of a day", farOffset, {0x0110}, dates},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> tiff = ExifTiff(c.facts, 640, 480, ExifOf::kJpeg);
        // A JPEG segment's length has 16 bits and counts its own 2 bytes and the 6 of the Exif
        // mark, which leaves 65527 for the structure. The bound used here, 65525, stays within
        // that.
        EXPECT_LT(tiff.size(), 65533u - 8) << c.what;
        const std::map<uint16_t, std::string> tags = ReadBack(tiff);
        for (const uint16_t tag : c.present) {
            EXPECT_EQ(tags.count(tag), 1u) << c.what << ": tag " << std::hex << tag;
        }
        for (const uint16_t tag : c.absent) {
            EXPECT_EQ(tags.count(tag), 0u) << c.what << ": tag " << std::hex << tag;
        }
        // The size comes from the arguments, not from the facts, so it must be there in each case;
        // at() throws if it is missing.
        EXPECT_EQ(tags.at(0xA002), "640") << c.what;
        // The length of 4 is given because the value ends in a zero byte, which would otherwise
        // end the string early.
        EXPECT_EQ(tags.at(0x9101), std::string("\x01\x02\x03\x00", 4)) << "a JPEG's components";
    }
    // A name of the longest length comes back whole, not shortened.
    EXPECT_EQ(ReadBack(ExifTiff(longest, 1, 1, ExifOf::kPng)).at(0x0110), longest.camera);
    EXPECT_EQ(ReadBack(ExifTiff(SmallFacts(), 1, 1, ExifOf::kPng)).count(0x9101), 0u);
}

// No facts: the bytes of before, JFIF and all. Facts: a JPEG starts with
// EXIF in JFIF's place, a PNG carries its chunks before the pixels, and
// what follows is the plain file's, byte for byte.
TEST(ExifWriter, PngAndJpegCarryTheFactsWhereReadersLook) {
    const std::vector<uint8_t> plainJpeg = Written(ImageFileFormat::jpg, {});
    // The comparison below starts at byte 20, after 2 bytes of start marker and an 18-byte JFIF
    // segment, so a shorter file must stop the test here.
    ASSERT_GT(plainJpeg.size(), 20u);
    EXPECT_EQ(std::string(plainJpeg.begin() + 6, plainJpeg.begin() + 10), "JFIF");
    const std::vector<uint8_t> jpeg = Written(ImageFileFormat::jpg, SmallFacts());
    EXPECT_EQ(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 4),
              (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE1}));
    EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 12), std::string("Exif\0\0", 6));
    // The length at bytes 4 and 5 is big-endian and counts itself but not the 2 marker bytes,
    // hence the 2 added. A structure of 200 bytes would give a length of 208 and a segment of 210;
    // with the start marker the rest begins at 212.
    const size_t app1 = 2 + (size_t{jpeg[4]} << 8 | jpeg[5]);
    EXPECT_EQ(std::vector<uint8_t>(jpeg.begin() + 2 + app1, jpeg.end()),
              std::vector<uint8_t>(plainJpeg.begin() + 20, plainJpeg.end()))
        << "the rest is stb's file after its JFIF segment";

    const std::vector<uint8_t> plainPng = Written(ImageFileFormat::png, {});
    const std::vector<uint8_t> png = Written(ImageFileFormat::png, SmallFacts());
    const std::string text(png.begin(), png.end());
    // A missing chunk gives npos, which is greater than any position, so the one comparison checks
    // both presence and order. A tEXt chunk's keyword follows its name directly, so the two can be
    // searched as one string.
    for (const char* chunk : {"pHYs", "eXIf", "tIME", "tEXtCreation Time", "tEXtSoftware"}) {
        EXPECT_LT(text.find(chunk), text.find("IDAT")) << chunk;
    }
    // The literal is split because "\02027" would be read as the octal escape \020 followed by 27.
    // The length is 13 + 1 + 25 = 39, NUL included.
    EXPECT_NE(text.find(std::string("Creation Time\0"
                                    "2027-01-04T12:05:09-05:00",
                                    39)),
              std::string::npos);
    // tIME is UTC: 17:05:09.
    const size_t time = text.find("tIME") + 4;
    // The year takes two bytes, high one first: 0x07EB is 2027. The hour is 12 plus the five hours
    // the local time lies behind.
    EXPECT_EQ(std::vector<uint8_t>(png.begin() + time, png.begin() + time + 7),
              (std::vector<uint8_t>{0x07, 0xEB, 1, 4, 17, 5, 9}));
    EXPECT_EQ(std::string(plainPng.begin(), plainPng.end()).find("eXIf"), std::string::npos);
    // The pixels' chunks are the plain file's, from its IDAT on.
    const size_t plainIdat = std::string(plainPng.begin(), plainPng.end()).find("IDAT") - 4;
    // A chunk's 4-byte length stands before its name, so stepping back 4 reaches the start of the
    // chunk.
    const size_t idat = text.find("IDAT") - 4;
    EXPECT_EQ(std::vector<uint8_t>(png.begin() + idat, png.end()),
              std::vector<uint8_t>(plainPng.begin() + plainIdat, plainPng.end()));
}

TEST(PictureFacts, TimesReadWriteAndTurnToUtc) {
    // The refused rows each break one rule: a space for the T, month 13, no offset, a one-digit
    // offset hour, a fraction of one digit instead of three, an offset of a whole day, and no
    // text.
    const struct {
        const char* text;
        std::optional<int> offset;  // none: refused
        int millisecond;
    } rows[] = {
        {"2027-01-04T12:05:09+01:00", 60, 0},
        {"2027-07-04T12:05:09.250-04:00", -240, 250},
        {"2027-01-04T12:05:09Z", 0, 0},
        {"2027-01-04T12:05:09+05:45", 345, 0},
        {"2027-01-04 12:05:09+01:00", {}, 0},
        {"2027-13-04T12:05:09+01:00", {}, 0},
        {"2027-01-04T12:05:09", {}, 0},
        {"2027-01-04T12:05:09+1:00", {}, 0},
        {"2027-01-04T12:05:09.5+01:00", {}, 0},
        {"2027-01-04T12:05:09+24:00", {}, 0},
        {"", {}, 0},
    };
    for (const auto& row : rows) {
        const std::optional<LocalMoment> read = ReadIsoDateTime(row.text);
        ASSERT_EQ(read.has_value(), row.offset.has_value()) << row.text;
        if (read) {
            // Offsets are signed minutes: +05:45 is 5 * 60 + 45 = 345 and -04:00 is -240.
            EXPECT_EQ(read->utcOffsetMinutes, *row.offset) << row.text;
            EXPECT_EQ(read->millisecond, row.millisecond) << row.text;
            // Only the first 19 characters, down to the seconds, are compared: the ending may be
            // spelt differently, as Z is the same offset as +00:00.
            EXPECT_EQ(IsoDateTime(*read).substr(0, 19), std::string(row.text).substr(0, 19));
        }
    }
    // Across a day and a year: New Year's Eve at 23:30 in New York.
    const LocalMoment utc = InUtc({2026, 12, 31, 23, 30, 0, 0, -300});
    EXPECT_EQ(IsoDateTime(utc), "2027-01-01T04:30:00+00:00");
    // Subtracting the offset of 60 minutes from 00:15 goes back over midnight and the month's end;
    // 2027 is no leap year, so the day before 1 March is 28 February.
    EXPECT_EQ(IsoDateTime(InUtc({2027, 3, 1, 0, 15, 0, 0, 60})), "2027-02-28T23:15:00+00:00");
    EXPECT_EQ(CameraModelOf("VXRA862 PC Camera"), "VXRA862 PC Camera");
    // One character outside ASCII empties the whole name; it isn't cut down to the part before it.
    EXPECT_EQ(CameraModelOf("Kamera\xc3\xa4"), "");
}
