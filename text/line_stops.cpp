/*
 * Finds where a line stops, sixteen bytes a step with SSE2 and by table otherwise, beside plain
 * bytewise scans that give the same stops.
 */
#include "text/line_stops.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace txt2 {

std::size_t find_line_stop_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
  while (from < end && !is_line_stop(bytes[from])) ++from;
  return from;
}

LineScan scan_line_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                            std::size_t room, const LineMarks& marks) {
  std::size_t stop = find_line_stop_bytewise(bytes, from, end);
  // Compares distances, as from + room could wrap for a huge room. With from 10, room 4 and the
  // stop at 20, marks count only at 10 to 13.
  std::size_t limit = stop - from > room ? from + room : stop;
  std::size_t mark = from + marks.first_mark(bytes + from, limit - from);
  return {stop, mark < limit ? mark : stop};
}

#if defined(__SSE2__)
// Sixteen bytes at a time (every x86-64 has SSE2).
static_assert((0x0A | 0x10) == 0x1A);

std::size_t find_line_stop(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
  for (std::size_t at = from; at < end; at += 16) {
    const __m128i v = load_word(bytes + at);
    if (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(line_stops_in(v))); mask != 0) {
      std::size_t stop = at + static_cast<std::size_t>(std::countr_zero(mask));
      // The lowest bit is the earliest byte, but the last word may reach past `end`: with end 5, a
      // hit at 9 gives 5.
      return stop < end ? stop : end;
    }
  }
  return end;
}

#else
std::size_t find_line_stop(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
  while (from < end && !kStopTable.stops[bytes[from]]) ++from;
  return from;
}

#endif

}  // namespace txt2
