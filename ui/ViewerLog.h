#pragma once

#include "program/MessageLog.h"

// The viewer's one log, shared by its two threads: the console it was
// started from, if any, and %LOCALAPPDATA%\Kelvaro\kelvaro.log, where an
// owner finds why a snapshot was not shown or saved.
MessageLog& ViewerLog();
