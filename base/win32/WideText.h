#pragma once

// Text at the edge of Win32's wide functions. Inside the programs every file
// and folder name is UTF-8, so that names outside the system's ANSI code
// page (a Cyrillic Pictures folder on a Western system) survive; the
// conversion happens where a name meets the system.

#include <string>

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
