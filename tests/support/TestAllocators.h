#pragma once

#include "image/BufferAllocator.h"

// Counts allocations and can refuse the n-th one or any above a size.
class TestAllocator : public BufferAllocator {
public:
    uint8_t* Allocate(uint32_t bytes) noexcept override {
        ++allocations;
        if (allocations == failAllocationNumber || bytes > largestAllowed) {
            return nullptr;
        }
        ++live;
        return DefaultBufferAllocator().Allocate(bytes);
    }
    void Release(uint8_t* buffer) noexcept override {
        --live;
        DefaultBufferAllocator().Release(buffer);
    }

    int allocations = 0;
    int live = 0;
    int failAllocationNumber = 0;  // 0: none
    uint32_t largestAllowed = UINT32_MAX;
};
