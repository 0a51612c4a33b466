#include "BufferAllocator.h"

#include <new>

namespace {

// Rows and vector stores line up with cache lines: a store that straddles
// two lines costs twice.
constexpr std::align_val_t kBufferAlignment{64};

class HeapBufferAllocator : public BufferAllocator {
public:
    uint8_t* Allocate(uint32_t bytes) noexcept override {
        return new (kBufferAlignment, std::nothrow) uint8_t[bytes];
    }
    void Release(uint8_t* buffer) noexcept override { operator delete[](buffer, kBufferAlignment); }
};

}  // namespace

BufferAllocator& DefaultBufferAllocator() {
    static HeapBufferAllocator allocator;
    return allocator;
}
