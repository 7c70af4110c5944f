/*
 * Checks the UTF-8 rules in three steps: the length for every possible first byte, the decoded
 * result on both sides of each limit, and that decoding stops after one character. The tables hold
 * raw bytes, so that malformed sequences can be written as easily as good ones.
 */
#include "strings/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace txt2 {
namespace {

// Lets the tests pass literals; the view must not be empty, as decode_utf8 reads the first byte
// unasked.
Utf8Decoded decode(std::string_view bytes, char32_t& code_point, std::size_t& length) {
  return decode_utf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), code_point,
                     length);
}

TEST(Utf8, LengthByTheFirstByte) {
  struct Case {
    unsigned first, last;
    // The rows cover 0x00 to 0xFF without gap or overlap. The one starting at 0x80 is exactly the
    // continuation bytes, which the second check below relies on.
    std::size_t length;
  } cases[] = {{0x00, 0x7F, 1}, {0x80, 0xBF, 0}, {0xC0, 0xC1, 0}, {0xC2, 0xDF, 2},
               {0xE0, 0xEF, 3}, {0xF0, 0xF4, 4}, {0xF5, 0xFF, 0}};
  for (const Case& c : cases) {
    // The counter is wider than a byte: one of eight bits would wrap after 0xFF and never pass
    // c.last.
    for (unsigned byte = c.first; byte <= c.last; ++byte) {
      EXPECT_EQ(utf8_length(static_cast<std::uint8_t>(byte)), c.length) << byte;
      EXPECT_EQ(is_utf8_continuation(static_cast<std::uint8_t>(byte)), c.first == 0x80) << byte;
    }
  }
}

TEST(Utf8, EveryBoundaryOfTheAllowedValues) {
  // Valid rows sit at the edges of each length: DF BF is 0x7FF, the last value of two bytes, and
  // E0 A0 80 is 0x800, the first of three. The invalid rows step just over such an edge, as E0 9F
  // BF does.
  struct Case {
    std::string_view bytes;
    Utf8Decoded decoded;
    char32_t code_point;  // of a character
  } cases[] = {
      {"A", Utf8Decoded::kCharacter, 0x41},
      {"\x7F", Utf8Decoded::kCharacter, 0x7F},
      {"\xC2\x80", Utf8Decoded::kCharacter, 0x80},
      {"\xC5\xBC", Utf8Decoded::kCharacter, 0x17C},  // ż
      {"\xDF\xBF", Utf8Decoded::kCharacter, 0x7FF},
      {"\xE0\xA0\x80", Utf8Decoded::kCharacter, 0x800},
      {"\xED\x9F\xBF", Utf8Decoded::kCharacter, 0xD7FF},
      {"\xEE\x80\x80", Utf8Decoded::kCharacter, 0xE000},
      {"\xEF\xBF\xBF", Utf8Decoded::kCharacter, 0xFFFF},
      {"\xF0\x90\x80\x80", Utf8Decoded::kCharacter, 0x10000},
      {"\xF4\x8F\xBF\xBF", Utf8Decoded::kCharacter, 0x10FFFF},
      // Overlong forms, surrogates, past U+10FFFF, bytes that begin nothing.
      {"\xC0\x80", Utf8Decoded::kInvalid, 0},
      {"\xC1\xBF", Utf8Decoded::kInvalid, 0},
      {"\xE0\x9F\xBF", Utf8Decoded::kInvalid, 0},
      {"\xED\xA0\x80", Utf8Decoded::kInvalid, 0},
      {"\xED\xBF\xBF", Utf8Decoded::kInvalid, 0},
      {"\xF0\x8F\xBF\xBF", Utf8Decoded::kInvalid, 0},
      {"\xF4\x90\x80\x80", Utf8Decoded::kInvalid, 0},
      {"\xF5\x80\x80\x80", Utf8Decoded::kInvalid, 0},
      {"\x80", Utf8Decoded::kInvalid, 0},
      {"\xFF", Utf8Decoded::kInvalid, 0},
      // A sequence broken before its end, in the first or a later byte.
      {"\xC5"
       "A",
       Utf8Decoded::kInvalid, 0},
      {"\xE2\x82"
       "A",
       Utf8Decoded::kInvalid, 0},
      {"\xF0\x9F\x98\xC0", Utf8Decoded::kInvalid, 0},
      // Cut off by the end of the bytes: each proper beginning of a character.
      {"\xC5", Utf8Decoded::kCutOff, 0},
      {"\xE2\x82", Utf8Decoded::kCutOff, 0},
      {"\xF0\x9F\x98", Utf8Decoded::kCutOff, 0},
      {"\xF4\x8F", Utf8Decoded::kCutOff, 0},
      // ... but not a beginning that is wrong already.
      {"\xE0\x9F", Utf8Decoded::kInvalid, 0},
      {"\xF4\x90", Utf8Decoded::kInvalid, 0},
  };
  for (const Case& c : cases) {
    char32_t code_point = 0;
    std::size_t length = 0;
    EXPECT_EQ(decode(c.bytes, code_point, length), c.decoded) << testing::PrintToString(c.bytes);
    // The outputs count only for a whole character: C5 alone is cut off, yet leaves 5 in
    // code_point.
    if (c.decoded == Utf8Decoded::kCharacter) {
      EXPECT_EQ(code_point, c.code_point);
      // Each valid row holds one character, so its length is that of the row.
      EXPECT_EQ(length, c.bytes.size());
    }
  }
}

TEST(Utf8, OnlyTheFirstCharacterIsDecoded) {
  char32_t code_point = 0;
  std::size_t length = 0;
  // Four bytes hold two characters; the length of 2 is where the next one starts.
  EXPECT_EQ(decode("\xC5\xBC\xC3\xB3", code_point, length), Utf8Decoded::kCharacter);
  EXPECT_EQ(code_point, 0x17Cu);
  EXPECT_EQ(length, 2u);
}

}  // namespace
}  // namespace txt2
