/*
 * Builds a little-endian TIFF structure of two IFDs from a picture's facts. ExifTiff gathers the
 * entries in two Ifd objects, which keep them sorted and as ready-made bytes, and then writes the
 * header, the first IFD and the EXIF IFD one after the other. Offsets count from the start of the
 * structure, so the vector must begin with the header. The first IFD must be complete before its
 * size is taken, because that size fixes where the EXIF IFD lies.
 */
#include "ExifWriter.h"

#include <cstdio>
#include <string>

#include "LittleEndian.h"

namespace {

enum Type : uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7 };

enum Tag : uint16_t {
    kModel = 0x0110,
    kOrientation = 0x0112,
    kXResolution = 0x011A,
    kYResolution = 0x011B,
    kResolutionUnit = 0x0128,
    kSoftware = 0x0131,
    kDateTime = 0x0132,
    kYCbCrPositioning = 0x0213,
    kExifIfdPointer = 0x8769,
    kExifVersion = 0x9000,
    kDateTimeOriginal = 0x9003,
    kDateTimeDigitized = 0x9004,
    kOffsetTimeOriginal = 0x9011,
    kComponentsConfiguration = 0x9101,
    kSubSecTimeOriginal = 0x9291,
    kFlashpixVersion = 0xA000,
    kColorSpace = 0xA001,
    kPixelXDimension = 0xA002,
    kPixelYDimension = 0xA003,
};

constexpr uint16_t kInches = 2;
constexpr uint16_t kSrgb = 1;
constexpr uint16_t kTopLeft = 1;
constexpr uint16_t kCentred = 1;
constexpr size_t kHeaderBytes = 8;
// Two bytes of tag, two of type, four of count, and four that hold the value or its offset.
constexpr size_t kEntryBytes = 12;

// `count` is in units of the type, not in bytes: a Rational has count 1 and 8 bytes of value. The
// value is already little-endian.
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> value;
};

// One IFD's entries, in the order of their tags, as TIFF asks.
class Ifd {
public:
    void Ascii(uint16_t tag, const std::string& text) {
        std::vector<uint8_t> value(text.begin(), text.end());
        // The terminating zero is part of the value and of its count, so a text of 5 characters
        // has count 6.
        value.push_back(0);
        const auto count = static_cast<uint32_t>(value.size());
        Add(tag, kAscii, count, std::move(value));
    }
    void Short(uint16_t tag, uint16_t number) {
        std::vector<uint8_t> value;
        AppendLe16(value, number);
        Add(tag, kShort, 1, std::move(value));
    }
    void Long(uint16_t tag, uint32_t number) {
        std::vector<uint8_t> value;
        AppendLe32(value, number);
        Add(tag, kLong, 1, std::move(value));
    }
    void Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) {
        std::vector<uint8_t> value;
        AppendLe32(value, numerator);
        AppendLe32(value, denominator);
        Add(tag, kRational, 1, std::move(value));
    }
    // Takes the bytes as they are, with no terminating zero, so a four-character version fits
    // inside its entry.
    void Undefined(uint16_t tag, const std::string& bytes) {
        Add(tag, kUndefined, static_cast<uint32_t>(bytes.size()),
            std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    // The bytes it takes at its place: the count, the entries, the next
    // IFD's offset, and the values of more than four bytes, each at an
    // even offset.
    size_t Bytes() const {
        // Must agree with what WriteTo appends, since ExifTiff places the second IFD by it. An IFD
        // with a single Rational takes 2 + 12 + 4 + 8 = 26 bytes.
        size_t bytes = 2 + m_entries.size() * kEntryBytes + 4;
        for (const Entry& entry : m_entries) {
            if (entry.value.size() > 4) {
                bytes += entry.value.size() + entry.value.size() % 2;
            }
        }
        return bytes;
    }

    // Appends it to `out`, whose end is its offset in the structure.
    void WriteTo(std::vector<uint8_t>& out) const {
        const size_t start = out.size();
        // Where the first value of more than four bytes will land. With 6 entries and a start of 8
        // that is 8 + 2 + 72 + 4 = 86. The loop below moves it on by padded sizes, so the last
        // loop must append the values in the same order with the same padding.
        size_t data = start + 2 + m_entries.size() * kEntryBytes + 4;
        AppendLe16(out, static_cast<uint16_t>(m_entries.size()));
        for (const Entry& entry : m_entries) {
            AppendLe16(out, entry.tag);
            AppendLe16(out, entry.type);
            AppendLe32(out, entry.count);
            if (entry.value.size() <= 4) {
                std::vector<uint8_t> inline4 = entry.value;
                // A short value sits at the front of the four bytes with zeros after it: the Short
                // 1 becomes 01 00 00 00.
                inline4.resize(4, 0);
                out.insert(out.end(), inline4.begin(), inline4.end());
            } else {
                AppendLe32(out, static_cast<uint32_t>(data));
                data += entry.value.size() + entry.value.size() % 2;
            }
        }
        AppendLe32(out, 0);  // no next IFD: one picture, no thumbnail
        for (const Entry& entry : m_entries) {
            if (entry.value.size() > 4) {
                out.insert(out.end(), entry.value.begin(), entry.value.end());
                if (entry.value.size() % 2 != 0) {
                    out.push_back(0);
                }
            }
        }
    }

private:
    // A tag given again takes the place of its first value.
    void Add(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> value) {
        // Finds the first tag that isn't smaller, so callers may add in any order: ExifTiff adds
        // kDateTime after the larger kYCbCrPositioning.
        auto at = m_entries.begin();
        while (at != m_entries.end() && at->tag < tag) {
            ++at;
        }
        if (at != m_entries.end() && at->tag == tag) {
            *at = Entry{tag, type, count, std::move(value)};
        } else {
            m_entries.insert(at, Entry{tag, type, count, std::move(value)});
        }
    }

    std::vector<Entry> m_entries;
};

// Keeps the leading zeros because the digits are read as a decimal fraction of a second: 7 ms must
// be "007", as "7" would mean seven tenths.
std::string Milliseconds(int millisecond) {
    char text[8] = {};
    std::snprintf(text, sizeof text, "%03d", millisecond);
    return text;
}

}  // namespace

std::vector<uint8_t> ExifTiff(const PictureFacts& facts, int32_t width, int32_t height,
                              ExifOf container) {
    const bool jpeg = container == ExifOf::kJpeg;
    // `taken` may be absent, so it is tested before it is dereferenced; without a plausible time,
    // all five date and time entries are left out.
    const bool dated = facts.taken && IsPlausibleMoment(*facts.taken);
    Ifd first;
    if (!facts.camera.empty() && IsFactText(facts.camera)) {
        first.Ascii(kModel, facts.camera);
    }
    first.Short(kOrientation, kTopLeft);
    first.Rational(kXResolution, kPicturePixelsPerInch, 1);
    first.Rational(kYResolution, kPicturePixelsPerInch, 1);
    first.Short(kResolutionUnit, kInches);
    if (jpeg) {
        first.Short(kYCbCrPositioning, kCentred);
    }
    if (!facts.software.empty() && IsFactText(facts.software)) {
        first.Ascii(kSoftware, facts.software);
    }
    Ifd exif;
    exif.Undefined(kExifVersion, "0232");
    exif.Undefined(kFlashpixVersion, "0100");
    if (jpeg) {
        // The explicit length keeps the final zero byte; built from the literal alone, the string
        // would stop at three bytes.
        exif.Undefined(kComponentsConfiguration, std::string("\x01\x02\x03\x00", 4));
    }
    if (dated) {
        const LocalMoment& taken = *facts.taken;
        first.Ascii(kDateTime, ExifDateTime(taken));
        exif.Ascii(kDateTimeOriginal, ExifDateTime(taken));
        exif.Ascii(kDateTimeDigitized, ExifDateTime(taken));
        exif.Ascii(kOffsetTimeOriginal, UtcOffsetText(taken.utcOffsetMinutes));
        exif.Ascii(kSubSecTimeOriginal, Milliseconds(taken.millisecond));
    }
    exif.Short(kColorSpace, kSrgb);
    exif.Long(kPixelXDimension, static_cast<uint32_t>(width));
    exif.Long(kPixelYDimension, static_cast<uint32_t>(height));
    // The EXIF IFD follows the first, whose size counts the pointer's own
    // entry: the entry is made first, then given its value.
    first.Long(kExifIfdPointer, 0);
    // Setting the value replaces the entry, and a Long stays inside it, so the size just measured
    // still holds. A JPEG without camera, software or time has 6 entries here and two Rationals: 2
    // + 72 + 4 + 16 = 94 bytes, which puts the EXIF IFD at 102.
    first.Long(kExifIfdPointer, static_cast<uint32_t>(kHeaderBytes + first.Bytes()));

    // The header is 8 bytes: the little-endian mark, TIFF's number 42, and the offset of the first
    // IFD, which follows directly.
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0};
    AppendLe32(tiff, kHeaderBytes);
    first.WriteTo(tiff);
    exif.WriteTo(tiff);
    return tiff;
}
