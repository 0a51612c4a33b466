/*
 * Reads policies under one root and names that same key, so a message points at the place read.
 */
#include "RegistryPolicyValues.h"

#include "RegistryValue.h"

StoredValue RegistryPolicyValues::Value(const char* name) const {
    return ReadRegistryValue(m_root, kPolicyKey, name, TextToExpand::kExpanded);
}

std::string RegistryPolicyValues::Where() const {
    return std::string(m_rootName) + "\\" + kPolicyKey;
}
