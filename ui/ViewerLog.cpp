#include "ViewerLog.h"

#include "program/LogFile.h"

// The log is made on first call, then shared by reference.
MessageLog& ViewerLog() {
    static LogFile log("kelvaro", LogFilePath("kelvaro.log"));
    return log;
}
