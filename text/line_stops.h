// Finding where a line stops (the bytes CR, LF and 0x1A) and, in the same
// pass, whether it holds a byte that a target's rule looks for.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace txt2 {

// Where a scan stopped: `stop` is the first of bytes[from..end) that is CR,
// LF or 0x1A, or `end`; `mark` the first mark before it, or `stop`.
struct LineScan {
  std::size_t stop;
  std::size_t mark;
};

// The bytes a target's warning rule looks for. A line that holds none of
// the marks, whose first byte after any blanks is none of `first` and whose
// last byte is none of `last`, is one the rule passes without looking.
struct LineMarks {
  static constexpr std::uint8_t kMark = 1, kFirst = 2, kLast = 4;
  // What each byte is: kMark, kFirst, kLast, one bit each.
  std::array<std::uint8_t, 256> table = {};
  // The pass that finds the line's end and its first mark: scan_marks with
  // the same marks.
  LineScan (*scan)(const std::uint8_t* bytes, std::size_t from, std::size_t end) = nullptr;

  // Whether the rule must look at text[0..size), a line without its end, of
  // which the scan found a mark or none.
  bool must_look(const std::uint8_t* text, std::size_t size, bool marked) const {
    if (marked) return true;
    if (size == 0) return false;
    if (table[text[size - 1]] & kLast) return true;
    std::size_t i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i < size && (table[text[i]] & kFirst);
  }
};

// The first of bytes[from..end) that is CR, LF or 0x1A, or `end` when none
// is. Reads whole words: up to 31 bytes behind `end` may be loaded (and are
// ignored), so the buffer must reach that far.
std::size_t find_line_stop(const std::uint8_t* bytes, std::size_t from, std::size_t end);

// The same, and the first mark of `marks` before the stop, in one pass.
inline LineScan scan_line(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                          const LineMarks& marks) {
  return marks.scan(bytes, from, end);
}

// Both, one byte at a time: the rules the fast scans keep.
std::size_t find_line_stop_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end);
LineScan scan_line_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                            const LineMarks& marks);

// A mark: one of `Marks`, or with `Controls` a byte 0x00 to 0x1F (the
// tab left out with `TabExempt`).
template <bool Controls, bool TabExempt, std::uint8_t... Marks>
constexpr bool is_mark(std::uint8_t byte) {
  bool control = Controls && byte < 0x20 && !(TabExempt && byte == 0x09);
  return control || ((byte == Marks) || ...);
}

#if defined(__SSE2__)
// The bytes of `v` that stop a line (CR, LF, 0x1A), as all-ones bytes. 0x0A
// and 0x1A differ only in bit 4, so one comparison finds both.
inline __m128i line_stops_in(__m128i v) {
  const __m128i cr = _mm_set1_epi8(0x0D);
  const __m128i bit4 = _mm_set1_epi8(0x10);
  const __m128i lf_or_sub = _mm_set1_epi8(0x1A);
  return _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(_mm_or_si128(v, bit4), lf_or_sub));
}
#endif

// The scan for one set of marks, 16 bytes at a time with SSE2 (a table
// otherwise); reads up to 31 bytes behind `end`, as find_line_stop does.
template <bool Controls, bool TabExempt, std::uint8_t... Marks>
LineScan scan_marks(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
#if defined(__SSE2__)
  for (std::size_t at = from; at < end; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    // CR, and LF or SUB, which differ only in bit 4.
    const __m128i stops = line_stops_in(v);
    __m128i hit = _mm_setzero_si128();
    if constexpr (Controls) {
      // 0x00 to 0x1F, as unsigned bytes.
      hit = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
      if constexpr (TabExempt) hit = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x09)), hit);
    }
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(Marks))))), ...);
    const unsigned stop_bits = static_cast<unsigned>(_mm_movemask_epi8(stops));
    const unsigned mark_bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if ((stop_bits | mark_bits) == 0) continue;
    // Bits past `end` (on the last word) are bytes that are not the text's.
    const std::size_t stop_at =
        stop_bits != 0 ? at + static_cast<std::size_t>(std::countr_zero(stop_bits)) : SIZE_MAX;
    const std::size_t mark_at =
        mark_bits != 0 ? at + static_cast<std::size_t>(std::countr_zero(mark_bits)) : SIZE_MAX;
    if (mark_at < stop_at && mark_at < end) {
      return {
          stop_bits != 0 ? (stop_at < end ? stop_at : end) : find_line_stop(bytes, at + 16, end),
          mark_at};
    }
    if (stop_at < end) return {stop_at, stop_at};
    break;
  }
  return {end, end};
#else
  struct Table {
    std::uint8_t kind[256] = {};  // 1: a stop, 2: a mark
    constexpr Table() {
      for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        kind[b] = byte == 0x0D || byte == 0x0A || byte == 0x1A
                      ? 1
                      : (is_mark<Controls, TabExempt, Marks...>(byte) ? 2 : 0);
      }
    }
  };
  static constexpr Table table;
  std::size_t at = from;
  while (at < end && table.kind[bytes[at]] == 0) ++at;
  if (at == end || table.kind[bytes[at]] == 1) return {at, at};
  return {find_line_stop(bytes, at, end), at};
#endif
}

// The marks of a target's rule: `Marks` anywhere (and control bytes), the
// bytes of `first` as the first byte after blanks, of `last` as the last.
template <bool Controls, bool TabExempt, std::uint8_t... Marks>
constexpr LineMarks line_marks(std::initializer_list<std::uint8_t> first = {},
                               std::initializer_list<std::uint8_t> last = {}) {
  LineMarks marks;
  for (int b = 0; b < 256; ++b) {
    if (is_mark<Controls, TabExempt, Marks...>(static_cast<std::uint8_t>(b))) {
      marks.table[b] |= LineMarks::kMark;
    }
  }
  for (std::uint8_t b : first) marks.table[b] |= LineMarks::kFirst;
  for (std::uint8_t b : last) marks.table[b] |= LineMarks::kLast;
  marks.scan = &scan_marks<Controls, TabExempt, Marks...>;
  return marks;
}

}  // namespace txt2
