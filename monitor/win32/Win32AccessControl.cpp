#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "Win32Platform.h"
#include "base/win32/Handles.h"

uint32_t Win32AccessControl::GetKeyDacl(OsHandle key, void*& descriptor, void*& dacl) {
    PACL oldDacl = nullptr;
    PSECURITY_DESCRIPTOR holder = nullptr;
    const DWORD result =
        GetSecurityInfo(static_cast<HKEY>(key), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, &oldDacl, nullptr, &holder);
    // Only this pointer is to be freed; dacl lies inside the same block and dies with it.
    descriptor = holder;
    dacl = oldDacl;
    return result;
}

uint32_t Win32AccessControl::MergeIntoAcl(const AccessGrant& grant, void* oldDacl, void*& newAcl) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidA(grant.trusteeSid, &sid)) {
        return GetLastError();
    }
    const UniqueLocal<> owned(sid);
    EXPLICIT_ACCESS_A entry = {};
    entry.grfAccessPermissions = grant.permissions;
    entry.grfAccessMode = static_cast<ACCESS_MODE>(grant.mode);
    entry.grfInheritance = grant.inheritance;
    entry.Trustee.pMultipleTrustee = nullptr;
    entry.Trustee.MultipleTrusteeOperation =
        static_cast<MULTIPLE_TRUSTEE_OPERATION>(grant.multipleTrusteeOperation);
    entry.Trustee.TrusteeForm = static_cast<TRUSTEE_FORM>(grant.trusteeForm);
    entry.Trustee.TrusteeType = static_cast<TRUSTEE_TYPE>(grant.trusteeType);
    entry.Trustee.ptstrName = static_cast<char*>(sid);
    PACL merged = nullptr;
    const DWORD result = SetEntriesInAclA(1, &entry, static_cast<PACL>(oldDacl), &merged);
    newAcl = merged;
    return result;
}

// 20 bytes on 32-bit Windows, 40 on 64-bit: the descriptor holds pointers.
size_t Win32AccessControl::DescriptorMinLength() {
    return SECURITY_DESCRIPTOR_MIN_LENGTH;
}

void* Win32AccessControl::LocalAllocZeroed(size_t bytes) {
    return LocalAlloc(LMEM_ZEROINIT, bytes);
}

bool Win32AccessControl::InitializeSecurityDescriptor(void* descriptor, uint32_t revision) {
    // The leading colons reach the Win32 function; the bare name would be this method.
    return ::InitializeSecurityDescriptor(descriptor, revision) != FALSE;
}

bool Win32AccessControl::SetSecurityDescriptorDacl(void* descriptor, bool present, void* acl,
                                                   bool defaulted) {
    return ::SetSecurityDescriptorDacl(descriptor, present, static_cast<PACL>(acl), defaulted) !=
           FALSE;
}

// The seam's release is the floor's: the memory is owned for the moment
// it takes to free it.
void Win32AccessControl::LocalFree(void* memory) {
    UniqueLocal<>{memory};
}
