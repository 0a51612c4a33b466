#include "TrustedOwners.h"

namespace {

const char* const kTrustedOwners[] = {
    "S-1-5-18",      // SYSTEM
    "S-1-5-32-544",  // BUILTIN\Administrators
    // NT SERVICE\TrustedInstaller
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};

}  // namespace

bool IsTrustedOwner(const std::string& sid) {
    for (const char* trusted : kTrustedOwners) {
        if (sid == trusted) {
            return true;
        }
    }
    return false;
}
