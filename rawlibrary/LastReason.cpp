#include "LastReason.h"

#include <cstring>

namespace {

constexpr size_t kReasonBytes = 2048;

thread_local char t_reason[kReasonBytes];

// The longest start of `text` that fits in `room` bytes and ends on a whole
// UTF-8 character.
size_t WholeCharacters(const std::string& text, size_t room) {
    if (text.size() <= room) {
        return text.size();
    }
    size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return end;
}

}  // namespace

void SetLastReason(const std::string& reason) {
    const size_t length = WholeCharacters(reason, kReasonBytes - 1);
    std::memcpy(t_reason, reason.data(), length);
    t_reason[length] = '\0';
}

const char* LastReason() {
    return t_reason;
}
