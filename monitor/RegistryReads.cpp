/*
 * Reads registry values as a number with a fallback or as an owned text, and builds and checks the
 * client key's name from such a text. Failure comes back as the preset, null or false.
 */
#include "RegistryReads.h"

#include <cstdio>
#include <cstring>
#include <new>

uint32_t ReadDword(RegistryApi& registry, OsHandle key, const char* name, uint32_t preset) {
    uint32_t value = preset;
    uint32_t size = sizeof value;
    registry.QueryValue(key, name, &value, size);
    return value;
}

std::unique_ptr<char[]> ReadText(RegistryApi& registry, OsHandle key, const char* name) {
    uint32_t size = 0;
    if (registry.QueryValue(key, name, nullptr, size) != 0 || size == 0) {
        return nullptr;
    }
    std::unique_ptr<char[]> text;
    try {
        text = std::make_unique<char[]>(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    uint32_t read = size;
    if (registry.QueryValue(key, name, text.get(), read) != 0) {
        return nullptr;  // the buffer holds no terminated text: never use it as one
    }
    // With 6 bytes read, index 5 becomes the NUL; a read of 0 bytes writes index 0, which exists
    // since size is not 0.
    text[read > 0 ? read - 1 : 0] = '\0';
    return text;
}

bool MakeClientKeyName(const char* driverDesc, char (&name)[camera::kClientKeyNameBytes]) {
    const int length =
        std::snprintf(name, sizeof name, "%s%s", camera::kClientKeyPrefix, driverDesc);
    // snprintf returns the uncut length without the NUL, so a length equal to the buffer's size is
    // already too long.
    return length > 0 && length < camera::kClientKeyNameBytes;
}

bool DriverDescNamesOneKey(const char* driverDesc) {
    return std::strchr(driverDesc, '\\') == nullptr;
}
