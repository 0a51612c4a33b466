#pragma once

// Every setting of the auto-saver, one row each, and everything it is:
//
//   X(Name, field, Type, Codec, kind, default, default in words,
//     option form, option, option's value, option's help,
//     control, its id, its second id, applies when)
//
//   Name       the stored value's name, which a policy's value has too
//              (HKCU\Software\Kelvaro, ...\Policies\Kelvaro), and the
//              setting's name in the code (Setting::Name)
//   field      its member of AutosaveSettings, of Type
//   Codec      how its value reads from text and writes back
//              (SettingCodecs.h): the one parser of every reader
//   kind       how it is stored (StoredKind, SettingsTable.h)
//   default    as Codec reads it; in words for the log's "using ...",
//              or nullptr for the default itself
//   option     the command line's (OptionForm, SettingsTable.h), its
//              value's name in the usage and its help there, each line
//              after the first on a line of its own
//   control    the settings window's (ControlKind, SettingsTable.h) and
//              its ids (SettingsDialogIds.h); a second id is disabled
//              with it (a button, a label) or is a radio pair's "on"
//   applies    when the window reads the control, or nullptr for always
//
// A new setting is a row here, its control in the window's template and
// its texts in each language.

#include "SettingCodecs.h"
#include "SettingsDialogIds.h"
#include "SnapshotFileNames.h"

#define KELVARO_AUTOSAVE_SETTINGS(X)                                                               \
    X(Folder, folder, std::string, FolderCodec, kText, "", "the Pictures folder's Kelvaro folder", \
      kPath, "--folder", "DIR", "a full path, or one relative to the working folder", kEdit,       \
      IDC_SETTINGS_FOLDER, IDC_SETTINGS_BROWSE, nullptr)                                           \
    X(Format, format, ImageFileFormat, FormatCodec, kText, "png", nullptr, kValue, "--format",     \
      "png|bmp|jpg",                                                                               \
      "the pictures' format; bmp gives the same bytes as the\n"                                    \
      "viewer's File > Save As",                                                                   \
      kChoice, IDC_SETTINGS_FORMAT, 0, nullptr)                                                    \
    X(JpegQuality, jpegQuality, int, JpegQualityCodec, kNumber, "95", nullptr, kValue,             \
      "--quality", "N", "the quality of JPEG pictures, from 1 to 100", kEdit,                      \
      IDC_SETTINGS_QUALITY, IDC_SETTINGS_QUALITY_LABEL, IsJpeg)                                    \
    X(NamePattern, namePattern, std::string, NamePatternCodec, kText, kDefaultNamePattern,         \
      nullptr, kValue, "--name", "PATTERN",                                                        \
      "names the files: text and the fields %Y %m %d %H %M %S\n"                                   \
      "%j (day of the year)",                                                                      \
      kEdit, IDC_SETTINGS_NAME, 0, nullptr)                                                        \
    X(NotifyFailuresOnly, notifyFailuresOnly, bool, SwitchCodec, kNumber, "0", nullptr, kFlag,     \
      "--quiet", nullptr, "notifications for failed saves only", kRadioPair,                       \
      IDC_SETTINGS_NOTIFY_ALL, IDC_SETTINGS_NOTIFY_FAILURES, nullptr)                              \
    X(AlsoShow, alsoShow, bool, SwitchCodec, kNumber, "0", nullptr, kFlag, "--also-show", nullptr, \
      "the viewer shows each snapshot too", kCheck, IDC_SETTINGS_ALSO_SHOW, 0, nullptr)            \
    X(CopyToClipboard, copyToClipboard, bool, SwitchCodec, kNumber, "0", nullptr, kNone, nullptr,  \
      nullptr, nullptr, kCheck, IDC_SETTINGS_COPY, 0, nullptr)                                     \
    X(AddDateAndCamera, addDateAndCamera, bool, SwitchCodec, kNumber, "1", nullptr, kFlagOff,      \
      "--no-metadata", nullptr,                                                                    \
      "a PNG or JPEG holds its pixels alone: not when it was\n"                                    \
      "taken, nor by which camera",                                                                \
      kCheck, IDC_SETTINGS_METADATA, 0, nullptr)                                                   \
    X(KeepEverySnapshot, keepEverySnapshot, bool, OnOffCodec, kKeep, "off", nullptr, kAutostart,   \
      "--autostart", "on|off",                                                                     \
      "on: keeps every snapshot from now on, at each logon of\n"                                   \
      "this user, with the other options given stored as the\n"                                    \
      "settings; starts it now. off: stops keeping every\n"                                        \
      "snapshot for this user, even where the installer's\n"                                       \
      "feature would start it at logon",                                                           \
      kCheck, IDC_SETTINGS_KEEP, 0, nullptr)
