#pragma once

#include <utility>

// Owns one handle of a kind described by Traits:
//   using type = ...;                 the handle type
//   static type Invalid() noexcept;   the value that owns nothing
//   void Close(type) noexcept;        releases a valid handle
// Close may be static, or use state the traits carry (the API object that
// opened the handle); that state moves with the handle. Move-only, so a
// handle is never closed twice. Each handle kind gets one alias, e.g.
// UniqueKernelHandle (base/win32/Handles.h) or UniqueRegistryKey
// (monitor/MonitorHandles.h).
template <typename Traits>
class UniqueHandle : private Traits {
public:
    using Handle = typename Traits::type;

    UniqueHandle() noexcept : m_handle(Traits::Invalid()) {}
    explicit UniqueHandle(Handle handle, Traits traits = Traits()) noexcept
        : Traits(std::move(traits)), m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept
        : Traits(static_cast<const Traits&>(other)), m_handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
            static_cast<Traits&>(*this) = static_cast<const Traits&>(other);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    Handle Get() const noexcept { return m_handle; }
    bool IsValid() const noexcept { return m_handle != Traits::Invalid(); }
    explicit operator bool() const noexcept { return IsValid(); }

    // Gives up ownership without closing.
    Handle Release() noexcept { return std::exchange(m_handle, Traits::Invalid()); }
    // Closes the handle held and lends the empty slot to a call that returns
    // a new handle through an out-parameter.
    Handle& Put() noexcept {
        Reset();
        return m_handle;
    }
    // Closes the handle held and takes `handle`, which the same traits close.
    void Reset(Handle handle = Traits::Invalid()) noexcept {
        const Handle old = std::exchange(m_handle, handle);
        if (old != Traits::Invalid()) {
            Traits::Close(old);
        }
    }

private:
    Handle m_handle;
};
