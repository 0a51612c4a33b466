// kelvaro-start: starts Kelvaro's programs with the desktop user's ordinary
// rights, as the next logon will, even when it runs elevated (the
// installer's last step). It asks the desktop's shell to start them, since a
// program started by the shell gets the shell's token, not ours; where there
// is no shell to ask (no one signed in at this desktop, or a shell without
// that interface), it starts them itself.
//   kelvaro-start PROGRAM.exe...   (names of files beside kelvaro-start.exe)
#include <windows.h>
// After windows.h.
#include <exdisp.h>
#include <shldisp.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Win32Text.h"
#include "program/CommandLineArguments.h"
#include "program/CommandLineConventions.h"
#include "program/ProgramFolder.h"
#include "program/ToolCommandLine.h"

namespace {

const char kUsage[] =
    "usage: kelvaro-start PROGRAM.exe...\n"
    "Starts the named programs of Kelvaro's folder with the desktop user's ordinary\n"
    "rights, through the shell.\n"
    "--help (-h) shows this usage; --version (-V) the version.\n";

// One COM interface pointer, released once.
template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    ~ComPointer() {
        if (m_pointer != nullptr) {
            m_pointer->Release();
        }
    }
    Interface* operator->() const { return m_pointer; }
    Interface* Get() const { return m_pointer; }
    Interface** Put() { return &m_pointer; }
    void** PutVoid() { return reinterpret_cast<void**>(&m_pointer); }

private:
    Interface* m_pointer = nullptr;
};

class ComScope {
public:
    ComScope() : m_ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (m_ok) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_ok;
};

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

bool StartDirectly(const std::wstring& program) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int Main(int argc, char** argv) {
    ToolCommandLine line("kelvaro-start", kUsage);
    std::vector<std::string> names;
    line.Tool().add_option("PROGRAM.exe", names)->required();
    if (const std::optional<int> answered = line.Parse(argc, argv)) {
        return *answered;
    }
    const ComScope com;
    ComPointer<IShellDispatch2> shell;
    const bool haveShell = DesktopShell(shell);
    int failures = 0;
    for (const std::string& name : names) {
        if (name.find_first_of("\\/:") != std::string::npos) {
            std::fprintf(stderr, "kelvaro-start: %s: only a program of Kelvaro's folder\n",
                         name.c_str());
            ++failures;
            continue;
        }
        const std::wstring program = ProgramFolder() + WideFromUtf8(name);
        if ((haveShell && StartThroughShell(shell.Get(), program)) || StartDirectly(program)) {
            continue;
        }
        std::fprintf(stderr, "kelvaro-start: cannot start %s (error %lu)\n", name.c_str(),
                     GetLastError());
        ++failures;
    }
    return failures == 0 ? kExitOk : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Arguments arguments(argc, argv);
    return Main(arguments.Count(), arguments.Argv());
}
