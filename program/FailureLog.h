#pragma once

// Where a program's failures of the system are written: the one sink that
// every layer of a program reports to, named once by the program's start.
// Standard error until then; a program without a console names its log,
// or a hidden start's failures would be lost.

#include <string>

#include "base/SystemFailure.h"

using FailureSink = void (*)(const std::string& line);
void SetFailureSink(FailureSink sink);

// Writes the failure in the log's words (LogWords) to the sink.
void LogFailure(const SystemFailure& failure);
// Writes a failure that no system call reported (an exception a window's
// message let out) to the sink, as it is worded.
void LogFailureLine(const std::string& line);
