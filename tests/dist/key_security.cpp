// Reads and sets the access list and owner of a key under HKLM, in SDDL, and
// plants registry links, for the installer's tests: Wine's keys carry no
// list until one is set, so a test gives them the lists Windows would, and
// places what a user could.
//   key_security get PATH            the key's list
//   key_security set PATH SDDL       sets the list (and the owner, when the
//                                    SDDL names one)
//   key_security owner PATH          the key's owner, as a SID
//   key_security link PATH TARGET    makes PATH a link to HKLM\TARGET
//   key_security make PATH [SDDL]    makes the key PATH, named in any
//                                    script (the command line is read
//                                    wide), and gives it SDDL
//   key_security volatile PATH       makes PATH a volatile key, gone when
//                                    Windows restarts
#include <windows.h>
// After windows.h.
#include <sddl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string DescriptorText(HKEY key, SECURITY_INFORMATION what) {
    DWORD size = 0;
    RegGetKeySecurity(key, what, nullptr, &size);
    std::vector<BYTE> descriptor(size);
    char* text = nullptr;
    if (size == 0 || RegGetKeySecurity(key, what, descriptor.data(), &size) != 0 ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor.data(), SDDL_REVISION_1,
                                                              what, &text, nullptr)) {
        return {};
    }
    std::string result = text;
    LocalFree(text);
    return result;
}

int Print(const std::string& text) {
    if (text.empty()) {
        std::fputs("key_security: cannot read the key's security\n", stderr);
        return 1;
    }
    std::printf("%s\n", text.c_str());
    return 0;
}

int Set(HKEY key, const char* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        std::fprintf(stderr, "key_security: bad SDDL %s\n", sddl);
        return 1;
    }
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
    if (std::strncmp(sddl, "O:", 2) == 0) {
        what |= OWNER_SECURITY_INFORMATION;
    }
    const LONG result = RegSetKeySecurity(key, what, descriptor);
    LocalFree(descriptor);
    return result == ERROR_SUCCESS ? 0 : 1;
}

// A volatile link key whose SymbolicLinkValue holds the target's NT path,
// in UTF-16 without a terminating NUL.
int Link(const char* path, const char* target) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(
            HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
            KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        std::fprintf(stderr, "key_security: cannot make the link HKLM\\%s\n", path);
        return 1;
    }
    std::wstring nt = L"\\Registry\\Machine\\";
    for (const char* c = target; *c != '\0'; ++c) {
        nt += static_cast<wchar_t>(*c);
    }
    const LONG result = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
                                       reinterpret_cast<const BYTE*>(nt.data()),
                                       static_cast<DWORD>(nt.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 0 : 1;
}

// The key as a user makes one under the vendor key, with a name of any
// script, which only the wide command line carries whole.
int Make() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    HKEY key = nullptr;
    LONG result =
        count == 3 || count == 4
            ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, words[2], 0, nullptr, REG_OPTION_NON_VOLATILE,
                              WRITE_DAC | WRITE_OWNER, nullptr, &key, nullptr)
            : ERROR_INVALID_PARAMETER;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (result == ERROR_SUCCESS && count == 4) {
        result = ConvertStringSecurityDescriptorToSecurityDescriptorW(words[3], SDDL_REVISION_1,
                                                                      &descriptor, nullptr)
                     ? RegSetKeySecurity(
                           key, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor)
                     : ERROR_INVALID_PARAMETER;
        LocalFree(descriptor);
    }
    LocalFree(words);
    if (key != nullptr) {
        RegCloseKey(key);
    }
    if (result != ERROR_SUCCESS) {
        std::fprintf(stderr, "key_security: cannot make the key (error %ld)\n", result);
        return 1;
    }
    return 0;
}

// A volatile key, which only a program can make (reg add can't), as a user
// may make one under the vendor key.
int MakeVolatile(const char* path) {
    HKEY key = nullptr;
    const LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_VOLATILE,
                                        KEY_QUERY_VALUE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) {
        std::fprintf(stderr, "key_security: cannot make HKLM\\%s (error %ld)\n", path, result);
        return 1;
    }
    RegCloseKey(key);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc >= 3 ? argv[1] : "";
    if (command == "link" && argc == 4) {
        return Link(argv[2], argv[3]);
    }
    if (command == "make" && (argc == 3 || argc == 4)) {
        return Make();
    }
    if (command == "volatile" && argc == 3) {
        return MakeVolatile(argv[2]);
    }
    const bool read = (command == "get" || command == "owner") && argc == 3;
    if (!read && !(command == "set" && argc == 4)) {
        std::fputs(
            "usage: key_security get PATH | set PATH SDDL | owner PATH | link PATH TARGET | "
            "make PATH [SDDL] | volatile PATH\n",
            stderr);
        return 2;
    }
    HKEY key = nullptr;
    const REGSAM access = READ_CONTROL | (read ? 0 : WRITE_DAC | WRITE_OWNER);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, argv[2], 0, access, &key) != 0) {
        std::fprintf(stderr, "key_security: cannot open HKLM\\%s\n", argv[2]);
        return 1;
    }
    int result = 0;
    if (command == "get") {
        result = Print(DescriptorText(key, DACL_SECURITY_INFORMATION));
    } else if (command == "owner") {
        const std::string owner = DescriptorText(key, OWNER_SECURITY_INFORMATION);
        result = Print(owner.size() > 2 ? owner.substr(2) : owner);
    } else {
        result = Set(key, argv[3]);
    }
    RegCloseKey(key);
    return result;
}
