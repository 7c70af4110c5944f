/*
 * Classifies a first byte by length and allowed second byte, then decodes by checking each later
 * byte and shifting in its six bits.
 */
#include "strings/utf8.h"

namespace txt2 {
namespace {

// A character's length by its first byte, and the range of its second byte,
// which rules out overlong forms, surrogates and values past U+10FFFF.
struct Lead {
  std::uint8_t length;
  std::uint8_t second_low;
  std::uint8_t second_high;
};

constexpr Lead lead_of(std::uint8_t byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  // E0 80 to E0 9F would encode values below 0x800, which fit in two bytes.
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::size_t utf8_length(std::uint8_t lead) {
  return lead_of(lead).length;
}

Utf8Decoded decode_utf8(const std::uint8_t* in, std::size_t size, char32_t& code_point,
                        std::size_t& length) {
  Lead lead = lead_of(in[0]);
  if (lead.length == 0) return Utf8Decoded::kInvalid;
  // The mask drops the length bits: C5 & 1F is 5, and BC then gives 5 << 6 | 3C = 0x17C.
  code_point = lead.length == 1 ? in[0] : in[0] & (0xFF >> (lead.length + 1));
  for (std::size_t i = 1; i < lead.length; ++i) {
    // Tested before in[i] is read, but after the earlier bytes are checked: E0 alone is cut off,
    // E0 9F is invalid.
    if (i == size) return Utf8Decoded::kCutOff;
    std::uint8_t low = i == 1 ? lead.second_low : 0x80;
    std::uint8_t high = i == 1 ? lead.second_high : 0xBF;
    if (in[i] < low || in[i] > high) return Utf8Decoded::kInvalid;
    code_point = code_point << 6 | (in[i] & 0x3F);
  }
  length = lead.length;
  return Utf8Decoded::kCharacter;
}

}  // namespace txt2
