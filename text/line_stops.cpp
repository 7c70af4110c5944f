/*
 * Finds the first byte that stops a line, sixteen bytes at a time with SSE2 and through a table of
 * 256 flags elsewhere. The bytewise searches give the results that the fast ones must match.
 * Nothing is kept between calls.
 */
#include "text/line_stops.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace txt2 {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kSub = 0x1A;

constexpr bool is_stop(std::uint8_t byte) {
  return byte == kCr || byte == kLf || byte == kSub;
}

#if !defined(__SSE2__)
// Which bytes stop a line, for processors without the vector unit.
struct StopTable {
  bool stops[256] = {};
  constexpr StopTable() {
    for (int b = 0; b < 256; ++b) stops[b] = is_stop(static_cast<std::uint8_t>(b));
  }
};
constexpr StopTable kStops;
#endif

}  // namespace

std::size_t find_line_stop_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
  while (from < end && !is_stop(bytes[from])) ++from;
  return from;
}

LineScan scan_line_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                            const LineMarks& marks) {
  std::size_t stop = find_line_stop_bytewise(bytes, from, end);
  // The search for a mark ends at the stop: with '|' as the mark, "a|b" and an LF give stop 3 and
  // mark 1.
  std::size_t mark = from;
  while (mark < stop && !(marks.table[bytes[mark]] & LineMarks::kMark)) ++mark;
  return {stop, mark};
}

#if defined(__SSE2__)
// Sixteen bytes at a time (every x86-64 has SSE2).
static_assert((kLf | 0x10) == kSub);

std::size_t find_line_stop(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
  for (std::size_t at = from; at < end; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    if (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(line_stops_in(v))); mask != 0) {
      // Bit i of the mask is byte at + i, so the lowest set bit is the first stop: for an LF at
      // 18, searched from 0, the second load has bit 2 set, and 16 + 2 is 18.
      std::size_t stop = at + static_cast<std::size_t>(std::countr_zero(mask));
      // The last load may reach past `end`; a stop found there is outside the range and counts as
      // none.
      return stop < end ? stop : end;
    }
  }
  return end;
}

#else
std::size_t find_line_stop(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
  while (from < end && !kStops.stops[bytes[from]]) ++from;
  return from;
}

#endif

}  // namespace txt2
