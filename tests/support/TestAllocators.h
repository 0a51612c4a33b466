#pragma once

#include <cstring>

#include "image/BufferAllocator.h"

// Counts allocations, can refuse the n-th one or any above a size, and can
// fill new buffers with a byte, as stale heap contents would.
class TestAllocator : public BufferAllocator {
public:
    uint8_t* Allocate(uint32_t bytes) noexcept override {
        ++allocations;
        if (allocations == failAllocationNumber || bytes > largestAllowed) {
            return nullptr;
        }
        ++live;
        uint8_t* buffer = DefaultBufferAllocator().Allocate(bytes);
        if (buffer != nullptr && fillNewBuffers >= 0) {
            std::memset(buffer, fillNewBuffers, bytes);
        }
        return buffer;
    }
    void Release(uint8_t* buffer) noexcept override {
        --live;
        DefaultBufferAllocator().Release(buffer);
    }

    int allocations = 0;
    int live = 0;
    int failAllocationNumber = 0;  // 0: none
    uint32_t largestAllowed = UINT32_MAX;
    int fillNewBuffers = -1;  // -1: leave them as they come
};
