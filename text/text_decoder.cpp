#include "text/text_decoder.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace txt2 {
namespace {

constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// The length of a byte order mark at bytes[0..size): 3 when they begin
// with one, 0 when they cannot, SIZE_MAX while they could still be the
// start of one and more bytes may come.
std::size_t byte_order_mark(const std::uint8_t* bytes, std::size_t size, bool ended) {
  std::size_t n = std::min(size, sizeof kByteOrderMark);
  if (!std::equal(bytes, bytes + n, kByteOrderMark)) return 0;
  if (n == sizeof kByteOrderMark) return n;
  return ended ? 0 : SIZE_MAX;
}

// Counts the line ends of bytes[0..size) into the decoder's count. A CR LF
// is one line end: its LF counts only without the CR before it. With SSE2
// 16 bytes at a time (each a byte of a counter per place, summed before
// one could pass 255), so that the count costs little beside the
// conversion itself.
void count_line_ends(TextDecoder& d, const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t ends = bytes[0] == 0x0D || (bytes[0] == 0x0A && !d.after_cr);
  std::size_t i = 1;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(0x0D);
  const __m128i lf = _mm_set1_epi8(0x0A);
  while (size - i >= 16) {
    __m128i counts = _mm_setzero_si128();
    for (int round = 0; round < 255 && size - i >= 16; ++round, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i - 1));
      const __m128i end =
          _mm_or_si128(_mm_cmpeq_epi8(v, cr),
                       _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf)));
      counts = _mm_sub_epi8(counts, end);  // each place counts its ends
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    ends += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
            static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < size; ++i) {
    ends += bytes[i] == 0x0D || (bytes[i] == 0x0A && bytes[i - 1] != 0x0D);
  }
  d.after_cr = bytes[size - 1] == 0x0D;
  d.line_ends += ends;
}

// The line ends of the file before its byte `offset`, counted by reading it
// again into block[0..size).
void count_line_ends_again(TextDecoder& d, FileSystem& files, Handle handle, std::uint8_t* block,
                           std::size_t size, std::uint64_t offset) {
  d.line_ends = 0;
  d.after_cr = false;
  for (std::uint64_t at = 0; at < offset;) {
    std::size_t got = 0;
    const std::size_t ask = offset - at < size ? static_cast<std::size_t>(offset - at) : size;
    if (files.read_at(handle, at, block, ask, got) != kOk || got == 0) {
      d.line_known = false;
      return;
    }
    count_line_ends(d, block, got);
    at += got;
  }
}

}  // namespace

void restart(TextDecoder& decoder) {
  decoder.pending_size = 0;
  decoder.read_bytes = 0;
  decoder.kind_known = false;
  decoder.line_known = true;
  decoder.raw_ended = false;
  decoder.at_text_start = true;
  decoder.invalid = false;
  decoder.line_ends = 0;
  decoder.after_cr = false;
}

ErrorNumber fetch_decoded(TextDecoder& d, FileSystem& files, Handle handle, std::uint8_t* block,
                          std::size_t size, std::size_t& got) {
  got = 0;
  if (!d.kind_known) {
    d.regular = files.is_regular_file(handle);
    d.kind_known = true;
  }
  for (;;) {
    if (d.invalid) {
      // The line of the bytes that are not UTF-8, for the error's cause;
      // the block is free, its bytes all taken.
      if (d.regular) count_line_ends_again(d, files, handle, block, size, d.read_bytes);
      d.regular = false;  // counted once
      return kInvalidData;
    }
    // The bytes held go right before the read's place, which the read
    // then continues.
    std::uint8_t* const held = block + kDecodeGap - d.pending_size;
    std::copy(d.pending, d.pending + d.pending_size, held);
    std::size_t read = 0;
    if (!d.raw_ended) {
      if (ErrorNumber e = files.read(handle, block + kDecodeGap, size, read); e != kOk) return e;
      d.raw_ended = read == 0;
    }
    // Where the bytes held lie in the file.
    const std::uint64_t held_at = d.read_bytes - d.pending_size;
    d.read_bytes += read;
    const std::uint8_t* from = held;
    std::size_t count = d.pending_size + read;
    d.pending_size = 0;
    if (d.at_text_start) {
      const std::size_t mark = byte_order_mark(from, count, d.raw_ended);
      if (mark == SIZE_MAX) {
        // Too few bytes to tell: held for the next read.
        std::copy(from, from + count, d.pending);
        d.pending_size = count;
        continue;
      }
      from += mark;
      count -= mark;
      d.at_text_start = false;
    }
    Utf8Conversion c = convert_utf8(*d.page, from, count, d.raw_ended, block, size + kMaxPending);
    d.replaced += c.replaced;
    if (c.invalid) {
      // From here on `read_bytes` is where the bytes that are not UTF-8 begin.
      d.invalid = true;
      d.read_bytes = held_at + static_cast<std::uint64_t>(from - held) + c.consumed;
    } else {
      // The start of a character cut off by the read's end.
      d.pending_size = count - c.consumed;
      std::copy(from + c.consumed, from + count, d.pending);
    }
    if (c.produced > 0) {
      if (!d.regular) count_line_ends(d, block, c.produced);
      got = c.produced;
      return kOk;
    }
    if (!d.invalid && d.raw_ended) return kOk;
  }
}

}  // namespace txt2
