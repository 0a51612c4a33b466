#include "BufferAllocator.h"

#include <new>

namespace {

class HeapBufferAllocator : public BufferAllocator {
public:
    uint8_t* Allocate(uint32_t bytes) noexcept override {
        return new (std::nothrow) uint8_t[bytes];
    }
    void Release(uint8_t* buffer) noexcept override { delete[] buffer; }
};

}  // namespace

BufferAllocator& DefaultBufferAllocator() {
    static HeapBufferAllocator allocator;
    return allocator;
}
