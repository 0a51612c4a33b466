#pragma once

// How each kind of setting's value reads from text and writes back: one
// codec per kind, whose Parse every reader of that kind calls (a stored
// value, the command line, a policy, the settings window), and whose Text
// gives what Parse reads back. A codec of a switch also names its texts for
// on and off, which a check box or a flag stands for; one of a few choices
// names them, which a list box offers.

#include <optional>
#include <string>

#include "SettingRefusal.h"
#include "image/SnapshotFiles.h"

// What every codec has, unless it says otherwise.
struct TextCodec {
    static constexpr const char* kOn = nullptr;              // a switch's on
    static constexpr const char* kOff = nullptr;             // and off
    static constexpr const char* const* kChoices = nullptr;  // null-ended
};

// A full Windows path of a folder that Windows can use, or empty.
struct FolderCodec : TextCodec {
    static std::optional<SettingRefusal> Parse(const std::string& text, std::string& folder);
    static std::string Text(const std::string& folder) { return folder; }
};

// png, jpg (or jpeg) or bmp.
struct FormatCodec : TextCodec {
    static const char* const kFormatChoices[];
    static constexpr const char* const* kChoices = kFormatChoices;
    static std::optional<SettingRefusal> Parse(const std::string& text, ImageFileFormat& format);
    static std::string Text(ImageFileFormat format) { return ExtensionOf(format); }
};

// Decimal digits of a number from 1 to 100.
struct JpegQualityCodec : TextCodec {
    static std::optional<SettingRefusal> Parse(const std::string& text, int& quality);
    static std::string Text(int quality) { return std::to_string(quality); }
};

// A pattern that names files on Windows (SnapshotFileNames.h).
struct NamePatternCodec : TextCodec {
    static std::optional<SettingRefusal> Parse(const std::string& text, std::string& pattern);
    static std::string Text(const std::string& pattern) { return pattern; }
};

// 1 or 0.
struct SwitchCodec : TextCodec {
    static constexpr const char* kOn = "1";
    static constexpr const char* kOff = "0";
    static std::optional<SettingRefusal> Parse(const std::string& text, bool& on);
    static std::string Text(bool on) { return on ? kOn : kOff; }
};

// on or off, as the command line's --autostart takes it.
struct OnOffCodec : TextCodec {
    static constexpr const char* kOn = "on";
    static constexpr const char* kOff = "off";
    static std::optional<SettingRefusal> Parse(const std::string& text, bool& on);
    static std::string Text(bool on) { return on ? kOn : kOff; }
};

// Why a folder can't be the snapshot folder: it must be a full Windows path
// (a drive's "C:\..." or a share's "\\server\share\...") that Windows can
// use (base/WindowsNames.h), or empty for the default. A device's or a raw
// path (\\.\, \\?\) is none.
std::optional<SettingRefusal> CheckFolder(const std::string& folder);
