// Text in UTF-8 turned into the bytes of a single-byte DOS code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/dos_code_pages.h"

namespace txt2 {

// The way back from characters to the bytes of one code page.
struct CodePage {
  unsigned number = 0;
  // The characters of bytes 0x80 to 0xFF, in ascending order, each with its
  // byte; the first `count` entries are used. Characters below U+0080 are
  // their own bytes.
  struct Entry {
    char32_t code_point;
    std::uint8_t byte;
  };
  std::array<Entry, 128> high = {};
  std::size_t count = 0;
  // The single byte written for each character of two UTF-8 bytes (U+0080
  // to U+07FF): its own byte or a stand-in of one byte; 0 for the others,
  // which take the way through `high`. Found by the two bytes as one
  // little-endian word, less 0x8000 (pair_index): the second byte, 0x80 to
  // 0xBF, high, and the first, 0xC0 to 0xDF, low.
  std::array<std::uint8_t, 0x4000> two_byte = {};
  // The forms of the punctuation from U+2000 to U+207F (quotes, dashes, the
  // ellipsis), the characters of three UTF-8 bytes that texts hold most:
  // up to three bytes each, `size` 0 for a character with neither a byte
  // of its own nor a stand-in.
  struct Form {
    std::uint8_t bytes[3];
    std::uint8_t size;
  };
  static constexpr char32_t kPunctuationStart = 0x2000;
  std::array<Form, 0x80> punctuation = {};
};

// Where the character of the UTF-8 bytes `first` (0xC0 to 0xDF) and
// `second` (0x80 to 0xBF) stands in CodePage::two_byte.
constexpr std::size_t pair_index(std::uint8_t first, std::uint8_t second) {
  return (std::size_t{second} << 8 | first) - 0x8000;
}

// Builds the way back from a code page's table.
void make_code_page(const DosCodePageTable& table, CodePage& page);

// What one call of convert_utf8 did.
struct Utf8Conversion {
  std::size_t consumed = 0;  // bytes of the input used
  std::size_t produced = 0;  // bytes written to the output
  std::size_t replaced = 0;  // characters without a form, written as '?'
  bool invalid = false;      // the input goes on with bytes that are not UTF-8
};

// Converts the UTF-8 bytes in[0..size) into out[0..room): a character the
// code page has becomes its byte, another its ASCII stand-in (quotes, dashes,
// "..."), and one without either '?'. Stops when the input is used up, at a
// character whose form does not fit in the room left, or before bytes that
// are not UTF-8 (overlong forms, surrogates and values past U+10FFFF
// included). A sequence cut off by the end of the input is left unconsumed
// for the next call, unless `input_ends`: then it is not UTF-8.
Utf8Conversion convert_utf8(const CodePage& page, const std::uint8_t* in, std::size_t size,
                            bool input_ends, std::uint8_t* out, std::size_t room);

}  // namespace txt2
