#include "text/text_decoder.h"

#include <algorithm>

namespace txt2 {
namespace {

constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Drops a byte order mark at the start of the text. False while the bytes
// held could still be the start of one.
bool settle_text_start(TextDecoder& d) {
  std::size_t held = d.end - d.start;
  std::size_t n = std::min(held, sizeof kByteOrderMark);
  bool prefix = std::equal(d.raw + d.start, d.raw + d.start + n, kByteOrderMark);
  if (prefix && n < sizeof kByteOrderMark && !d.raw_ended) return false;
  if (prefix && n == sizeof kByteOrderMark) d.start += n;
  d.at_text_start = false;
  return true;
}

// Counts the line ends of bytes[0..size) into the decoder's count.
void count_line_ends(TextDecoder& d, const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t ends = 0;
  // A CR LF is one line end: its LF counts only without the CR before it.
  ends += bytes[0] == 0x0D || (bytes[0] == 0x0A && !d.after_cr);
  for (std::size_t i = 1; i < size; ++i) {
    ends += bytes[i] == 0x0D || (bytes[i] == 0x0A && bytes[i - 1] != 0x0D);
  }
  d.after_cr = bytes[size - 1] == 0x0D;
  d.line_ends += ends;
}

}  // namespace

void restart(TextDecoder& decoder) {
  decoder.start = decoder.end = 0;
  decoder.raw_ended = false;
  decoder.at_text_start = true;
  decoder.line_ends = 0;
  decoder.after_cr = false;
}

ErrorNumber fetch_decoded(TextDecoder& d, FileSystem& files, Handle handle, std::uint8_t* block,
                          std::size_t size, std::size_t& got) {
  got = 0;
  for (;;) {
    if (!d.at_text_start || settle_text_start(d)) {
      Utf8Conversion c =
          convert_utf8(*d.page, d.raw + d.start, d.end - d.start, d.raw_ended, block, size);
      d.start += c.consumed;
      d.replaced += c.replaced;
      if (c.produced > 0) {
        count_line_ends(d, block, c.produced);
        got = c.produced;
        return kOk;
      }
      if (c.invalid) return kInvalidData;
      if (d.raw_ended) return kOk;
    }
    // What is held is at most the start of one character: read on.
    std::copy(d.raw + d.start, d.raw + d.end, d.raw);
    d.end -= d.start;
    d.start = 0;
    std::size_t read = 0;
    std::size_t ask = std::min(size, kDecoderReadSize);
    if (ErrorNumber e = files.read(handle, d.raw + d.end, ask, read); e != kOk) return e;
    d.end += read;
    d.raw_ended = read == 0;
  }
}

}  // namespace txt2
