#pragma once

#include <cstddef>
#include <string_view>

namespace core {

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates
// (U+D800 to U+DFFF), nothing beyond U+10FFFF, no character cut short.

// The bytes of the character that begins at `at` (1 to 4), or 0 when the
// bytes there break UTF-8 (a stray continuation byte, a forbidden lead, a
// character cut short by a wrong byte or by the end). `at` < text.size().
std::size_t Utf8CharacterBytes(std::string_view text, std::size_t at);

// True when `rest` is the well-formed start of a character that the end of
// the text cuts short (a file cut in its last character).
bool IsCutUtf8Character(std::string_view rest);

// Index of the first byte that breaks UTF-8, or bytes.size().
std::size_t FirstInvalidUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace core
