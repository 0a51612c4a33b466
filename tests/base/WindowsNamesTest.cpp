// Windows' naming rules, case by case from Microsoft's "Naming Files, Paths,
// and Namespaces": the names a file or folder may have, the folder paths
// the snapshots may go to, and a path's levels from its root.
#include "base/FolderLevels.h"
#include "base/WindowsNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = NameProblem::Kind;

std::string Describe(const std::optional<NameProblem>& problem) {
    if (!problem) {
        return "usable";
    }
    const char* const kinds[] = {
        "control character", "reserved character", "empty",         "ends in a dot or a space",
        "device name",       "part too long",      "path too long", "not a full path"};
    return kinds[static_cast<int>(problem->kind)] + std::string(" '") + problem->text + "'";
}

std::string Expected(std::optional<Kind> kind, const std::string& text) {
    return kind ? Describe(NameProblem{*kind, text}) : "usable";
}

}  // namespace

TEST(WindowsNames, ANameIsRefusedForWhatWindowsReserves) {
    const std::string longest(kLongestPart, 'a');
    const std::string camera = "\xF0\x9F\x93\xB7";  // U+1F4F7: two UTF-16 units
    const struct {
        std::string name;
        std::optional<Kind> kind;
        std::string text;
    } cases[] = {
        {"Snapshot 2027-01-04 12-00-01", {}, ""},
        {"Café Снимки 写真", {}, ""},
        {".hidden", {}, ""},
        {"CONSOLE", {}, ""},
        {"COM10", {}, ""},
        {"LPT\u2074", {}, ""},  // a superscript four is no port
        {"NULL.txt", {}, ""},
        {longest, {}, ""},
        {std::string(kLongestPart / 2, 'a') + camera, {}, ""},
        {"", Kind::kEmpty, ""},
        {"tab\tname", Kind::kControlCharacter, ""},
        {"a<b", Kind::kReservedCharacter, "<"},
        {"a>b", Kind::kReservedCharacter, ">"},
        {"a:b", Kind::kReservedCharacter, ":"},
        {"say \"hi\"", Kind::kReservedCharacter, "\""},
        {"a/b", Kind::kReservedCharacter, "/"},
        {"a\\b", Kind::kReservedCharacter, "\\"},
        {"a|b", Kind::kReservedCharacter, "|"},
        {"why?", Kind::kReservedCharacter, "?"},
        {"a*b", Kind::kReservedCharacter, "*"},
        {"Pics ", Kind::kEndsInDotOrSpace, "Pics "},
        {"poltrail. .", Kind::kEndsInDotOrSpace, "poltrail. ."},
        {"..", Kind::kEndsInDotOrSpace, ".."},
        {"CON", Kind::kDeviceName, "CON"},
        {"prn", Kind::kDeviceName, "prn"},
        {"Aux.txt", Kind::kDeviceName, "Aux.txt"},
        {"NUL.tar.gz", Kind::kDeviceName, "NUL.tar.gz"},
        {"nul .txt", Kind::kDeviceName, "nul .txt"},
        {"COM0", Kind::kDeviceName, "COM0"},
        {"com9.log", Kind::kDeviceName, "com9.log"},
        {"LPT0", Kind::kDeviceName, "LPT0"},
        {"COM\u00B9", Kind::kDeviceName, "COM\u00B9"},
        {"lpt\u00B2.x", Kind::kDeviceName, "lpt\u00B2.x"},
        {"LPT\u00B3", Kind::kDeviceName, "LPT\u00B3"},
        {"CONIN$", Kind::kDeviceName, "CONIN$"},
        {"conout$.txt", Kind::kDeviceName, "conout$.txt"},
        {longest + "a", Kind::kPartTooLong, longest + "a"},
        {std::string(kLongestPart - 1, 'a') + camera, Kind::kPartTooLong,
         std::string(kLongestPart - 1, 'a') + camera},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(CheckWindowsName(c.name)), Expected(c.kind, c.text)) << c.name;
    }
    EXPECT_EQ(CheckWindowsName(longest + "a")->length, kLongestPart + 1);
}

TEST(WindowsNames, AFolderIsAFullPathOfNamesWithinItsLength) {
    const std::string deep = "C:\\" + std::string(kLongestFolderPath - 3, 'd');
    const struct {
        std::string path;
        std::optional<Kind> kind;
        std::string text;
    } cases[] = {
        {"C:\\", {}, ""},
        {"C:\\Pictures\\Kelvaro", {}, ""},
        {"d:/camera/shots/", {}, ""},
        {"C:\\a\\\\b", {}, ""},
        {"\\\\server\\share", {}, ""},
        {"\\\\server\\share\\Снимки\\%USERNAME%", {}, ""},
        {deep, {}, ""},
        {"C:\\NUL", Kind::kDeviceName, "NUL"},
        {"C:\\CON", Kind::kDeviceName, "CON"},
        {"C:\\users\\COM1", Kind::kDeviceName, "COM1"},
        {"C:\\Pics ", Kind::kEndsInDotOrSpace, "Pics "},
        {"C:\\poltrail. .", Kind::kEndsInDotOrSpace, "poltrail. ."},
        {"C:\\a\\..\\b", Kind::kEndsInDotOrSpace, ".."},
        {"C:\\a:b", Kind::kReservedCharacter, ":"},
        {"C:\\what?", Kind::kReservedCharacter, "?"},
        {"\\\\server\\NUL\\x", Kind::kDeviceName, "NUL"},
        {"\\\\ser|ver\\share", Kind::kReservedCharacter, "|"},
        {"C:\\" + std::string(kLongestPart + 1, 'p'), Kind::kPartTooLong,
         std::string(kLongestPart + 1, 'p')},
        {deep + "d", Kind::kPathTooLong, ""},
        {"snaps", Kind::kNotFullPath, "snaps"},
        {"C:snaps", Kind::kNotFullPath, "C:snaps"},
        {"\\snaps", Kind::kNotFullPath, "\\snaps"},
        {"\\\\?\\C:\\snaps", Kind::kNotFullPath, "\\\\?\\C:\\snaps"},
        {"\\\\.\\NUL", Kind::kNotFullPath, "\\\\.\\NUL"},
        {"\\\\server", Kind::kNotFullPath, "\\\\server"},
        {"\\\\server\\\\share", Kind::kNotFullPath, "\\\\server\\\\share"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(CheckWindowsFolderPath(c.path)), Expected(c.kind, c.text))
            << c.path.substr(0, 40);
    }
}

TEST(FolderLevels, EachLevelFromTheRootDown) {
    using Levels = std::vector<std::string>;
    EXPECT_EQ(FolderLevels("C:\\a\\b"), (Levels{"C:\\", "C:\\a", "C:\\a\\b"}));
    EXPECT_EQ(FolderLevels("C:\\a\\\\b\\"), (Levels{"C:\\", "C:\\a", "C:\\a\\b"}));
    EXPECT_EQ(FolderLevels("d:/x/y"), (Levels{"d:/", "d:/x", "d:/x/y"}));
    EXPECT_EQ(FolderLevels("\\\\server\\share\\a"),
              (Levels{"\\\\server\\share", "\\\\server\\share\\a"}));
    EXPECT_EQ(FolderLevels("/tmp/a"), (Levels{"/", "/tmp", "/tmp/a"}));
    EXPECT_EQ(FolderLevels("a\\b"), (Levels{"a", "a\\b"}));
    EXPECT_EQ(FolderLevels("C:\\"), (Levels{"C:\\"}));
}
