// kelvaro_raw through its C interface, as a client loads it: its pixels are
// the viewer's (what kelvaro-raw convert writes as BMP), in either byte
// order and top-down; its facts are the header's; every refusal comes back
// as a code with its text and kelvaro-raw's reason; its versions are the
// header's; and threads decode at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "base/win32/WideText.h"
#endif
#include "image/PixelLayout.h"
#include "image/RawSnapshotFormat.h"
#include "image/SnapshotImage.h"
#include "include/kelvaro_client.h"
#include "include/kelvaro_raw.h"
#include "support/MemoryFile.h"
#include "support/RawFileBuilder.h"
#include "version.h"

namespace {

// The viewer's picture of a raw file: bottom-up rows of blue, green, red.
struct ViewerPicture {
    PictureSize size{};
    std::vector<uint8_t> pixels;
};

// Gives the picture that the library's output is held against. A failed load is reported with
// EXPECT and not ASSERT, because ASSERT returns without a value and so can't stand in a function
// that returns one.
ViewerPicture ViewerDecodes(const std::vector<uint8_t>& raw) {
    CSnapshotImage image({640, 480});
    CMemoryFile file(raw);
    EXPECT_EQ(image.LoadRaw(file), IMG_OK);
    ViewerPicture picture;
    image.GetSize(picture.size);
    // The pixels are copied out because the image that owns them is gone when this function
    // returns.
    picture.pixels.assign(image.Pixels(),
                          image.Pixels() + ImageSize(picture.size.cx, picture.size.cy));
    return picture;
}

// The library's picture, turned back into the viewer's layout.
std::vector<uint8_t> AsViewerLayout(const kelvaro_raw_picture& picture) {
    // Stride times height, row filler included, so that a comparison with the viewer's buffer
    // covers the filler bytes too. The cast comes before the product, which is then formed in
    // size_t and not in 32 bits.
    std::vector<uint8_t> pixels(static_cast<size_t>(picture.stride) * picture.height);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels + static_cast<size_t>(y) * picture.stride;
        // Turns the rows over: with a height of 5, row 0 of the library goes to row 4 here, row 1
        // to row 3, and row 2 stays in the middle.
        uint8_t* to = pixels.data() + static_cast<size_t>(picture.height - 1 - y) * picture.stride;
        std::copy(row, row + picture.stride, to);
        // Blue and red trade places and green stays where it is. The loop runs over the width and
        // not the stride, so the filler at the row's end is left as it was copied.
        if (picture.byte_order == KELVARO_RAW_RGB) {
            for (int32_t x = 0; x < picture.width; ++x) {
                std::swap(to[3 * x], to[3 * x + 2]);
            }
        }
    }
    return pixels;
}

// Ten files of 640 x 480, five shown sizes in each of two formats, then four of other sizes. The
// seed grows with each file, so that no two are built from the same one and a mix-up between files
// can show as wrong pixels.
std::vector<std::vector<uint8_t>> RawFilesOfEverySize() {
    std::vector<std::vector<uint8_t>> raws;
    uint32_t seed = 1;
    for (const RawSnapshotFormat format : {RAW_FORMAT_RGB24, RAW_FORMAT_I420}) {
        for (const PictureSize output :
             {PictureSize{640, 480}, PictureSize{800, 600}, PictureSize{1024, 768},
              PictureSize{1280, 960}, PictureSize{1280, 480}}) {
            raws.push_back(VgaRaw(format, output.cx, output.cy, seed++));
        }
    }
    // Widths of 7 and 333 pixels make 21 and 999 bytes of colour a row. Neither is a multiple of
    // four, the row alignment of a BMP, so code that takes width times three for the stride goes
    // wrong here.
    raws.push_back(RawFileBuilder::Rgb24(7, 5, AsymmetricPicture(7, 5, seed++)).Bytes());
    raws.push_back(RawFileBuilder::Rgb24(333, 2, AsymmetricPicture(333, 2, seed++)).Bytes());
    // I420 stores a brightness byte for each pixel and two colour planes of a quarter of that
    // size: 6 x 4 pixels take 24 + 6 + 6 = 36 bytes, which is 6 * 4 * 3 / 2. At 322 x 242 the
    // colour planes are 161 x 121, odd both ways.
    raws.push_back(RawFileBuilder::I420(6, 4, RandomBytes(6 * 4 * 3 / 2, seed++)).Bytes());
    raws.push_back(RawFileBuilder::I420(322, 242, RandomBytes(322 * 242 * 3 / 2, seed++)).Bytes());
    return raws;
}

}  // namespace

TEST(KelvaroRawLibrary, DecodesEveryRawFileToTheViewersPixelsInEitherOrder) {
    for (const std::vector<uint8_t>& raw : RawFilesOfEverySize()) {
        // Decoded once for each file and used for both byte orders, as AsViewerLayout brings
        // either one back to blue, green, red.
        const ViewerPicture viewer = ViewerDecodes(raw);
        SCOPED_TRACE(std::to_string(viewer.size.cx) + " x " + std::to_string(viewer.size.cy));
        for (const int order : {KELVARO_RAW_BGR, KELVARO_RAW_RGB}) {
            kelvaro_raw_picture picture;
            // ASSERT, since the checks below read through picture.pixels, which a failed decode
            // leaves null.
            ASSERT_EQ(kelvaro_raw_decode(raw.data(), raw.size(), order, &picture), KELVARO_RAW_OK);
            EXPECT_EQ(picture.width, viewer.size.cx);
            EXPECT_EQ(picture.height, viewer.size.cy);
            EXPECT_EQ(picture.stride, static_cast<int32_t>(RowStride(viewer.size.cx)));
            EXPECT_EQ(picture.byte_order, order);
            // Compared inside EXPECT_TRUE, so that a mismatch reports a plain false without
            // printing pixel values. The size traced above tells which file it was.
            EXPECT_TRUE(AsViewerLayout(picture) == viewer.pixels);
            kelvaro_raw_free_picture(&picture);
            // Freeing also resets the pointer in the caller's struct, so a freed picture can be
            // told from a filled one.
            EXPECT_EQ(picture.pixels, nullptr);
        }
    }
}

TEST(KelvaroRawLibrary, TheFirstRowIsTheTopRowAndRgbIsRedFirst) {
    // Two rows of one pixel: the top one blue, the bottom one red, written
    // bottom-up as the raw file's RGB24 payload is.
    std::vector<uint8_t> pixels(2 * RowStride(1), 0);
    // The first stored row is the bottom one, and red is the third byte of a blue, green, red
    // pixel.
    pixels[2] = 0xFF;                 // bottom row: red
    // The second stored row is the top one, and blue is its first byte.
    pixels[RowStride(1) + 0] = 0xFF;  // top row: blue
    const std::vector<uint8_t> raw = RawFileBuilder::Rgb24(1, 2, pixels).Bytes();
    kelvaro_raw_picture picture;
    ASSERT_EQ(kelvaro_raw_decode(raw.data(), raw.size(), KELVARO_RAW_RGB, &picture),
              KELVARO_RAW_OK);
    // Each mistake would give other bytes here: rows left bottom-up would give FF 0 0, and so
    // would channels left in blue, green, red order.
    EXPECT_EQ((std::vector<uint8_t>(picture.pixels, picture.pixels + 3)),
              (std::vector<uint8_t>{0, 0, 0xFF}))
        << "the first row is the top one, red, green, blue";
    // The second row starts one stride further on. It is the red bottom row, so its first byte is
    // FF in red, green, blue order.
    EXPECT_EQ(picture.pixels[picture.stride], 0xFF);
    kelvaro_raw_free_picture(&picture);
}

TEST(KelvaroRawLibrary, FactsAreTheHeadersAndWhatTheViewerShows) {
    // Stored size and shown size differ on purpose, so that a mix-up of the two pairs of fields
    // can't pass.
    const std::vector<uint8_t> raw = VgaRaw(RAW_FORMAT_I420, 1024, 768, 9);
    kelvaro_raw_facts facts;
    ASSERT_EQ(kelvaro_raw_facts_of(raw.data(), raw.size(), &facts), KELVARO_RAW_OK);
    EXPECT_EQ(facts.format, KELVARO_RAW_FORMAT_I420);
    EXPECT_EQ(facts.width, 640);
    EXPECT_EQ(facts.height, 480);
    EXPECT_EQ(facts.shown_width, 1024);
    EXPECT_EQ(facts.shown_height, 768);
    // Set because 640 x 480 is shown at 1024 x 768. The 7 x 5 file further down is shown at its
    // own width and gives 0.
    EXPECT_EQ(facts.enlarged, 1);

    const std::string path = ::testing::TempDir() + "kelvaro-raw-library-facts.raw";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<uint8_t> small =
        RawFileBuilder::Rgb24(7, 5, AsymmetricPicture(7, 5, 3)).Bytes();
    std::fwrite(small.data(), 1, small.size(), file);
    // Closed before the library opens the path, as the bytes may still sit in the stream's buffer
    // until then.
    std::fclose(file);
    ASSERT_EQ(kelvaro_raw_facts_of_file(path.c_str(), &facts), KELVARO_RAW_OK);
    // The same struct is used again, and its format was I420 after the first call, so this shows
    // that the file call fills it anew.
    EXPECT_EQ(facts.format, KELVARO_RAW_FORMAT_RGB24);
    EXPECT_EQ(facts.shown_width, 7);
    EXPECT_EQ(facts.enlarged, 0);
    kelvaro_raw_picture picture;
    ASSERT_EQ(kelvaro_raw_decode_file(path.c_str(), KELVARO_RAW_BGR, &picture), KELVARO_RAW_OK);
    // Reading by path has to give the same pixels as the viewer gets from the same bytes in
    // memory.
    EXPECT_TRUE(AsViewerLayout(picture) == ViewerDecodes(small).pixels);
    kelvaro_raw_free_picture(&picture);
    std::remove(path.c_str());
}

#ifdef _WIN32
// A path in UTF-16, as Windows gives it, of a folder and a file that no
// ANSI code page spells together: read as the UTF-8 one is, and named in
// the reason as it is.
TEST(KelvaroRawLibrary, WidePathsReachFilesOfAnyName) {
    const std::wstring folder = WideFromUtf8(::testing::TempDir()) + L"Ordner \u00FC";
    // The result isn't looked at: a folder left by an earlier run serves as well, and if there is
    // none the _wfopen below fails and ends the test.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\\u30B9\u30CA\u30C3\u30D7.raw";
    const std::vector<uint8_t> small =
        RawFileBuilder::Rgb24(7, 5, AsymmetricPicture(7, 5, 3)).Bytes();
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(small.data(), 1, small.size(), file);
    std::fclose(file);
    kelvaro_raw_facts facts;
    ASSERT_EQ(kelvaro_raw_facts_of_file_w(path.c_str(), &facts), KELVARO_RAW_OK);
    EXPECT_EQ(facts.shown_width, 7);
    kelvaro_raw_picture picture;
    ASSERT_EQ(kelvaro_raw_decode_file_w(path.c_str(), KELVARO_RAW_BGR, &picture), KELVARO_RAW_OK);
    EXPECT_TRUE(AsViewerLayout(picture) == ViewerDecodes(small).pixels);
    kelvaro_raw_free_picture(&picture);
    DeleteFileW(path.c_str());
    // The file is gone by now, so the call fails and its reason has to name the path. The picture
    // was freed above, before the struct is used again.
    EXPECT_EQ(kelvaro_raw_decode_file_w(path.c_str(), KELVARO_RAW_BGR, &picture),
              KELVARO_RAW_READ_ERROR);
    // The reason is a narrow string in UTF-8, where U+00FC becomes the two bytes C3 BC.
    EXPECT_NE(std::string(kelvaro_raw_last_reason()).find("Ordner \xC3\xBC"), std::string::npos)
        << kelvaro_raw_last_reason();
    // A null wide path is a bad argument and not a read error, just as with the narrow calls.
    EXPECT_EQ(kelvaro_raw_decode_file_w(nullptr, KELVARO_RAW_BGR, &picture),
              KELVARO_RAW_BAD_ARGUMENT);
    EXPECT_EQ(kelvaro_raw_facts_of_file_w(nullptr, &facts), KELVARO_RAW_BAD_ARGUMENT);
    // Comes after DeleteFileW, because Windows removes a folder only when it is empty.
    RemoveDirectoryW(folder.c_str());
}
#endif

// Each refusal is a code with its text, and leaves the picture empty.
TEST(KelvaroRawLibrary, WhatCantBeDecodedIsACodeWithItsText) {
    const std::vector<uint8_t> good = VgaRaw(RAW_FORMAT_RGB24, 640, 480, 1);
    std::vector<uint8_t> unknownFormat = good;
    // Only one header byte changes and the payload stays whole, so the refusal can't come from a
    // file cut short.
    unknownFormat[2] = 7;
    // One byte short is the smallest cut there is, and it must already be refused.
    const std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 10);
    // One call of kelvaro_raw_decode and what it must answer. With withPicture false the call gets
    // a null picture, and the checks of the picture are left out.
    struct Case {
        const char* name;
        const void* bytes;
        size_t size;
        int order;
        bool withPicture;
        int code;
        const char* text;
    };
    // Gives the empty input a pointer that isn't null. With size 0 that is a refused file, while a
    // null pointer is a bad argument, and the table keeps the two apart.
    const uint8_t nothing = 0;
    const Case cases[] = {
        {"no bytes", &nothing, 0, KELVARO_RAW_BGR, true, KELVARO_RAW_REFUSED, "refused"},
        {"a header cut short", headerOnly.data(), headerOnly.size(), KELVARO_RAW_BGR, true,
         KELVARO_RAW_REFUSED, "refused"},
        {"an unknown format", unknownFormat.data(), unknownFormat.size(), KELVARO_RAW_RGB, true,
         KELVARO_RAW_REFUSED, "refused"},
        {"a payload cut short", truncated.data(), truncated.size(), KELVARO_RAW_RGB, true,
         KELVARO_RAW_REFUSED, "refused"},
        {"null bytes", nullptr, 10, KELVARO_RAW_BGR, true, KELVARO_RAW_BAD_ARGUMENT,
         "bad argument"},
        {"no picture", good.data(), good.size(), KELVARO_RAW_BGR, false, KELVARO_RAW_BAD_ARGUMENT,
         "bad argument"},
        {"an unknown order", good.data(), good.size(), 2, true, KELVARO_RAW_BAD_ARGUMENT,
         "bad argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kelvaro_raw_picture picture;
        // A pointer that is neither null nor usable. If the library returned early without
        // clearing the picture, the null check below would find this value.
        picture.pixels = reinterpret_cast<uint8_t*>(1);
        const int code =
            kelvaro_raw_decode(c.bytes, c.size, c.order, c.withPicture ? &picture : nullptr);
        EXPECT_EQ(code, c.code);
        EXPECT_STREQ(kelvaro_raw_error_text(code), c.text);
        if (c.withPicture) {
            EXPECT_EQ(picture.pixels, nullptr);
            // Freeing a picture that a failed decode left empty must do no harm, so a client may
            // free after each call without looking at the code first.
            kelvaro_raw_free_picture(&picture);
        }
    }
    kelvaro_raw_facts facts;
    // The facts calls draw the same line as decoding: bytes that can't be read as a raw file are
    // refused, and null pointers are bad arguments.
    EXPECT_EQ(kelvaro_raw_facts_of(unknownFormat.data(), unknownFormat.size(), &facts),
              KELVARO_RAW_REFUSED);
    EXPECT_EQ(kelvaro_raw_facts_of(good.data(), good.size(), nullptr), KELVARO_RAW_BAD_ARGUMENT);
    EXPECT_EQ(kelvaro_raw_facts_of(nullptr, good.size(), &facts), KELVARO_RAW_BAD_ARGUMENT);
    EXPECT_EQ(kelvaro_raw_facts_of_file(nullptr, &facts), KELVARO_RAW_BAD_ARGUMENT);
    // Left uninitialised. The check of its pixels after the call relies on the library clearing
    // them even when the path is null.
    kelvaro_raw_picture noPath;
    EXPECT_EQ(kelvaro_raw_decode_file(nullptr, KELVARO_RAW_BGR, &noPath), KELVARO_RAW_BAD_ARGUMENT);
    EXPECT_EQ(noPath.pixels, nullptr);
    const std::string missing = ::testing::TempDir() + "no-such-kelvaro-file.raw";
    // A path that names no file is a read error, where a null path was a bad argument.
    EXPECT_EQ(kelvaro_raw_facts_of_file(missing.c_str(), &facts), KELVARO_RAW_READ_ERROR);
    kelvaro_raw_picture picture;
    EXPECT_EQ(kelvaro_raw_decode_file(missing.c_str(), KELVARO_RAW_BGR, &picture),
              KELVARO_RAW_READ_ERROR);
    // These codes are given straight to the text function, as the table above brings up only two
    // of its texts.
    EXPECT_STREQ(kelvaro_raw_error_text(KELVARO_RAW_READ_ERROR), "read error");
    EXPECT_STREQ(kelvaro_raw_error_text(KELVARO_RAW_NO_MEMORY), "no memory");
    EXPECT_STREQ(kelvaro_raw_error_text(KELVARO_RAW_OK), "ok");
    // 99 is no code of the library, and it still gets a text and not a null pointer.
    EXPECT_STREQ(kelvaro_raw_error_text(99), "unknown error");
    // A null picture is accepted too, and the test passes by not crashing.
    kelvaro_raw_free_picture(nullptr);
}

TEST(KelvaroRawLibrary, ThreadsDecodeAtOnce) {
    const std::vector<std::vector<uint8_t>> raws = RawFilesOfEverySize();
    // The viewer's pixels are worked out on this thread before the others start. From then on they
    // only read raws and expected.
    std::vector<std::vector<uint8_t>> expected;
    for (const auto& raw : raws) {
        expected.push_back(ViewerDecodes(raw).pixels);
    }
    // One slot for each thread, so the counts need no lock. The vector keeps its size while the
    // threads run, which keeps their references into it valid.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value: it goes on changing in the loop while the threads run, and by
        // reference they could count in the wrong slot.
        threads.emplace_back([&, t] {
            for (size_t round = 0; round < 3; ++round) {
                for (size_t i = 0; i < raws.size(); ++i) {
                    // Each thread starts one file further on, so that different files tend to be
                    // decoded at the same time. With 14 files, thread 3 at i = 12 takes (12 + 3) %
                    // 14 = 1.
                    const size_t k = (i + t) % raws.size();
                    kelvaro_raw_picture picture;
                    // The pixels are compared only if the decode succeeded, since || stops at the
                    // first true side. A failed decode has no pixels to read.
                    if (kelvaro_raw_decode(raws[k].data(), raws[k].size(), KELVARO_RAW_BGR,
                                           &picture) != KELVARO_RAW_OK ||
                        AsViewerLayout(picture) != expected[k]) {
                        ++mismatches[t];
                    }
                    kelvaro_raw_free_picture(&picture);
                }
            }
        });
    }
    // Joined before the counts are read. This makes the threads' writes visible here, and a
    // std::thread destroyed while still joinable would end the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// A picture of no width holds no pixel, whatever its height says: it is
// decoded at once, not row by row.
TEST(KelvaroRawLibrary, APictureOfNoWidthAndAnyHeightIsEmpty) {
    // The height is two billion, yet the payload is empty because a row takes no bytes. A decoder
    // that still walked the rows would be noticed by the time it takes.
    const std::vector<uint8_t> raw = RawFileBuilder::Rgb24(0, 2000000000, {}).Bytes();
    kelvaro_raw_picture picture;
    ASSERT_EQ(kelvaro_raw_decode(raw.data(), raw.size(), KELVARO_RAW_RGB, &picture),
              KELVARO_RAW_OK);
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.stride, 0);
    kelvaro_raw_free_picture(&picture);
}

// Kelvaro's version, and the library's own, the header's.
TEST(KelvaroRawLibrary, SaysBothVersions) {
    EXPECT_STREQ(kelvaro_raw_version(), KELVARO_VERSION_TEXT);
    // Compares the number built into the loaded library with the one in the header that this test
    // was compiled with.
    EXPECT_EQ(kelvaro_raw_library_version(), KELVARO_RAW_VERSION);
    EXPECT_EQ(KELVARO_RAW_VERSION,
              KELVARO_RAW_VERSION_NUM(KELVARO_RAW_VERSION_MAJOR, KELVARO_RAW_VERSION_MINOR,
                                      KELVARO_RAW_VERSION_PATCH));
    EXPECT_TRUE(KELVARO_RAW_VERSION_AT_LEAST(1, 0, 0));
    EXPECT_TRUE(KELVARO_RAW_VERSION_AT_LEAST(KELVARO_RAW_VERSION_MAJOR, KELVARO_RAW_VERSION_MINOR,
                                             KELVARO_RAW_VERSION_PATCH));
    // The next minor version with patch 0 is already later than this one, whatever this one's
    // patch is.
    EXPECT_FALSE(
        KELVARO_RAW_VERSION_AT_LEAST(KELVARO_RAW_VERSION_MAJOR, KELVARO_RAW_VERSION_MINOR + 1, 0));
    EXPECT_FALSE(KELVARO_RAW_VERSION_AT_LEAST(KELVARO_RAW_VERSION_MAJOR + 1, 0, 0));
    // Minor and patch numbers up to 999 must not spill into the major part, or 1.999.999 would no
    // longer sort before 2.0.0.
    EXPECT_LT(KELVARO_RAW_VERSION_NUM(1, 999, 999), KELVARO_RAW_VERSION_NUM(2, 0, 0));
}

// Each call leaves its own reason: the last failure's, or "" after a
// success, and each thread its own.
TEST(KelvaroRawLibrary, TheReasonIsTheLastCallsOfThisThread) {
    const std::vector<uint8_t> good = VgaRaw(RAW_FORMAT_I420, 640, 480, 3);
    const std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    kelvaro_raw_picture picture;
    EXPECT_EQ(kelvaro_raw_decode(truncated.data(), truncated.size(), KELVARO_RAW_BGR, &picture),
              KELVARO_RAW_REFUSED);
    EXPECT_STREQ(kelvaro_raw_last_reason(), "the file ends before its payload does");
    std::string other;
    // The new thread reads its reason before it makes a call of its own. This thread has failed
    // already, so one reason shared by both would show up in front of the bar.
    std::thread([&] {
        other = kelvaro_raw_last_reason();
        // picture is shared with this thread, which is no race because join is called at once and
        // nothing here touches it meanwhile.
        kelvaro_raw_decode(good.data(), good.size(), 5, &picture);
        other += "|" + std::string(kelvaro_raw_last_reason());
    }).join();
    EXPECT_EQ(other, "|an unknown byte order, 5 (KELVARO_RAW_BGR 0 or KELVARO_RAW_RGB 1)");
    // The other thread's failure must not have replaced the reason that this thread was left with.
    EXPECT_STREQ(kelvaro_raw_last_reason(), "the file ends before its payload does");
    ASSERT_EQ(kelvaro_raw_decode(good.data(), good.size(), KELVARO_RAW_BGR, &picture),
              KELVARO_RAW_OK);
    EXPECT_STREQ(kelvaro_raw_last_reason(), "");
    kelvaro_raw_free_picture(&picture);
    EXPECT_EQ(kelvaro_raw_decode(nullptr, 1, KELVARO_RAW_BGR, &picture), KELVARO_RAW_BAD_ARGUMENT);
    EXPECT_STREQ(kelvaro_raw_last_reason(), "no bytes (a null pointer)");
    kelvaro_raw_facts facts;
    // The missing facts struct is reported and not the file, so the arguments are checked before
    // the path matters.
    EXPECT_EQ(kelvaro_raw_facts_of_file("x.raw", nullptr), KELVARO_RAW_BAD_ARGUMENT);
    EXPECT_STREQ(kelvaro_raw_last_reason(), "no facts to fill (a null pointer)");
    // 10 bytes are fewer than the header's 24, so the reason is the header's and not the
    // payload's.
    EXPECT_EQ(kelvaro_raw_facts_of(good.data(), 10, &facts), KELVARO_RAW_REFUSED);
    EXPECT_STREQ(kelvaro_raw_last_reason(), "the file ends inside its header");
}

#ifdef KELVARO_RAW_TOOL
namespace {

// What kelvaro-raw convert says of a file, without its "kelvaro-raw: ".
std::string ToolSays(const std::string& path) {
    // The quotes keep a path with spaces in one piece, and 2>&1 brings the error output into the
    // pipe with the rest.
    const std::string command =
        std::string("'") + KELVARO_RAW_TOOL + "' convert '" + path + "' '" + path + ".bmp' 2>&1";
    FILE* tool = popen(command.c_str(), "r");
    std::string said;
    char buffer[512];
    // fgets takes at most 511 characters at a time, so a longer line is put together from several
    // reads. If the tool couldn't be started, the result stays empty.
    while (tool != nullptr && std::fgets(buffer, sizeof buffer, tool) != nullptr) {
        said += buffer;
    }
    if (tool != nullptr) {
        pclose(tool);
    }
    const std::string prefix = "kelvaro-raw: ";
    // rfind from position 0 can match only at the very start, which makes it a test for a prefix.
    if (said.rfind(prefix, 0) == 0) {
        said.erase(0, prefix.size());
    }
    // The library's reasons carry no line end, so the tool's is taken off before the two are
    // compared.
    while (!said.empty() && said.back() == '\n') {
        said.pop_back();
    }
    return said;
}

// ASSERT leaves only this function, and the caller carries on. Opening for writing already creates
// the file, so with no bytes an empty file remains.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

// The payload is zeros. Its length isn't written into the header, so a case can make the two
// disagree.
std::vector<uint8_t> WithHeader(RawSnapshotHeader header, size_t payload) {
    std::vector<uint8_t> bytes(kRawHeaderBytes + payload);
    EncodeRawSnapshotHeader(header, bytes.data());
    return bytes;
}

}  // namespace

// For every refusal of a file, the library's reason is kelvaro-raw's, to
// the character: both come from the same image functions. The library
// answers bytes in memory with the same words, without the path.
TEST(KelvaroRawLibrary, EachRefusalsReasonIsKelvaroRawsOwn) {
    const std::vector<uint8_t> good = VgaRaw(RAW_FORMAT_RGB24, 640, 480, 9);
    // 640 * 480 * 3 = 921600 bytes of payload. The headers below each start from this valid one
    // and change only what their case is about.
    const RawSnapshotHeader vga = {24, RAW_FORMAT_RGB24, 0, 640, 480, 921600, 640, 480};
    RawSnapshotHeader unknown = vga;
    unknown.format = 9;
    RawSnapshotHeader negative = vga;
    negative.height = -480;
    RawSnapshotHeader output = vga;
    output.outputWidth = 700;
    // 70000 x 70000 pixels would need 14.7 billion bytes, more than 32 bits can count. The file
    // itself carries only 16 bytes of payload.
    RawSnapshotHeader huge = vga;
    huge.width = 70000;
    huge.height = 70000;
    // Header and file agree on 1000 bytes here, so nothing is cut short: the payload is too small
    // for the picture size, which is another refusal than the cut payload's.
    RawSnapshotHeader small = vga;
    small.dataSize = 1000;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
    } cases[] = {
        {"empty", {}, KELVARO_RAW_REFUSED},
        {"header-cut", std::vector<uint8_t>(good.begin(), good.begin() + 10), KELVARO_RAW_REFUSED},
        {"unknown-format", WithHeader(unknown, 921600), KELVARO_RAW_REFUSED},
        {"negative-size", WithHeader(negative, 921600), KELVARO_RAW_REFUSED},
        {"unsupported-output", WithHeader(output, 921600), KELVARO_RAW_REFUSED},
        {"too-large", WithHeader(huge, 16), KELVARO_RAW_REFUSED},
        {"payload-too-small", WithHeader(small, 1000), KELVARO_RAW_REFUSED},
        {"payload-cut", std::vector<uint8_t>(good.begin(), good.end() - 1), KELVARO_RAW_REFUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "kelvaro-reason-" + c.name + ".raw";
        WriteBytes(path, c.bytes);
        // The tool has to run while the file still exists, and its words are then the measure for
        // the three library calls.
        const std::string tool = ToolSays(path);
        kelvaro_raw_picture picture;
        EXPECT_EQ(kelvaro_raw_decode_file(path.c_str(), KELVARO_RAW_BGR, &picture), c.code);
        EXPECT_EQ(kelvaro_raw_last_reason(), tool);
        kelvaro_raw_facts facts;
        EXPECT_EQ(kelvaro_raw_facts_of_file(path.c_str(), &facts), c.code);
        EXPECT_EQ(kelvaro_raw_last_reason(), tool);
        const uint8_t nothing = 0;
        // data() of an empty vector may be null, which would be a bad argument and not a refusal,
        // so the empty case passes a real address with size 0.
        EXPECT_EQ(kelvaro_raw_decode(c.bytes.empty() ? &nothing : c.bytes.data(), c.bytes.size(),
                                     KELVARO_RAW_BGR, &picture),
                  c.code);
        // From memory there is no path to name. With the path and a colon put in front, the reason
        // must equal the tool's.
        EXPECT_EQ(path + ": " + kelvaro_raw_last_reason(), tool);
        std::remove(path.c_str());
    }
    // What can't be read at all: kelvaro-raw's words too.
    for (const std::string& path :
         {::testing::TempDir() + "kelvaro-reason-missing.raw", ::testing::TempDir()}) {
        SCOPED_TRACE(path);
        kelvaro_raw_picture picture;
        // The two paths are a file that doesn't exist and the temporary folder itself, which can't
        // be read as a file. Both must end in a read error.
        EXPECT_EQ(kelvaro_raw_decode_file(path.c_str(), KELVARO_RAW_BGR, &picture),
                  KELVARO_RAW_READ_ERROR);
        EXPECT_EQ(kelvaro_raw_last_reason(), ToolSays(path));
    }
}
#endif
