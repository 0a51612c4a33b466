#pragma once

// The process token's privileges and elevation, for what the grant program
// may do beyond a key's list, and for what its log advises.

// Switches the privilege on (L"SeTakeOwnershipPrivilege", L"SeRestorePrivilege");
// Windows' error code, or 0. A token without it fails with
// ERROR_NOT_ALL_ASSIGNED, which AdjustTokenPrivileges reports as success.
long EnablePrivilege(const wchar_t* name);

// True when the process runs with an administrator's full token.
bool RunsElevated();
