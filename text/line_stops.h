// Copying a line's text out of a block while finding where it stops (the
// bytes CR, LF and 0x1A) and, in the same pass, the first byte a target's
// rule looks for: the one scan over each byte of a text.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace txt2 {

// Where a scan stopped: `stop` is the first of bytes[from..end) that is CR,
// LF or 0x1A, or `end`; `mark` the first mark before it (and before the
// copy's limit), or `stop`.
struct LineScan {
  std::size_t stop;
  std::size_t mark;
};

// A copy stores whole 16-byte words: the room it copies to must reach this
// many bytes past its limit (what it stores there is junk).
constexpr std::size_t kCopySlack = 16;

// The bytes a target's rule looks for. A line that holds none of the marks,
// whose first byte after any blanks is none of `first` and whose last byte
// is none of `last`, is one the rule passes without looking.
struct LineMarks {
  static constexpr std::uint8_t kMark = 1, kFirst = 2, kLast = 4, kBlank = 8;
  // What each byte is: kMark, kFirst, kLast, one bit each; kBlank for the
  // blank and the tab where `first` names any byte.
  std::array<std::uint8_t, 256> table = {};
  // The pass that copies a line and finds its end and its first mark:
  // copy_marked with the same marks.
  LineScan (*copy)(const std::uint8_t* bytes, std::size_t from, std::size_t end, std::uint8_t* out,
                   std::size_t room) = nullptr;
  // The same pass over a line that starts deep enough in its block
  // (copy_marked_deep): its stop and mark counted from its first byte.
  LineScan (*copy_deep)(const std::uint8_t* text, const std::uint8_t* end, std::uint8_t* out,
                        std::size_t room) = nullptr;

  // Whether any byte is a first or a last byte the rule looks at.
  constexpr bool has_edges() const {
    for (std::uint8_t kind : table) {
      if (kind & (kFirst | kLast)) return true;
    }
    return false;
  }
  // Whether the line text[0..size), size > 0, may have edges the rule looks
  // at: a last byte it looks at, or a first one it looks at or a blank
  // (edges_looked_at tells). Two bytes tested, for the many lines whose
  // edges are plain.
  bool edges_may_be_looked_at(const std::uint8_t* text, std::size_t size) const {
    return (table[text[0]] & (kFirst | kBlank)) != 0 || (table[text[size - 1]] & kLast) != 0;
  }

  // Whether a line text[0..size) that holds no mark has a first byte after
  // blanks or a last byte that the rule looks at: the two bytes a rule may
  // ask about besides the marks.
  bool edges_looked_at(const std::uint8_t* text, std::size_t size) const {
    if (size == 0) return false;
    if ((table[text[size - 1]] & kLast) || (table[text[0]] & kFirst)) return true;
    if (text[0] != ' ' && text[0] != '\t') return false;
    std::size_t i = 1;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i < size && (table[text[i]] & kFirst);
  }
  // The first mark of text[0..size), or `size`, one byte at a time: what the
  // copy finds, for a text already in hand.
  std::size_t first_mark(const std::uint8_t* text, std::size_t size) const {
    std::size_t i = 0;
    while (i < size && !(table[text[i]] & kMark)) ++i;
    return i;
  }
};

constexpr bool is_line_stop(std::uint8_t byte) {
  return byte == 0x0D || byte == 0x0A || byte == 0x1A;
}

// The first of bytes[from..end) that is CR, LF or 0x1A, or `end` when none
// is. Reads whole words: up to 31 bytes behind `end` may be loaded (and are
// ignored), so the buffer must reach that far.
std::size_t find_line_stop(const std::uint8_t* bytes, std::size_t from, std::size_t end);

// Both scans one byte at a time, without copying: the rules the fast ones
// keep. The mark is looked for before the stop and before from + room.
std::size_t find_line_stop_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end);
LineScan scan_line_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                            std::size_t room, const LineMarks& marks);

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

inline __m128i load_word(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
inline void store_word(std::uint8_t* at, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}
#else
// Which bytes stop a line, and which are marks, for processors without the
// vector unit.
struct StopTable {
  bool stops[256] = {};
  constexpr StopTable() {
    for (int b = 0; b < 256; ++b) stops[b] = is_line_stop(static_cast<std::uint8_t>(b));
  }
};
inline constexpr StopTable kStopTable;
#endif

// Copies bytes[at..) to out[at - from..) up to the first stop, at most up
// to `limit`, and gives the stop, looked for on past the limit up to `end`;
// bytes[from..at) are copied already and hold no stop.
inline std::size_t copy_to_stop_from(const std::uint8_t* bytes, std::size_t from, std::size_t at,
                                     std::size_t end, std::uint8_t* out, std::size_t limit) {
#if defined(__SSE2__)
  for (; at < limit; at += 16) {
    const __m128i v = load_word(bytes + at);
    store_word(out + (at - from), v);
    if (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(line_stops_in(v))); bits != 0) {
      const std::size_t stop = at + static_cast<std::size_t>(std::countr_zero(bits));
      return stop < end ? stop : end;
    }
  }
#else
  for (; at < limit && !kStopTable.stops[bytes[at]]; ++at) out[at - from] = bytes[at];
  if (at < limit) return at;
#endif
  return find_line_stop(bytes, at, end);
}

// Copies the text of bytes[from..end) up to its first stop, at most `room`
// bytes, to `out` (kCopySlack behind them may be overwritten), and gives the
// stop, which may lie past the bytes copied. Reads as find_line_stop does.
inline std::size_t copy_to_stop(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                                std::uint8_t* out, std::size_t room) {
  const std::size_t limit = end - from > room ? from + room : end;
  return copy_to_stop_from(bytes, from, from, end, out, limit);
}

// How many bytes from a line's first one the deep copies below load at
// most: the room (at least 1) in whole words. They test no end of the block
// before these: text[0..deep_copy_reach(room)) must lie below `end`.
constexpr std::size_t deep_copy_reach(std::size_t room) {
  return (room + 15) / 16 * 16;
}

// copy_to_stop over text[0..end), a line's bytes from its first one on, for
// a line that starts deep enough in its block (deep_copy_reach): gives the
// stop counted from the line's first byte.
[[gnu::always_inline]] inline std::size_t copy_to_stop_deep(const std::uint8_t* text,
                                                            const std::uint8_t* end,
                                                            std::uint8_t* out, std::size_t room) {
  const auto rest = static_cast<std::size_t>(end - text);
#if defined(__SSE2__)
  std::size_t at = 0;
  do {
    const __m128i v = load_word(text + at);
    store_word(out + at, v);
    if (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(line_stops_in(v))); bits != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(bits));
    }
    at += 16;
  } while (at < room);
  return find_line_stop(text, at, rest);
#else
  return copy_to_stop(text, 0, rest, out, room);
#endif
}

// What each byte is to copy_marked: a stop, a mark or neither.
template <bool Controls, bool TabExempt, std::uint8_t... Marks>
struct MarkKinds {
  static constexpr std::uint8_t kStop = 1, kMarked = 2;
  std::uint8_t kind[256] = {};
  constexpr MarkKinds() {
    for (int b = 0; b < 256; ++b) {
      auto byte = static_cast<std::uint8_t>(b);
      kind[b] =
          is_line_stop(byte) ? kStop : (is_mark<Controls, TabExempt, Marks...>(byte) ? kMarked : 0);
    }
  }
};

// A byte common in text (blanks, letters, digits, the usual punctuation,
// every byte past ASCII): no test of marks that takes in more bytes than
// the marks it looks for takes in one of these.
constexpr bool is_common_byte(std::uint8_t byte) {
  return byte == ' ' || byte == ',' || byte == '.' || byte == '-' || (byte >= '0' && byte <= '9') ||
         ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') || byte >= 0x80;
}

#if defined(__SSE2__)
// The bytes of `v` that may be one of `Marks`, as all-ones bytes. Marks
// that differ only in some of at most three bits, where the other bytes
// those bits take in are rare in text, take one comparison: (v | bits) ==
// (a | bits). The bytes taken in besides the marks are told apart by the
// caller's table.
template <std::uint8_t... Marks>
inline __m128i marks_in(__m128i v) {
  struct Tests {
    std::uint8_t bits[sizeof...(Marks) + 1] = {};
    std::uint8_t value[sizeof...(Marks) + 1] = {};
    std::size_t count = 0;
    static constexpr bool takes_in_rare(std::uint8_t a, std::uint8_t bits) {
      if (std::popcount(static_cast<unsigned>(bits)) > 3) return false;
      for (unsigned sub = 0; sub < 256; ++sub) {
        if ((sub & ~static_cast<unsigned>(bits)) == 0 &&
            is_common_byte(static_cast<std::uint8_t>((a & ~bits) | sub))) {
          return false;
        }
      }
      return true;
    }
    constexpr Tests() {
      const std::uint8_t marks[] = {Marks..., 0};
      bool taken[sizeof...(Marks) + 1] = {};
      for (std::size_t i = 0; i < sizeof...(Marks); ++i) {
        if (taken[i]) continue;
        // Each later mark that the test takes in with a bit or two more.
        for (std::size_t j = i + 1; j < sizeof...(Marks); ++j) {
          const auto more = static_cast<std::uint8_t>(bits[count] | (marks[i] ^ marks[j]));
          if (!taken[j] && takes_in_rare(marks[i], more)) {
            taken[j] = true;
            bits[count] = more;
          }
        }
        value[count] = static_cast<std::uint8_t>(marks[i] | bits[count]);
        ++count;
      }
    }
  };
  static constexpr Tests kTests;
  __m128i hit = _mm_setzero_si128();
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((hit = _mm_or_si128(
          hit, _mm_cmpeq_epi8(kTests.bits[K] != 0 ? _mm_or_si128(v, _mm_set1_epi8(static_cast<char>(
                                                                        kTests.bits[K])))
                                                  : v,
                              _mm_set1_epi8(static_cast<char>(kTests.value[K]))))),
     ...);
  }
  (std::make_index_sequence<kTests.count>{});
  return hit;
}
#endif

#if defined(__SSE2__)
// Every byte of `v` that may be of interest to copy_marked, one bit each:
// the control bytes (among them the stops, and the tab) or the stops, and
// the marks. A word of none, most of a text, is passed with one test; in the
// others each such byte is told apart by the table.
template <bool Controls, std::uint8_t... Marks>
inline unsigned marked_bits(__m128i v) {
  const __m128i hit =
      Controls ? _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v) : line_stops_in(v);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hit, marks_in<Marks...>(v))));
}
#endif

// The rest of copy_marked's pass from the word at `at` on, whose bits of
// interest are `bits` (the words before it, already copied, hold no stop,
// and their first mark is `mark`, SIZE_MAX for none). `out` stands for
// bytes[from], `limit` is from + room or `end`.
template <bool Controls, bool TabExempt, std::uint8_t... Marks>
[[gnu::always_inline]] inline LineScan copy_marked_on(const std::uint8_t* bytes, std::size_t from,
                                                      std::size_t at, unsigned bits,
                                                      std::size_t mark, std::size_t end,
                                                      std::uint8_t* out, std::size_t limit) {
  static constexpr MarkKinds<Controls, TabExempt, Marks...> kKinds;
#if defined(__SSE2__)
  while (true) {
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t p = at + static_cast<unsigned>(std::countr_zero(bits));
      if (p >= end) break;  // bytes behind the block
      const std::uint8_t kind = kKinds.kind[bytes[p]];
      if (kind == kKinds.kStop) return {p, mark < p ? mark : p};
      if (kind == kKinds.kMarked && mark == SIZE_MAX && p < limit) mark = p;
    }
    at += 16;
    if (at >= limit) break;
    const __m128i v = load_word(bytes + at);
    store_word(out + (at - from), v);
    bits = marked_bits<Controls, Marks...>(v);
  }
#else
  static_cast<void>(bits);
  for (; at < limit; ++at) {
    const std::uint8_t kind = kKinds.kind[bytes[at]];
    if (kind == kKinds.kStop) return {at, mark < at ? mark : at};
    if (kind == kKinds.kMarked && mark == SIZE_MAX) mark = at;
    out[at - from] = bytes[at];
  }
#endif
  // Copied up to the limit: the stop lies past it, or is the end.
  const std::size_t stop = find_line_stop(bytes, at, end);
  return {stop, mark < stop ? mark : stop};
}

// Copies the text of bytes[from..end) up to its first stop, at most `room`
// bytes, to `out`, as copy_to_stop does, and finds in the same pass the
// first mark among the bytes copied: 16 bytes at a time with SSE2 (a table
// otherwise). `mark` is the first mark before the stop and before from +
// room, or `stop`.
template <bool Controls, bool TabExempt, std::uint8_t... Marks>
[[gnu::always_inline]] inline LineScan copy_marked(const std::uint8_t* bytes, std::size_t from,
                                                   std::size_t end, std::uint8_t* out,
                                                   std::size_t room) {
  const std::size_t limit = end - from > room ? from + room : end;
  if (from >= limit) {
    const std::size_t stop = find_line_stop(bytes, from, end);
    return {stop, stop};
  }
  unsigned bits = 0;
#if defined(__SSE2__)
  const __m128i head = load_word(bytes + from);
  store_word(out, head);
  bits = marked_bits<Controls, Marks...>(head);
#endif
  return copy_marked_on<Controls, TabExempt, Marks...>(bytes, from, from, bits, SIZE_MAX, end, out,
                                                       limit);
}

// The part of copy_marked_deep that few lines take: one holding a mark, or
// a byte the words' test takes in besides the stops, or longer than the
// copy's room. Resumes at the word at `at`, whose bits are `bits`; with no
// bits, the words before `at` are copied up to the room.
template <bool Controls, bool TabExempt, std::uint8_t... Marks>
[[gnu::noinline]] LineScan copy_marked_deep_on(const std::uint8_t* text, std::size_t at,
                                               unsigned bits, const std::uint8_t* end,
                                               std::uint8_t* out, std::size_t room) {
  const auto rest = static_cast<std::size_t>(end - text);
  // The pass goes on to the next word: with no bits, the one at `at`.
  if (bits == 0) at -= 16;
  return copy_marked_on<Controls, TabExempt, Marks...>(text, 0, at, bits, SIZE_MAX, rest, out,
                                                       rest > room ? room : rest);
}

// copy_marked over text[0..end), a line's bytes from its first one on, for
// a line that starts deep enough in its block (deep_copy_reach): its words
// are loaded and tested with no test of the block's end, and a line that
// ends within its room with no byte of interest before its stop, most
// lines, ends with the first word that holds one. Gives the stop and the
// first mark counted from the line's first byte. The other lines go on out
// of line.
template <bool Controls, bool TabExempt, std::uint8_t... Marks>
[[gnu::always_inline]] inline LineScan copy_marked_deep(const std::uint8_t* text,
                                                        const std::uint8_t* end, std::uint8_t* out,
                                                        std::size_t room) {
#if defined(__SSE2__)
  static constexpr MarkKinds<Controls, TabExempt, Marks...> kKinds;
  std::size_t at = 0;
  unsigned bits = 0;
  do {
    const __m128i v = load_word(text + at);
    store_word(out + at, v);
    bits = marked_bits<Controls, Marks...>(v);
    if (bits != 0) {
      const std::size_t p = at + static_cast<unsigned>(std::countr_zero(bits));
      if (p < room && kKinds.kind[text[p]] == kKinds.kStop) return {p, p};
      break;
    }
    at += 16;
  } while (at < room);
  return copy_marked_deep_on<Controls, TabExempt, Marks...>(text, at, bits, end, out, room);
#else
  return copy_marked<Controls, TabExempt, Marks...>(text, 0, static_cast<std::size_t>(end - text),
                                                    out, room);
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
  if (first.size() > 0) {
    marks.table[' '] |= LineMarks::kBlank;
    marks.table['\t'] |= LineMarks::kBlank;
  }
  marks.copy = &copy_marked<Controls, TabExempt, Marks...>;
  marks.copy_deep = &copy_marked_deep<Controls, TabExempt, Marks...>;
  return marks;
}

}  // namespace txt2
