#pragma once

// While one lives, double arithmetic rounds as IEEE double on every x86
// build: a no-op where doubles are computed with SSE2.

#if defined(__i386__) && !defined(__SSE2_MATH__)
// The x87 unit computes in 64-bit mantissas by default, which rounds
// differently from IEEE double. Setting its precision control to 53 bits
// makes each operation round exactly as a double does, so that a 32-bit x87
// build gives the bytes of an SSE2 one.
class DoublePrecisionScope {
public:
    DoublePrecisionScope() {
        __asm__ volatile("fnstcw %0" : "=m"(m_saved));
        const unsigned short control = static_cast<unsigned short>((m_saved & ~0x0300) | 0x0200);
        __asm__ volatile("fldcw %0" : : "m"(control));
    }
    ~DoublePrecisionScope() { __asm__ volatile("fldcw %0" : : "m"(m_saved)); }
    DoublePrecisionScope(const DoublePrecisionScope&) = delete;
    DoublePrecisionScope& operator=(const DoublePrecisionScope&) = delete;

private:
    unsigned short m_saved;
};
#else
struct DoublePrecisionScope {};
#endif
