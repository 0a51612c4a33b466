#include "ClientKeyRepair.h"

#include "base/TrustedOwners.h"

namespace {

constexpr long kAccessDenied = 5;  // ERROR_ACCESS_DENIED

ClientKeyRepair Skipped(const char* step, long error) {
    return {ClientKeyRepair::Outcome::kSkipped, error, step};
}

}  // namespace

ClientKeyRepair RepairClientKey(ClientKeyPlatform& platform, const std::string& path) {
    ClientKeyPlatform::Facts facts;
    const long inspected = platform.Inspect(path, facts);
    if (inspected == 0 && facts.link) {
        return {ClientKeyRepair::Outcome::kLink, 0, {}};
    }
    if (inspected == 0 && IsTrustedOwner(facts.owner)) {
        return {ClientKeyRepair::Outcome::kLeftAlone, 0, {}};
    }
    if (inspected != 0 && inspected != kAccessDenied) {
        return Skipped("open", inspected);
    }
    // A user's key, or one whose list shuts us out: taken over either way.
    if (const long error = platform.EnableTakeOwnership(); error != 0) {
        return Skipped("switch on the right to take the ownership of", error);
    }
    if (const long error = platform.MakeAdministratorsOwner(path); error != 0) {
        return Skipped("take the ownership of", error);
    }
    if (const long error = platform.WriteClientKeyList(path); error != 0) {
        return Skipped("write the access list of", error);
    }
    if (inspected != 0) {
        // Its own list hid whether it is a link until the new one let us
        // read it; a link kept its new owner and list, nothing more.
        if (const long error = platform.Inspect(path, facts); error != 0) {
            return Skipped("open", error);
        }
        if (facts.link) {
            return {ClientKeyRepair::Outcome::kLink, 0, {}};
        }
        return {ClientKeyRepair::Outcome::kTakenOver, 0, {}};
    }
    return {ClientKeyRepair::Outcome::kRepaired, 0, {}};
}
