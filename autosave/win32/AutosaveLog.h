#pragma once

// The auto-saver's log, %LOCALAPPDATA%\Kelvaro\autosave.log, made at its
// first line: the serving run's messages and the window layer's failures,
// also those of a process that only shows the settings window.

#include "program/LogFile.h"

LogFile& AutosaveLog();
