// The UTF-8 rules, for every part that reads UTF-8: the shape of a
// character's bytes, and its value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace txt2 {

// How many bytes a character has whose first byte is `lead`: 1 for ASCII,
// 2 to 4 for a lead byte (0xC2 to 0xF4), 0 for a byte that begins no
// character (a continuation byte, 0xC0, 0xC1, 0xF5 to 0xFF).
std::size_t utf8_length(std::uint8_t lead);

// Whether `byte` is one of the bytes after the first (0x80 to 0xBF).
constexpr bool is_utf8_continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

enum class Utf8Decoded : std::uint8_t {
  kCharacter,  // a whole character
  kCutOff,     // the bytes begin a character that the bytes after them may complete
  kInvalid,    // the bytes begin no character
};

// The character at in[0..size), size > 0: its value and its length. Beyond
// the shape, the value must be one that UTF-8 allows: overlong forms, the
// surrogates U+D800 to U+DFFF and values past U+10FFFF are invalid, and so
// is a sequence that stops before its length, unless it stops at `size`
// (then it is cut off).
Utf8Decoded decode_utf8(const std::uint8_t* in, std::size_t size, char32_t& code_point,
                        std::size_t& length);

}  // namespace txt2
