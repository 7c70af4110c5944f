#include "text/text_decoder.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
