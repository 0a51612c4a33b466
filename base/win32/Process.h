#pragma once

// Starting a program: the one way every program of Kelvaro starts another.

#include <windows.h>

#include <optional>
#include <string>

#include "Handles.h"
#include "base/SystemFailure.h"

// Starts `commandLine` (its program quoted where it holds spaces) with the
// creation `flags` (DETACHED_PROCESS, CREATE_NO_WINDOW, ...): the process,
// or why Windows refused.
struct Started {
    UniqueProcessInformation process;
    std::optional<SystemFailure> failure;
    explicit operator bool() const { return !failure; }
};
Started StartProgram(const std::wstring& commandLine, DWORD flags = 0);
