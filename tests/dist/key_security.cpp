// Reads and sets the access list of a key under HKLM, in SDDL, for the
// installer's tests: Wine's keys carry no list until one is set, so a test
// gives them the lists Windows would.
//   key_security get PATH
//   key_security set PATH SDDL
#include <windows.h>
// After windows.h.
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int Get(HKEY key) {
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> descriptor(size);
    if (size == 0 ||
        RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.data(), &size) != 0) {
        std::fputs("key_security: cannot read the list\n", stderr);
        return 1;
    }
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return 1;
    }
    std::printf("%s\n", text);
    LocalFree(text);
    return 0;
}

int Set(HKEY key, const char* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        std::fprintf(stderr, "key_security: bad SDDL %s\n", sddl);
        return 1;
    }
    const LONG result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return result == ERROR_SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool get = argc == 3 && std::strcmp(argv[1], "get") == 0;
    const bool set = argc == 4 && std::strcmp(argv[1], "set") == 0;
    if (!get && !set) {
        std::fputs("usage: key_security get PATH | set PATH SDDL\n", stderr);
        return 2;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, argv[2], 0, READ_CONTROL | WRITE_DAC, &key) != 0) {
        std::fprintf(stderr, "key_security: cannot open HKLM\\%s\n", argv[2]);
        return 1;
    }
    const int result = get ? Get(key) : Set(key, argv[3]);
    RegCloseKey(key);
    return result;
}
