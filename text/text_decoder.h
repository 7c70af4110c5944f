// A text read as UTF-8 and handed on in a code page, block by block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/blocks.h"
#include "platform/files.h"
#include "text/code_page.h"

namespace txt2 {

// The file is read in calls of at most this many bytes.
constexpr std::size_t kDecoderReadSize = kLargeBlockSize;

// The file's bytes not yet converted: at most one read's worth and the start
// of a character cut off before it.
struct TextDecoder {
  const CodePage* page = nullptr;
  std::uint8_t raw[kDecoderReadSize + 3];  // only the bytes start..end are read
  std::size_t start = 0;
  std::size_t end = 0;
  bool raw_ended = false;      // the file gave no more bytes
  bool at_text_start = true;   // a byte order mark here is dropped
  std::uint64_t replaced = 0;  // characters written as '?', over the whole run
  // The line ends (CR LF, CR, LF) handed on since the text's start, and
  // whether the last byte handed on was a CR: the line of bytes that are
  // not UTF-8 is the one after them.
  std::uint64_t line_ends = 0;
  bool after_cr = false;
};

// The line, counted from 1, of the next byte to be handed on.
inline std::uint64_t current_line(const TextDecoder& decoder) {
  return decoder.line_ends + 1;
}

// Starts again at the first byte of a newly opened file; the count stays.
void restart(TextDecoder& decoder);

// Fills `block` with up to `size` (at least 3) converted bytes, reading the
// file one call of `size` bytes (at most kDecoderReadSize) at a time when
// the bytes held are used up.
// `got` is 0 only when no byte is left. Bytes that are not UTF-8 give 13,
// after the bytes before them have been handed on.
[[nodiscard]] ErrorNumber fetch_decoded(TextDecoder& decoder, FileSystem& files, Handle handle,
                                        std::uint8_t* block, std::size_t size, std::size_t& got);

}  // namespace txt2
