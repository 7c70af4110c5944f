#include "text/code_page.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "strings/utf8.h"

namespace txt2 {
namespace {

constexpr char32_t kAsciiEnd = 0x80;

// The usual ASCII forms of characters that a code page may lack, in
// ascending order of code point.
struct StandIn {
  char32_t code_point;
  std::string_view form;
};
constexpr StandIn kStandIns[] = {
    {0x00A0, " "},   {0x00AB, "\""}, {0x00AD, "-"},  {0x00BB, "\""}, {0x2010, "-"},  {0x2011, "-"},
    {0x2012, "-"},   {0x2013, "-"},  {0x2014, "-"},  {0x2015, "-"},  {0x2018, "'"},  {0x2019, "'"},
    {0x201A, "'"},   {0x201B, "'"},  {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""},
    {0x2026, "..."}, {0x202F, " "},  {0x2032, "'"},  {0x2033, "\""}, {0x2212, "-"},
};

// The bytes that stand for a character past ASCII: its own byte, its
// stand-in, or empty when it has neither.
std::string_view form_of(const CodePage& page, char32_t code_point, std::uint8_t& byte) {
  const CodePage::Entry* end = page.high.data() + page.count;
  const CodePage::Entry* found =
      std::lower_bound(page.high.data(), end, code_point,
                       [](const CodePage::Entry& e, char32_t c) { return e.code_point < c; });
  if (found != end && found->code_point == code_point) {
    byte = found->byte;
    return {reinterpret_cast<const char*>(&byte), 1};
  }
  const StandIn* stand_in =
      std::lower_bound(std::begin(kStandIns), std::end(kStandIns), code_point,
                       [](const StandIn& s, char32_t c) { return s.code_point < c; });
  if (stand_in != std::end(kStandIns) && stand_in->code_point == code_point) {
    return stand_in->form;
  }
  return {};
}

// The characters of two UTF-8 bytes end here, and where each stands in
// CodePage::two_byte.
constexpr char32_t kTwoByteEnd = 0x800;
std::size_t index_of(char32_t code_point) {
  return pair_index(static_cast<std::uint8_t>(0xC0 | code_point >> 6),
                    static_cast<std::uint8_t>(0x80 | (code_point & 0x3F)));
}

}  // namespace

void make_code_page(const DosCodePageTable& table, CodePage& page) {
  page = CodePage{};
  page.number = table.number;
  for (unsigned byte = kAsciiEnd; byte < 0x100; ++byte) {
    const char32_t c = table.high[byte - kAsciiEnd];
    if (c < kAsciiEnd) continue;  // no character
    page.high[page.count++] = {c, static_cast<std::uint8_t>(byte)};
  }
  CodePage::Entry* end = page.high.data() + page.count;
  // Of two bytes with one character, the lower one stands for it.
  std::sort(page.high.data(), end, [](const CodePage::Entry& a, const CodePage::Entry& b) {
    return a.code_point != b.code_point ? a.code_point < b.code_point : a.byte < b.byte;
  });
  page.count =
      static_cast<std::size_t>(std::unique(page.high.data(), end,
                                           [](const CodePage::Entry& a, const CodePage::Entry& b) {
                                             return a.code_point == b.code_point;
                                           }) -
                               page.high.data());
  // The forms of one byte of the characters of two UTF-8 bytes: a stand-in,
  // unless the page has the character itself.
  for (const StandIn& stand_in : kStandIns) {
    if (stand_in.code_point < kTwoByteEnd && stand_in.form.size() == 1) {
      page.two_byte[index_of(stand_in.code_point)] = static_cast<std::uint8_t>(stand_in.form[0]);
    }
  }
  for (std::size_t i = 0; i < page.count; ++i) {
    if (page.high[i].code_point < kTwoByteEnd) {
      page.two_byte[index_of(page.high[i].code_point)] = page.high[i].byte;
    }
  }
  for (std::size_t i = 0; i < page.punctuation.size(); ++i) {
    std::uint8_t byte = 0;
    const std::string_view form =
        form_of(page, CodePage::kPunctuationStart + static_cast<char32_t>(i), byte);
    CodePage::Form& entry = page.punctuation[i];
    std::copy(form.begin(), form.end(), entry.bytes);
    entry.size = static_cast<std::uint8_t>(form.size());
  }
}

Utf8Conversion convert_utf8(const CodePage& page, const std::uint8_t* in, std::size_t size,
                            bool input_ends, std::uint8_t* out, std::size_t room) {
  Utf8Conversion done;
  const std::uint8_t* at = in;
  const std::uint8_t* const in_end = in + size;
  std::uint8_t* to = out;
  std::uint8_t* const out_end = out + room;
  // A character of two bytes with a form of one, straight from the table:
  // false when `at` holds no such character.
  auto two_byte = [&] {
    if (at[0] < 0xC2 || at[0] > 0xDF || in_end - at < 2 || (at[1] & 0xC0) != 0x80) return false;
    std::uint8_t byte = page.two_byte[pair_index(at[0], at[1])];
    if (byte == 0) return false;
    *to++ = byte;
    at += 2;
    return true;
  };
  while (at < in_end) {
#if defined(__SSE2__)
    // Blocks of 64 and then of 32 bytes: when every byte past ASCII among
    // them belongs to a character of two bytes whose form is one byte, each
    // such character becomes its byte and the bytes behind it move up over
    // its second byte (overlapping stores); anything else leaves the block
    // to the ways below, from its first byte past ASCII, with the
    // characters before it converted. A character whose first byte ends a
    // block is converted with it; its second byte, the next block's first,
    // is then stored over by the character's byte (`carried`). The blocks
    // stay where the text's words are.
    std::uint8_t carried = 0;
    std::uint32_t carry = 0;  // 1 while a byte is carried
    // The form of one byte of the character of two at `p` (0: none), found
    // by its two bytes as one little-endian word (SSE2 is x86's).
    static_assert(std::endian::native == std::endian::little);
    auto pair_form = [&](const std::uint8_t* p) {
      std::uint16_t word;
      std::memcpy(&word, p, sizeof word);
      return page.two_byte[std::size_t{word} - 0x8000];
    };
    auto move_32 = [](std::uint8_t* into, const std::uint8_t* from) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(into),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(into + 16),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)));
    };
    // The letter at `from` put in as `byte` at `into`: the 32 bytes behind
    // it moved up over its second byte (up to the next letter or the
    // block's end, and past them), then its byte over its first.
    auto put_letter = [&](std::uint8_t* into, const std::uint8_t* from, std::uint8_t byte) {
      move_32(into, from + 1);
      *into = byte;
    };
    // First 64 bytes at a time, with masks of 64 bits, while
    // every lead in them has its one continuation: half as many ends of
    // the loop over a block's letters, which the processor cannot foresee
    // on a text whose letters fall where they will. A letter's two stores
    // reach 32 bytes past it; two more go where the next letter is farther
    // (a few in a hundred in prose), and behind the block's last letter.
    // Anything else is left to the 32-byte blocks below, from the block's
    // start (or from a letter without a form of one byte).
    auto mask64 = [](__m128i w0, __m128i w1, __m128i w2, __m128i w3) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(w0))) |
             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(w1))) << 16 |
             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(w2))) << 32 |
             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(w3))) << 48;
    };
    // (the stores behind a block's last letter read 48 bytes past the
    // block and write 64 past it: 160 bytes of room).
    const std::ptrdiff_t room_for_64 = std::min(in_end - at, out_end - to);
    for (std::ptrdiff_t blocks = room_for_64 >= 160 ? (room_for_64 - 96) / 64 : 0; blocks > 0;
         --blocks) {
      const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
      const __m128i w2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32));
      const __m128i w3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 48));
      move_32(to, at);
      move_32(to + 32, at + 32);
      const std::uint64_t high = mask64(w0, w1, w2, w3);
      if (high == 0) {  // never with a character carried: its second byte is here
        at += 64;
        to += 64;
        continue;
      }
      const __m128i continuation = _mm_set1_epi8(-64);
      const std::uint64_t seconds =
          mask64(_mm_cmplt_epi8(w0, continuation), _mm_cmplt_epi8(w1, continuation),
                 _mm_cmplt_epi8(w2, continuation), _mm_cmplt_epi8(w3, continuation));
      const std::uint64_t leads = high & ~seconds;
      if ((leads << 1 | carry) != seconds || (leads >> 63 != 0 && (at[64] & 0xC0) != 0x80)) break;
      if (carry != 0) *to = carried;
      std::uint8_t* shifted = to;
      std::uint64_t left = leads;
      std::size_t i = 0;
      std::uint8_t byte = 0;
      bool formless = false;
      // (no letter: only the carried character's second byte, at 0)
      for (; left != 0;) {
        i = static_cast<std::size_t>(__builtin_ctzll(left));
        byte = pair_form(at + i);
        if (byte == 0) {
          formless = true;
          break;
        }
        std::uint8_t* const into = shifted + i;
        put_letter(into, at + i, byte);
        --shifted;
        left &= left - 1;
        if (left == 0) break;
        if (static_cast<std::size_t>(__builtin_ctzll(left)) - i > 32) [[unlikely]] {
          move_32(into + 32, at + i + 33);
        }
      }
      if (formless) {
        // The 32-byte blocks go on from that letter, the bytes before it
        // in place.
        to = shifted + i;
        at += i;
        carry = 0;
        break;
      }
      // Behind the last letter, up to the block's end.
      if (leads != 0) move_32(shifted + 1 + i + 32, at + i + 33);
      carry = static_cast<std::uint32_t>(leads >> 63);
      carried = byte;
      at += 64;
      to = shifted + 64;
    }
    // Each block takes 32 bytes and gives at most 32: the blocks that have
    // that room, counted once.
    const std::ptrdiff_t room_for = std::min(in_end - at, out_end - to);
    for (std::ptrdiff_t blocks = room_for >= 64 ? (room_for - 32) / 32 : 0; blocks > 0; --blocks) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
      move_32(to, at);
      const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(a)) |
                        static_cast<std::uint32_t>(_mm_movemask_epi8(b)) << 16;
      if (high == 0) {  // never with a character carried: its second byte is here
        at += 32;
        to += 32;
        continue;
      }
      // As signed bytes, the continuation bytes 0x80 to 0xBF lie below -64;
      // the other bytes past ASCII begin a character. Each of those must
      // have one continuation byte behind it: a character of three or four
      // bytes, or bytes that are not UTF-8, fail the test, and so do a lead
      // of 0xC0, 0xC1 or 0xE0 to 0xFF with a single continuation, whose
      // place in the table is empty. They go the slow way (the blocks of 64
      // bytes test the same).
      const __m128i continuation = _mm_set1_epi8(-64);
      const std::uint32_t seconds =
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(a, continuation))) |
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(b, continuation))) << 16;
      const std::uint32_t leads = high & ~seconds;
      const std::uint32_t expected = leads << 1 | carry;
      // Where the block's byte 0 would go with the characters so far
      // converted behind it: one place back for each.
      std::uint8_t* shifted = to;
      std::uint8_t byte = 0;
      // Converts the characters of the leads in `leads_left`, lowest first,
      // up to one whose form is no single byte: gives the leads left.
      auto convert_leads = [&](std::uint32_t leads_left) {
        // As 64 bits, whose lowest set bit's place needs no widening.
        std::uint64_t left = leads_left;
        for (; left != 0; left &= left - 1) {
          const auto i = static_cast<std::size_t>(__builtin_ctzll(left));
          byte = pair_form(at + i);
          if (byte == 0) break;
          put_letter(shifted + i, at + i, byte);
          --shifted;
        }
        return static_cast<std::uint32_t>(left);
      };
      // A character that ends the block wants a continuation behind it.
      if (expected == seconds && (leads >> 31 == 0 || (at[32] & 0xC0) == 0x80)) [[likely]] {
        if (carry != 0) *to = carried;
        if (const std::uint32_t left = convert_leads(leads); left != 0) {
          // Up to the first character the block cannot take (the bytes
          // before it are in place); the slow way goes on from there.
          const auto n = static_cast<std::uint32_t>(std::countr_zero(left));
          to = shifted + n;
          at += n;
          carry = 0;
          break;
        }
        carry = leads >> 31;
        carried = byte;
        at += 32;
        to = shifted + 32;
        continue;
      }
      const std::uint32_t bad = expected ^ seconds;
      if ((bad & 1) != 0 && carry != 0) {
        // The carried character goes the slow way, from its first byte.
        --at;
        carry = 0;
        break;
      }
      if (carry != 0) *to = carried;
      carry = 0;
      // The bytes stop being characters of two at the lead of the character
      // at which the continuation bytes stop following the leads one each,
      // or at the first byte that breaks the pattern when no lead comes
      // before it, or at a character that ends the block without its
      // continuation: the characters before that are converted, the slow
      // way goes on from there.
      std::uint32_t stop = 31;
      if (bad != 0) {
        const auto k = static_cast<std::uint32_t>(std::countr_zero(bad));
        const std::uint32_t before = leads & ((std::uint32_t{1} << k) - 1);
        stop = before != 0 ? 31 - static_cast<std::uint32_t>(std::countl_zero(before)) : k;
      }
      const std::uint32_t left = convert_leads(leads & ((std::uint32_t{1} << stop) - 1));
      const auto n = left != 0 ? static_cast<std::uint32_t>(std::countr_zero(left)) : stop;
      to = shifted + n;
      at += n;
      break;
    }
    if (carry != 0) {
      // Its byte is in place; its second byte is taken.
      ++at;
      ++to;
    }
    // Sixteen bytes stored at once while there is room for them: those past
    // the ASCII run are written over next, or lie past the bytes given.
    while (in_end - at >= 16 && out_end - to >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (high == 0) {
        at += 16;
        to += 16;
        continue;
      }
      const auto n = static_cast<std::size_t>(__builtin_ctz(high));
      at += n;
      to += n;
      if (!two_byte()) break;
      // Back to 32 at a time, by way of the next character.
      if (in_end - at >= 64 && out_end - to >= 64) break;
    }
    if (at == in_end) break;
#endif
    // ASCII is copied as it is.
    if (*at < kAsciiEnd) {
      if (to == out_end) break;  // no room
      *to++ = *at++;
      continue;
    }
    if (to < out_end && two_byte()) continue;
    // Punctuation of three bytes (E2 80 80 to E2 81 BF), straight from its
    // table.
    if (at[0] == 0xE2 && in_end - at >= 3 && (at[1] & 0xFE) == 0x80 && (at[2] & 0xC0) == 0x80) {
      const CodePage::Form& form = page.punctuation[(at[1] & 1) << 6 | (at[2] & 0x3F)];
      if (form.size != 0 && form.size <= out_end - to) {
        for (std::uint8_t k = 0; k < form.size; ++k) *to++ = form.bytes[k];
        at += 3;
        continue;
      }
    }
    char32_t code_point = 0;
    std::size_t length = 0;
    Utf8Decoded decoded =
        decode_utf8(at, static_cast<std::size_t>(in_end - at), code_point, length);
    if (decoded == Utf8Decoded::kInvalid || (decoded == Utf8Decoded::kCutOff && input_ends)) {
      done.invalid = true;
      break;
    }
    if (decoded == Utf8Decoded::kCutOff) break;
    std::uint8_t byte = 0;
    std::string_view form = form_of(page, code_point, byte);
    bool replaced = form.empty();
    if (replaced) form = "?";
    if (form.size() > static_cast<std::size_t>(out_end - to)) break;
    std::memcpy(to, form.data(), form.size());
    to += form.size();
    at += length;
    if (replaced) ++done.replaced;
  }
  done.consumed = static_cast<std::size_t>(at - in);
  done.produced = static_cast<std::size_t>(to - out);
  return done;
}

}  // namespace txt2
