/*
 * Starts a process from a command line and hands back either its two handles and id or the failure
 * that Windows reported.
 */
#include "Process.h"

#include "WideText.h"

Started StartProgram(const std::wstring& commandLine, DWORD flags) {
    // CreateProcessW may write into the command line.
    std::wstring line = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information = {};
    Started started;
    // With no program name given, Windows takes it from the line's first word; FALSE keeps this
    // process's handles from being inherited.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup, &information)) {
        started.failure = SystemFailure{"cannot start " + Utf8FromWide(commandLine),
                                        "CreateProcessW", static_cast<long>(GetLastError())};
        return started;
    }
    started.process.process.Reset(information.hProcess);
    started.process.thread.Reset(information.hThread);
    started.process.processId = information.dwProcessId;
    return started;
}
