#include "Utf8Text.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, or 0.
size_t SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    // Only the second byte's range depends on the lead byte; later bytes just need the pattern
    // 10xxxxxx.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first, so a cut-off sequence is refused before its missing bytes are
    // read.
    if (at + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            out += kReplacement;
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::u32string Utf8CodePoints(const std::string& text) {
    // The payload bits a lead byte keeps, by sequence length.
    static const uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::u32string out;
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            out += U'\uFFFD';
            ++at;
            continue;
        }
        char32_t point = static_cast<uint8_t>(text[at]) & kLeadBits[length];
        for (size_t i = 1; i < length; ++i) {
            // For E2 82 AC the lead leaves 0x2, the next byte makes it 0x82 and the last 0x20AC.
            point = (point << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
        }
        out += point;
        at += length;
    }
    return out;
}

std::string Utf8TailWithin(const std::string& text, size_t units) {
    // Each code point's start and its UTF-16 units, from the end back.
    std::vector<std::pair<size_t, size_t>> points;
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        points.push_back({at, length == 4 ? 2 : 1});
        at += length == 0 ? 1 : length;
    }
    size_t start = text.size();
    size_t taken = 0;
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
        if (taken + point->second > units) {
            break;
        }
        taken += point->second;
        start = point->first;
    }
    return text.substr(start);
}
