#pragma once

#include <string>

// The text as valid UTF-8: each byte that doesn't belong to a well-formed
// sequence (a stray continuation byte, a cut-off or overlong sequence, a
// surrogate, a code point past U+10FFFF) becomes U+FFFD.
std::string ValidUtf8(const std::string& text);

// The text's code points; a byte that doesn't belong to a well-formed
// sequence stands for one U+FFFD, as in ValidUtf8.
std::u32string Utf8CodePoints(const std::string& text);

// The end of the text that takes at most `units` UTF-16 units, from a whole
// code point on: one past U+FFFF takes two units, and is kept whole or not
// at all (never half a surrogate pair).
std::string Utf8TailWithin(const std::string& text, size_t units);
