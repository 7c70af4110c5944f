// A text read as UTF-8 and handed on in a code page, block by block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "text/blocks.h"
#include "text/code_page.h"

namespace txt2 {

// The room a block of converted bytes takes before the block's own: the
// file is read there, kDecodeGap bytes on, and converted in place to the
// block's start. A character's form is never longer than its UTF-8, so the
// bytes written stay this far behind those still to be read, farther than
// the 128 bytes a conversion's word stores reach ahead. A multiple of 64, so
// that the reads land on whole cache lines.
constexpr std::size_t kDecodeGap = 256;
// The bytes of the start of a character that a read cut off, held for the
// next one: at most three, of a character of four.
constexpr std::size_t kMaxPending = 3;

// The file's bytes that the last read left to the next: the start of a
// character cut off, or the first bytes of the text while they could still
// be a byte order mark.
struct TextDecoder {
  const CodePage* page = nullptr;
  std::uint8_t pending[kMaxPending] = {};
  std::size_t pending_size = 0;
  bool raw_ended = false;      // the file gave no more bytes
  bool at_text_start = true;   // a byte order mark here is dropped
  bool invalid = false;        // the bytes behind the last block are not UTF-8
  std::uint64_t replaced = 0;  // characters written as '?', over the whole run
  // The bytes read from the file so far.
  std::uint64_t read_bytes = 0;
  // Whether the file is a regular one, asked at its first read: its line
  // ends are counted only when bytes that are not UTF-8 need their line,
  // by reading it again up to them; another file's are counted block by
  // block as they are handed on.
  bool kind_known = false;
  bool regular = false;
  // The line ends (CR LF, CR, LF) before the next byte to be handed on, or
  // before the bytes that are not UTF-8 once they have been met, and
  // whether the last byte counted was a CR: the line of bytes that are not
  // UTF-8 is the one after them. False when the file could not be read
  // again to count them.
  std::uint64_t line_ends = 0;
  bool after_cr = false;
  bool line_known = true;
};

// The line, counted from 1, of the next byte to be handed on.
inline std::uint64_t current_line(const TextDecoder& decoder) {
  return decoder.line_ends + 1;
}

// Starts again at the first byte of a newly opened file; the count stays.
void restart(TextDecoder& decoder);

// Fills block[0..got) with converted bytes, at most `size` + kMaxPending,
// reading the file one call of `size` bytes at a time into the room behind
// the block: `block` must have room for kDecodeGap + `size` + kMaxPending
// bytes. `got` is 0 only when no byte is left. Bytes that are not UTF-8
// give 13, after the bytes before them have been handed on.
[[nodiscard]] ErrorNumber fetch_decoded(TextDecoder& decoder, FileSystem& files, Handle handle,
                                        std::uint8_t* block, std::size_t size, std::size_t& got);

}  // namespace txt2
