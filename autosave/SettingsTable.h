#pragma once

// Every setting of the auto-saver, declared once: the name of its stored
// value, how it is stored, its default, and the one parser that every
// reader calls (the stored value, the command line, the settings window),
// which puts text into the settings or says why it can't. Readers differ
// only in how they word a refusal.

#include <optional>
#include <string>

#include "AutosaveSettings.h"
#include "SettingRefusal.h"

// How a setting is kept for the user.
enum class StoredKind {
    kText,    // REG_SZ
    kNumber,  // REG_DWORD, read as its decimal digits
    kKeep,    // the user's Run value and the opt-out (Autostart)
};

struct SettingRow {
    const char* name;  // the stored value's name
    StoredKind kind;
    const char* defaultText;     // the default, as the parser reads it
    const char* defaultInWords;  // the default, for the log's "using ..."
    // Puts `text` into `settings`, or says why it can't.
    std::optional<SettingRefusal> (*parse)(const std::string& text, AutosaveSettings& settings);
    // The setting of `settings` as text that `parse` reads back.
    std::string (*text)(const AutosaveSettings& settings);
};

constexpr char kFolderSetting[] = "Folder";                    // empty: the default
constexpr char kFormatSetting[] = "Format";                    // png, jpg or bmp
constexpr char kQualitySetting[] = "JpegQuality";              // 1 .. 100
constexpr char kNamePatternSetting[] = "NamePattern";          // SnapshotFileNames.h
constexpr char kFailuresOnlySetting[] = "NotifyFailuresOnly";  // 0 or 1
constexpr char kAlsoShowSetting[] = "AlsoShow";                // 0 or 1
constexpr char kCopySetting[] = "CopyToClipboard";             // 0 or 1
constexpr char kKeepSetting[] = "KeepEverySnapshot";           // on or off

extern const SettingRow kSettingRows[8];

// The row of the setting named `name`.
const SettingRow& SettingRowOf(const char* name);

// Why a folder can't be the snapshot folder: it must be a full Windows path
// (a drive's "C:\..." or a share's "\\server\share\...") that Windows can
// use (base/WindowsNames.h), or empty for the default. A device's or a raw
// path (\\.\, \\?\) is none.
std::optional<SettingRefusal> CheckFolder(const std::string& folder);
