#pragma once

// The owner's settings of the auto-saver, kept per user as values of one
// registry key (HKCU\Software\Kelvaro) and read at every start: what the
// settings window and `--autostart on` store. The values' names and kinds
// are here; the key behind a seam, so that the rules test everywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AutosaveOptions.h"

constexpr char kFolderSetting[] = "Folder";                    // REG_SZ; empty: the default
constexpr char kFormatSetting[] = "Format";                    // REG_SZ: png, jpg or bmp
constexpr char kQualitySetting[] = "JpegQuality";              // REG_DWORD: 1 .. 100
constexpr char kNamePatternSetting[] = "NamePattern";          // REG_SZ
constexpr char kFailuresOnlySetting[] = "NotifyFailuresOnly";  // REG_DWORD: 0 or 1
constexpr char kAlsoShowSetting[] = "AlsoShow";                // REG_DWORD: 0 or 1

// The key's values, as the settings read and write them.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Nothing when the value is missing or of another kind.
    virtual std::optional<std::string> Text(const char* name) const = 0;
    virtual std::optional<uint32_t> Number(const char* name) const = 0;
    // The reason in words when Windows refused, or "".
    virtual std::string SetText(const char* name, const std::string& value) = 0;
    virtual std::string SetNumber(const char* name, uint32_t value) = 0;
};

// The stored settings over the defaults. A value that can't be used keeps
// its default, and `problems` gets a line that names it and says why.
AutosaveOptions ReadSettings(const SettingsStore& store, std::vector<std::string>& problems);

// Stores every setting of `options`; the first refusal in words, or "".
// The folder is stored as given: callers make it absolute first.
std::string StoreSettings(SettingsStore& store, const AutosaveOptions& options);

// Why a folder can't be the snapshot folder, or "": it must be a full
// Windows path (a drive's "C:\..." or a share's "\\server\share\..."), or
// empty for the default.
std::string FolderRefusal(const std::string& folder);
