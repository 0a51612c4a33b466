/*
 * Turns SIDs into text and compares them with the process's user or the trusted owners. A null SID
 * gives "?" or false.
 */
#include "Security.h"

// After windows.h.
#include <sddl.h>

#include <vector>

#include "Handles.h"
#include "WideText.h"
#include "base/TrustedOwners.h"

std::string SidText(PSID sid) {
    UniqueLocal<wchar_t> text;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text.Put())) {
        return "?";
    }
    return Utf8FromWide(text.Get());
}

bool IsThisUser(PSID sid) {
    UniqueKernelHandle token;
    if (sid == nullptr || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.Put())) {
        return false;
    }
    DWORD bytes = 0;
    // Called without a buffer only to learn the size. The SID it later returns points into `user`,
    // which must outlive the comparison.
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &bytes);
    std::vector<BYTE> user(bytes);
    return bytes != 0 && GetTokenInformation(token.Get(), TokenUser, user.data(), bytes, &bytes) &&
           EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

bool IsTrustedOwner(PSID owner) {
    return owner != nullptr && IsTrustedOwner(SidText(owner));
}
