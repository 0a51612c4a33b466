// Text made valid UTF-8 for a JSON reader: well-formed sequences pass as
// they are, and each byte of an ill-formed one becomes U+FFFD.
#include "base/Utf8Text.h"

#include <gtest/gtest.h>

TEST(ValidUtf8, KeepsWellFormedTextAndReplacesEachBadByte) {
    // U+FFFD in UTF-8. Expected texts repeat it once per bad byte, not once per sequence: the
    // overlong E0 80 AF gives three, since 80 can't follow E0 and no byte of the rest starts a
    // character.
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"ASCII", "card.raw", "card.raw"},
        {"two, three and four bytes", "caf\xC3\xA9 \xE5\x86\x99 \xF0\x9F\x93\xB7",
         "caf\xC3\xA9 \xE5\x86\x99 \xF0\x9F\x93\xB7"},
        {"Latin-1 byte", "caf\xE9.raw", "caf" + r + ".raw"},
        {"stray continuation", "a\x80z", "a" + r + "z"},
        {"overlong slash", "\xC0\xAF", r + r},
        {"overlong three bytes", "\xE0\x80\xAF", r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"cut off at the end", "ok\xE5\x86", "ok" + r + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidUtf8(c.in), c.out) << c.name;
    }
}

TEST(Utf8CodePoints, DecodesEachLengthAndReplacesEachBadByte) {
    // C2 B9 decodes to B9: the low bits of C2 give 2 * 64 = 128, and B9 adds 57, making 185.
    EXPECT_EQ(Utf8CodePoints("a\xC2\xB9\xE5\x86\x99\xF0\x9F\x93\xB7"),
              std::u32string(U"a\u00B9\u5199\U0001F4F7"));
    // The same B9 without a lead byte is ill-formed and is replaced, while the z after it is kept.
    EXPECT_EQ(Utf8CodePoints("\xB9z\xC0\xAF"), std::u32string(U"\uFFFDz\uFFFD\uFFFD"));
    EXPECT_EQ(Utf8CodePoints(""), std::u32string());
}

TEST(Utf8TailWithin, KeepsTheEndInWholeCodePoints) {
    const std::string camera = "\xF0\x9F\x93\xB7";  // two UTF-16 units
    EXPECT_EQ(Utf8TailWithin("C:\\Snaps", 5), "Snaps");
    EXPECT_EQ(Utf8TailWithin("ab", 5), "ab");
    EXPECT_EQ(Utf8TailWithin("a" + camera + "bbbb", 5), "bbbb") << "never half the pair";
    EXPECT_EQ(Utf8TailWithin("a" + camera + "bbbb", 6), camera + "bbbb");
    EXPECT_EQ(Utf8TailWithin("Caf\xC3\xA9", 1), "\xC3\xA9");
    EXPECT_EQ(Utf8TailWithin("abc", 0), "");
}
