#pragma once

// A program's file loaded for its resources alone (dialogs, menus, strings
// in every language), never run; the environment variable names the file.

#include <windows.h>

#include "base/win32/WideText.h"
#include "monitor/Win32TestSupport.h"

class ProgramResources {
public:
    explicit ProgramResources(const char* variable)
        : m_module(LoadLibraryExW(WideFromUtf8(WindowsPathFromEnvironment(variable)).c_str(),
                                  nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramResources() {
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};
