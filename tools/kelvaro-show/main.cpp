// kelvaro-show: the Start menu's "Kelvaro". Shows the camera's last snapshot
// in Kelvaro's window, through the viewer's refresh event, which any process
// of the session may signal; starts Kelvaro first when it isn't running. A
// Windows-subsystem program: a message box is its only window, for what
// can't be shown. Exit 0 when the viewer was asked, 1 otherwise.
#include <windows.h>

#include <string>

#include "ShowStrings.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/win32/Handles.h"
#include "base/win32/Process.h"
#include "base/win32/ResourceString.h"
#include "base/win32/Theme.h"
#include "base/win32/WideText.h"
#include "image/SnapshotFiles.h"
#include "image/SnapshotImage.h"
#include "monitor/CameraDriverInterface.h"
#include "program/CommandLineConventions.h"
#include "program/ProgramFolder.h"

namespace {

constexpr DWORD kViewerStartMs = 5000;
constexpr DWORD kPollMs = 50;

// The texts are the user's language's, the reasons in them Windows' and
// the pipeline's own.
void Tell(const std::string& text) {
    ThemedMessageBox(nullptr, WideFromUtf8(text).c_str(), L"Kelvaro", MB_OK | MB_ICONINFORMATION);
}

// Why the viewer would show nothing for the raw file, or "": it is loaded
// here as the viewer loads it.
std::string WhyNotShown() {
    const DWORD attributes = GetFileAttributesA(camera::kRawSnapshotPath);
    if (attributes == INVALID_FILE_ATTRIBUTES &&
        (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
        return ResourceString(IDS_NO_SNAPSHOT_YET);
    }
    try {
        CDiskFile raw(camera::kRawSnapshotPath,
                      CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        CSnapshotImage image(PictureSize{640, 480});
        const SnapshotFileResult loaded = LoadRawSnapshot(image, raw, camera::kRawSnapshotPath);
        return loaded.Ok() ? std::string() : ResourceText(IDS_CANT_BE_SHOWN, {loaded.reason});
    } catch (const CFileException& e) {
        return ResourceText(IDS_CANT_BE_READ, {e.what()});
    } catch (const std::bad_alloc&) {
        return ResourceString(IDS_TOO_LARGE);
    }
}

// The viewer's refresh event, once the viewer has made and reset all its
// events: the hide event is made after the refresh event's reset, so a
// signal sent before it could be dropped.
UniqueKernelHandle ViewerRefreshEvent() {
    UniqueKernelHandle hide(OpenEventA(SYNCHRONIZE, FALSE, camera::kHideEvent));
    if (!hide) {
        return UniqueKernelHandle();
    }
    return UniqueKernelHandle(OpenEventA(EVENT_MODIFY_STATE, FALSE, camera::kRefreshEvent));
}

UniqueKernelHandle StartViewerAndWait() {
    if (const Started started = StartProgram(L"\"" + ProgramFolder() + L"kelvaro.exe\"");
        !started) {
        Tell(ResourceText(IDS_VIEWER_CANT_START, {UserWords(*started.failure)}));
        return UniqueKernelHandle();
    }
    const DWORD start = GetTickCount();
    for (;;) {
        UniqueKernelHandle refresh = ViewerRefreshEvent();
        if (refresh || GetTickCount() - start >= kViewerStartMs) {
            if (!refresh) {
                Tell(ResourceText(IDS_VIEWER_NOT_READY, {std::to_string(kViewerStartMs / 1000)}));
            }
            return refresh;
        }
        Sleep(kPollMs);
    }
}

int Show() {
    if (const std::string why = WhyNotShown(); !why.empty()) {
        Tell(why);
        return kExitFailed;
    }
    UniqueKernelHandle refresh = ViewerRefreshEvent();
    if (!refresh) {
        refresh = StartViewerAndWait();
    }
    if (!refresh) {
        return kExitFailed;
    }
    // The viewer's window comes forward from its own process.
    AllowSetForegroundWindow(ASFW_ANY);
    return SetEvent(refresh.Get()) ? kExitOk : kExitFailed;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return Show();
}
