// The C program: one printf for each text line, or with --exact printf
// pieces that print every byte as it is.
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lineconv/target_format.h"
#include "lineconv/text_lines.h"

namespace txt2 {
namespace {

constexpr std::string_view kInclude = "#include <stdio.h>";
constexpr std::string_view kTitle =
    "/* Ten plik zostal zrobiony przy pomocy konwertera plikow TXT na CPP v 1.0 */";
constexpr std::string_view kCredit =
    "/* Autorami konwerterow plikow txt2 sa tworcy projektu txt2 */";

constexpr std::string_view kHeader[] = {kInclude, "main ()", kTitle, kCredit, "", "{"};
constexpr std::string_view kFooter[] = {"", "}"};

std::uint8_t byte_at(std::string_view text, std::size_t i) {
  return static_cast<std::uint8_t>(text[i]);
}

// The third character of a trigraph: "??" and one of these is read as
// another character. Any other "??" is two question marks.
constexpr bool ends_trigraph(char c) {
  return c == '=' || c == '/' || c == '\'' || c == '(' || c == ')' || c == '!' || c == '<' ||
         c == '>' || c == '-';
}

// No double quote, backslash, percent sign, trigraph or control byte other
// than tab (printf passes a tab on to the terminal's own stops): every mark
// (below) but a question mark is one, and a question mark may begin a
// trigraph.
bool shows_exactly(std::string_view text, std::size_t mark) {
  for (std::size_t i = mark; i < text.size(); ++i) {
    std::uint8_t byte = byte_at(text, i);
    if (byte == '"' || byte == '\\' || byte == '%' || (is_control_byte(byte) && byte != kTab)) {
      return false;
    }
    if (byte == '?' && i + 2 < text.size() && text[i + 1] == '?' && ends_trigraph(text[i + 2])) {
      return false;
    }
  }
  return true;
}

constexpr std::string_view kPrefix = "printf (\"";

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_c_blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Whether the universal character name of `digits` hexadecimal digits at
// line[i..] is one C refuses: too few digits, a basic character (other
// than $, @ and `) or a surrogate. Moves `i` past its digits.
bool bad_universal(std::string_view line, std::size_t& i, int digits) {
  std::uint32_t value = 0;
  for (int n = 0; n < digits; ++n, ++i) {
    if (i == line.size() || !is_hex_digit(line[i])) return true;
    const char c = line[i];
    value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  if (value < 0xA0) return value != 0x24 && value != 0x40 && value != 0x60;
  return value >= 0xD800 && value <= 0xDFFF;
}

// Whether gcc refuses the output line (C89, with trigraphs, or the GNU
// dialect, with universal character names): the strings after the prefix
// must close, with nothing but blanks or a comma between one and the next,
// and be followed by ")", ";" and the line's end, blanks aside. A doubled
// quote only ends one string and begins the next.
bool refused_by_c(std::string_view line, bool trigraphs) {
  std::size_t i = kPrefix.size();
  auto next = [&]() -> char {
    // A trigraph for a backslash is read as one.
    if (trigraphs && i + 2 < line.size() && line[i] == '?' && line[i + 1] == '?' &&
        line[i + 2] == '/') {
      i += 3;
      return '\\';
    }
    return line[i++];
  };
  for (;;) {
    // Inside a string.
    for (;;) {
      if (i == line.size()) return true;  // not closed: a line of its own, or joined to the next
      const char c = next();
      if (c == '"') break;
      if (c != '\\') continue;
      if (i == line.size()) return true;
      const char escape = next();
      if (escape == 'x') {
        if (i == line.size() || !is_hex_digit(line[i])) return true;
        while (i < line.size() && is_hex_digit(line[i])) ++i;
      } else if (!trigraphs && (escape == 'u' || escape == 'U')) {
        if (bad_universal(line, i, escape == 'u' ? 4 : 8)) return true;
      }
    }
    // Between strings, or after the last.
    while (i < line.size() && is_c_blank(line[i])) ++i;
    if (i < line.size() && line[i] == ',') {
      ++i;
      while (i < line.size() && is_c_blank(line[i])) ++i;
      if (i == line.size() || line[i] != '"') return true;
    }
    if (i < line.size() && line[i] == '"') {
      ++i;
      continue;
    }
    for (char expected : {')', ';'}) {
      while (i < line.size() && is_c_blank(line[i])) ++i;
      if (i == line.size() || line[i] != expected) return true;
      ++i;
    }
    while (i < line.size() && is_c_blank(line[i])) ++i;
    return i != line.size();
  }
}

bool stops_compiler(std::string_view, std::size_t, std::string_view line) {
  return refused_by_c(line, true) || refused_by_c(line, false);
}

// The --exact form: every character the string or printf would read as its
// own escaped, so that each byte prints as it is; the program returns 0.
constexpr std::string_view kExactHeader[] = {kInclude, "int main (void)", kTitle, kCredit, "", "{"};
constexpr std::string_view kExactFooter[] = {"", "return 0;", "}"};
constexpr std::string_view kOpen = "printf (\"";
constexpr std::string_view kPieceEnd = "\");";
constexpr std::string_view kLineEnd = "\\n\");";
// printf's string ends at a NUL byte: it is printed as an argument.
constexpr std::string_view kNul = "printf (\"%c\", 0);";
constexpr std::size_t kRoom = kMaxStringLength - kOpen.size() - kLineEnd.size();

// A byte as it stands in the string, in 1 to 4 characters: no escape, no
// conversion of printf and no trigraph can form, and every byte outside
// printable ASCII is an octal escape, so that no compiler meets a character
// of an encoding it does not expect.
std::size_t escaped(std::uint8_t byte, char* out) {
  switch (byte) {
    case '\\':
    case '"':
    case '?':
      out[0] = '\\';
      out[1] = static_cast<char>(byte);
      return 2;
    case '%':
      out[0] = out[1] = '%';
      return 2;
    default:
      break;
  }
  if (is_control_byte(byte) || byte >= 0x80) {
    out[0] = '\\';
    out[1] = static_cast<char>('0' + (byte >> 6));
    out[2] = static_cast<char>('0' + ((byte >> 3) & 7));
    out[3] = static_cast<char>('0' + (byte & 7));
    return 4;
  }
  out[0] = static_cast<char>(byte);
  return 1;
}

// Bytes that stand for themselves in the string (printable ASCII other
// than the four escaped), copied in runs.
constexpr bool is_plain(std::uint8_t byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"' && byte != '?' && byte != '%';
}

// How many leading bytes of text[0..size) are plain: 16 at a time with SSE2
// (the last 16 of a text taken again for its tail).
std::size_t plain_run(const char* text, std::size_t size) {
  std::size_t n = 0;
#if defined(__SSE2__)
  // One bit for each plain byte of the 16 at `at`.
  auto plain_bits = [](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // As signed bytes 0x20 to 0x7F are above 0x1F, those from 0x80 on below.
    const __m128i printable = _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F));
    __m128i escaped = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F));
    for (char c : {'\\', '"', '?', '%'}) {
      escaped = _mm_or_si128(escaped, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(escaped, printable)));
  };
  for (; n + 16 <= size; n += 16) {
    if (const unsigned plain = plain_bits(text + n); plain != 0xFFFF) {
      return n + static_cast<std::size_t>(std::countr_one(plain));
    }
  }
  if (n < size && size >= 16) {
    // The bytes before n, which the last 16 take in again, are plain.
    const std::size_t from = size - 16;
    const unsigned plain = plain_bits(text + from) | ((1u << (n - from)) - 1);
    return from + static_cast<std::size_t>(std::countr_one(plain));
  }
#endif
  while (n < size && is_plain(static_cast<std::uint8_t>(text[n]))) ++n;
  return n;
}

ErrorNumber write_cpp(ExactFile& file, std::string_view chunk, bool last, ExactLine& line) {
  line.first = false;
  char body[kRoom];
  std::size_t size = 0;
  auto put = [&](std::string_view end) {
    const std::string_view pieces[] = {kOpen, std::string_view(body, size), end};
    size = 0;
    return file.write_line(pieces);
  };
  for (std::size_t i = 0; i < chunk.size();) {
    // A run of plain bytes, as much of it as the line has room for.
    if (std::size_t n = plain_run(chunk.data() + i, chunk.size() - i); n > 0) {
      if (size == kRoom) {
        if (ErrorNumber e = put(kPieceEnd); e != kOk) return e;
      }
      n = std::min(n, kRoom - size);
      std::memcpy(body + size, chunk.data() + i, n);
      size += n;
      i += n;
      continue;
    }
    auto byte = static_cast<std::uint8_t>(chunk[i++]);
    if (byte == 0) {
      if (size > 0) {
        if (ErrorNumber e = put(kPieceEnd); e != kOk) return e;
      }
      if (ErrorNumber e = file.write_line(kNul); e != kOk) return e;
      continue;
    }
    char token[4];
    std::size_t token_size = escaped(byte, token);
    if (size + token_size > kRoom) {
      if (ErrorNumber e = put(kPieceEnd); e != kOk) return e;
    }
    std::memcpy(body + size, token, token_size);
    size += token_size;
  }
  if (last) return put(kLineEnd);
  if (size > 0) return put(kPieceEnd);
  return kOk;
}

const ExactForm exact_form{kExactHeader, kExactFooter, write_cpp};

// The rule's marks, anywhere in the line.
constexpr LineRule kRule{line_marks<true, true, '"', '\\', '%', '?', 0x7F>(), shows_exactly,
                         stops_compiler};

}  // namespace

constexpr TargetFormat cpp_format{
    {"Konwerter plikow tekstowych na pliki CPP v 1.0", "Podaj nazwe pliku CPP >>", "txt2cpp", "CPP",
     "program w jezyku C z jednym printf na kazda linie tekstu"},
    kHeader,
    "printf (\"",
    "\\n\");",
    std::nullopt,
    kFooter,
    &kRule,
    &exact_form,
    &convert_text_lines<&cpp_format>};
static_assert(frame_fits(cpp_format));

}  // namespace txt2
