#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include "LogFile.h"
#include "base/FileException.h"
#include "base/win32/Handles.h"
#include "base/win32/KnownFolders.h"
#include "base/win32/Security.h"
#include "base/win32/WideText.h"

namespace {

// SYSTEM and Administrators write; Users read; nothing inherited from
// ProgramData, which lets every user create folders and files.
constexpr wchar_t kMachineFolderList[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)";

// A folder that was there before: itself (never what a junction leads to),
// owned by this process's own user (who made it before), SYSTEM,
// Administrators or TrustedInstaller.
bool IsTrustedFolder(const std::wstring& path) {
    const UniqueFileHandle folder(CreateFileW(
        path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION facts = {};
    PSID owner = nullptr;
    UniqueLocal<> descriptor;
    return GetFileInformationByHandle(folder.Get(), &facts) &&
           (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           GetSecurityInfo(folder.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                           nullptr, nullptr, nullptr, &descriptor.Put()) == ERROR_SUCCESS &&
           (IsThisUser(owner) || IsTrustedOwner(owner));
}

bool MakeMachineFolder(const std::wstring& path) {
    UniqueLocal<> descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kMachineFolderList, SDDL_REVISION_1,
                                                              &descriptor.Put(), nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
    return CreateDirectoryW(path.c_str(), &attributes) != FALSE ||
           (GetLastError() == ERROR_ALREADY_EXISTS && IsTrustedFolder(path));
}

}  // namespace

std::string LogFilePath(const std::string& fileName) {
    const std::string appData = KnownFolderPath(FOLDERID_LocalAppData);
    if (appData.empty()) {
        return {};
    }
    try {
        CDiskFile::MakeFolder(appData + "\\Kelvaro");
    } catch (const CFileException&) {
        return {};
    }
    return appData + "\\Kelvaro\\" + fileName;
}

std::string MachineLogFilePath(const std::string& fileName) {
    const std::string programData = KnownFolderPath(FOLDERID_ProgramData);
    if (programData.empty() || !MakeMachineFolder(WideFromUtf8(programData + "\\Kelvaro"))) {
        return {};
    }
    return programData + "\\Kelvaro\\" + fileName;
}
