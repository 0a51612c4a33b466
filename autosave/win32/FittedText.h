#pragma once

// A text of the settings window that must show whole in its control,
// however long the argument it names (a folder, a device's name with a
// long extension): the argument keeps its start and its end around "...",
// cut at whole characters, until the text wrapped in the control's font
// fits it with a tenth of its width to spare (fonts differ from Windows to
// Windows).

#include <windows.h>

#include <functional>
#include <string>

// `words` puts an argument into the text.
std::wstring FitArgument(HWND control, const std::function<std::wstring(const std::string&)>& words,
                         const std::string& argument);
