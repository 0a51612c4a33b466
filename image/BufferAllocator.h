#pragma once

#include <cstdint>

// Where the image record gets its pixel and work buffers from. The default
// uses plain new and delete; tests substitute one that fails or counts.
class BufferAllocator {
public:
    virtual ~BufferAllocator() = default;
    // Returns a buffer of exactly `bytes` bytes (0 included), or null.
    virtual uint8_t* Allocate(uint32_t bytes) noexcept = 0;
    virtual void Release(uint8_t* buffer) noexcept = 0;
};

BufferAllocator& DefaultBufferAllocator();
