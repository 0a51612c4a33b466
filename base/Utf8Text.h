#pragma once

#include <string>

// The text as valid UTF-8: each byte that doesn't belong to a well-formed
// sequence (a stray continuation byte, a cut-off or overlong sequence, a
// surrogate, a code point past U+10FFFF) becomes U+FFFD.
std::string ValidUtf8(const std::string& text);

// The text's code points; a byte that doesn't belong to a well-formed
// sequence stands for one U+FFFD, as in ValidUtf8.
std::u32string Utf8CodePoints(const std::string& text);
