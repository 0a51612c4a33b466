/*
 * One log for the whole process, constructed at the first call.
 */
#include "AutosaveLog.h"

LogFile& AutosaveLog() {
    static LogFile log("kelvaro-autosave", LogFilePath("autosave.log"));
    return log;
}
