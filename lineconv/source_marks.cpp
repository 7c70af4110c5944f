#include "lineconv/source_marks.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace txt2 {
namespace {

constexpr bool is_marked_control(std::uint8_t byte) {
  return is_control_byte(byte) && byte != kTab;
}

// How many leading bytes of `text` are known to hold none of `Marks` and no
// control byte other than tab, looked at 32 and then 16 at a time: the line
// is in the cache already, and most lines hold none.
template <std::uint8_t... Marks>
std::size_t clean_prefix(std::string_view text) {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
  const __m128i low = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i marks[] = {_mm_set1_epi8(static_cast<char>(Marks))...};
  auto hits = [&](std::size_t from) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    // 0x00 to 0x1F (as unsigned bytes) or 0x7F; a tab is taken out below.
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, low), v), _mm_cmpeq_epi8(v, del));
    for (const __m128i& mark : marks) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, mark));
    return _mm_andnot_si128(_mm_cmpeq_epi8(v, tab), hit);
  };
  for (; at + 32 <= text.size(); at += 32) {
    if (_mm_movemask_epi8(_mm_or_si128(hits(at), hits(at + 16))) != 0) return at;
  }
  if (at + 16 <= text.size() && _mm_movemask_epi8(hits(at)) == 0) at += 16;
#endif
  return at;
}

std::uint8_t byte_at(std::string_view text, std::size_t i) {
  return static_cast<std::uint8_t>(text[i]);
}

}  // namespace

bool cpp_shows_exactly(std::string_view text) {
  for (std::size_t i = clean_prefix<'"', '\\', '%', '?'>(text); i < text.size(); ++i) {
    std::uint8_t byte = byte_at(text, i);
    if (byte == '"' || byte == '\\' || byte == '%' || is_marked_control(byte)) return false;
    if (byte == '?' && i + 1 < text.size() && text[i + 1] == '?') return false;
  }
  return true;
}

bool pas_shows_exactly(std::string_view text) {
  for (std::size_t i = clean_prefix<'\''>(text); i < text.size(); ++i) {
    std::uint8_t byte = byte_at(text, i);
    if (byte == '\'' || is_marked_control(byte)) return false;
  }
  return true;
}

bool bas_shows_exactly(std::string_view text) {
  for (std::size_t i = clean_prefix<'"'>(text); i < text.size(); ++i) {
    std::uint8_t byte = byte_at(text, i);
    if (byte == '"' || is_marked_control(byte)) return false;
  }
  return true;
}

}  // namespace txt2
