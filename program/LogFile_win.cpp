/*
 * Finds the folder for a log file, makes it when missing and returns the file's full path in
 * UTF-8. The per-user path needs only a folder that can be made. The machine-wide path also sets
 * the folder's access list at creation, or checks the kind and owner of one that exists. Each
 * failure ends in an empty path, with which LogFile writes to the console alone.
 */
#include <shlobj.h>
#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "LogFile.h"
#include "base/FileException.h"
#include "base/Win32Text.h"

namespace {

std::string KnownFolder(int folder) {
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, folder | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) {
        return {};
    }
    return Utf8FromWide(path);
}

std::string LocalAppDataFolder() {
    return KnownFolder(CSIDL_LOCAL_APPDATA);
}

// SYSTEM and Administrators write; Users read; nothing inherited from
// ProgramData, which lets every user create folders and files.
constexpr wchar_t kMachineFolderList[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)";

// This process's own user: a folder it made before is its own.
bool IsOwnUser(PSID owner) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    DWORD bytes = 0;
    // Called without a buffer, this fails but sets bytes to the size needed; if it stays 0, the
    // test below stops before reading the empty vector.
    GetTokenInformation(token, TokenUser, nullptr, 0, &bytes);
    std::vector<BYTE> user(bytes);
    const bool own = bytes != 0 &&
                     GetTokenInformation(token, TokenUser, user.data(), bytes, &bytes) &&
                     EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    CloseHandle(token);
    return own;
}

bool IsTrustedOwner(PSID owner) {
    if (owner != nullptr && IsOwnUser(owner)) {
        return true;
    }
    PSID system = nullptr;
    PSID administrators = nullptr;
    // S-1-5-18 is SYSTEM and S-1-5-32-544 the Administrators group, the same on every Windows
    // whatever its language. A conversion that fails leaves null, which matches no owner.
    ConvertStringSidToSidW(L"S-1-5-18", &system);
    ConvertStringSidToSidW(L"S-1-5-32-544", &administrators);
    const bool trusted =
        owner != nullptr && ((system != nullptr && EqualSid(owner, system)) ||
                             (administrators != nullptr && EqualSid(owner, administrators)));
    LocalFree(system);
    LocalFree(administrators);
    return trusted;
}

// A folder that was there before: itself (never what a junction leads to),
// owned by SYSTEM or Administrators.
bool IsTrustedFolder(const std::wstring& path) {
    // READ_CONTROL is enough to read the owner. CreateFileW opens a directory only with
    // FILE_FLAG_BACKUP_SEMANTICS, and FILE_FLAG_OPEN_REPARSE_POINT makes a junction show its own
    // attributes instead of its target's.
    const HANDLE folder = CreateFileW(
        path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION facts = {};
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // All facts come from the one open handle, so they describe the same folder even if the path
    // is renamed meanwhile.
    const bool trusted = GetFileInformationByHandle(folder, &facts) &&
                         (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                         (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                         GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                         nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS &&
                         IsTrustedOwner(owner);
    // The owner points into this descriptor, so it is freed only after the owner was checked.
    LocalFree(descriptor);
    CloseHandle(folder);
    return trusted;
}

bool MakeMachineFolder(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kMachineFolderList, SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return false;
    }
    // The list applies only to a folder this call creates; one that exists keeps its own.
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const bool made = CreateDirectoryW(path.c_str(), &attributes) != FALSE;
    LocalFree(descriptor);
    return made || (GetLastError() == ERROR_ALREADY_EXISTS && IsTrustedFolder(path));
}

}  // namespace

std::string LogFilePath(const std::string& fileName) {
    const std::string appData = LocalAppDataFolder();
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
    const std::string programData = KnownFolder(CSIDL_COMMON_APPDATA);
    if (programData.empty() || !MakeMachineFolder(WideFromUtf8(programData + "\\Kelvaro"))) {
        return {};
    }
    return programData + "\\Kelvaro\\" + fileName;
}
