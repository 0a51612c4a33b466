// kelvaro-start: starts Kelvaro's programs with the desktop user's ordinary
// rights, as the next logon will, even when it runs elevated (the
// installer's last step). It asks the desktop's shell to start them, since a
// program started by the shell gets the shell's token, not ours. Where there
// is no shell to ask (no one signed in at this desktop, the system's session
// 0 of a silent deployment, a shell without that interface), it starts
// nothing: its own token may be an administrator's or the system's, and the
// programs start at the next logon anyway. Why is logged in
// %LOCALAPPDATA%\Kelvaro\kelvaro-start.log of the user it runs as.
//   kelvaro-start PROGRAM.exe...   (names of files beside kelvaro-start.exe)
#include <windows.h>
// After windows.h.
#include <exdisp.h>
#include <shldisp.h>
#include <shlobj.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "base/win32/ComPointer.h"
#include "base/win32/WideText.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/Console.h"
#include "program/LogFile.h"
#include "program/ProgramFolder.h"
#include "program/ToolCommandLine.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-start PROGRAM.exe...\n"
    "Starts the named programs of Kelvaro's folder with the desktop user's ordinary\n"
    "rights, through the shell.\n"
    "--help (-h) shows this usage; --version (-V) the version.\n";

// The desktop shell's automation object (the way Explorer's own desktop
// starts what is double-clicked there).
bool DesktopShell(ComPointer<IShellDispatch2>& shell) {
    ComPointer<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                windows.PutVoid()))) {
        return false;
    }
    VARIANT location = {};
    VariantInit(&location);
    VARIANT root = {};
    VariantInit(&root);
    LONG window = 0;
    ComPointer<IDispatch> desktop;
    if (windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              desktop.Put()) != S_OK ||
        desktop.Get() == nullptr) {
        return false;
    }
    ComPointer<IServiceProvider> provider;
    ComPointer<IShellBrowser> browser;
    ComPointer<IShellView> view;
    ComPointer<IDispatch> background;
    ComPointer<IShellFolderViewDual> folderView;
    ComPointer<IDispatch> application;
    return SUCCEEDED(desktop->QueryInterface(IID_IServiceProvider, provider.PutVoid())) &&
           SUCCEEDED(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                            browser.PutVoid())) &&
           SUCCEEDED(browser->QueryActiveShellView(view.Put())) &&
           SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.PutVoid())) &&
           SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.PutVoid())) &&
           SUCCEEDED(folderView->get_Application(application.Put())) &&
           SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.PutVoid()));
}

bool StartThroughShell(IShellDispatch2* shell, const std::wstring& program) {
    BSTR file = SysAllocString(program.c_str());
    VARIANT none = {};
    VariantInit(&none);
    const HRESULT result = shell->ShellExecute(file, none, none, none, none);
    SysFreeString(file);
    return SUCCEEDED(result);
}

int Main(int argc, char** argv) {
    ToolCommandLine line("kelvaro-start", kUsage);
    std::vector<std::string> names;
    line.Tool().add_option("PROGRAM.exe", names)->required();
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    LogFile log("kelvaro-start", LogFilePath("kelvaro-start.log"));
    for (const std::string& name : names) {
        if (name.find_first_of("\\/:") != std::string::npos) {
            log.Line(name + ": only a program of Kelvaro's folder");
            return kExitFailed;
        }
    }
    const ComScope com;
    ComPointer<IShellDispatch2> shell;
    if (!DesktopShell(shell)) {
        log.Line(
            "no desktop shell answered (no one signed in at this desktop, or a deployment "
            "as the system): nothing started, since that would be with this program's own "
            "rights; the programs start at the next logon");
        return kExitOk;
    }
    int failures = 0;
    for (const std::string& name : names) {
        if (StartThroughShell(shell.Get(), ProgramFolder() + WideFromUtf8(name))) {
            log.Line("asked the desktop shell to start " + name);
            continue;
        }
        log.Line("the desktop shell could not start " + name);
        ++failures;
    }
    return failures == 0 ? kExitOk : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    ConnectToConsole();
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
