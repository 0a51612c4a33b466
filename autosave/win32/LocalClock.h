#pragma once

// The local time, which names the snapshots' files.

#include "SnapshotFileNames.h"

LocalTime LocalTimeNow();
