// The batch file: one echo for each text line, or with --exact the lines
// below.
//
// DOS's command interpreter and Windows cmd read a batch line differently:
//  - both: "%%" is "%"; "echo." followed by the text shows the text, even
//    "/?" and blank-led text; a line starting with "if" whose condition is
//    false runs nothing.
//  - DOS: "<", ">" and "|" outside double quotes always redirect (even in a
//    false "if"), inside them they are shown, and so are the quotes; "^" is
//    an ordinary character; trailing blanks are dropped, and so are the bytes
//    0x00-0x07 and 0x0B-0x1F other than ESC, as the line is read; a
//    backspace (0x08) reaches the screen and moves the cursor back.
//  - cmd: "^" makes the next character ordinary, but only outside double
//    quotes, and a "^"-quote opens none; a trailing "^" joins the next line;
//    a redirection outside quotes creates its file even in a false "if";
//    "echo." of the words on and off switches the echo however they are
//    written, "<nul set /p =TEXT" shows TEXT as it is, without a line end; a
//    NUL byte hangs it.
//
// So a text line that means nothing to either interpreter is one line,
// "echo." and the text, that both run. Any other is written twice, once for
// each interpreter, told apart by the variable OS, which cmd alone sets to
// Windows_NT:
//  - DOS: `echo.TEXT`, where a "<", ">" or "|" that DOS would read outside
//    quotes has a quote and a backspace (0x08) before it: the quote opens
//    quotes, where DOS takes no redirection, and is shown, but the backspace
//    takes the cursor back over it, and the character covers it. DOS stays
//    inside quotes up to the text's next quote, or the line's end, which
//    needs no closing one. So the screen shows the text as it is (a
//    redirected output holds the quotes and backspaces). cmd never reads
//    these lines as commands: `if "%OS%"=="Windows_NT" goto x`
//    before them takes it to the label ":x" after them (cmd looks for a label
//    from where it stands on, so every line's label may have the same name;
//    DOS passes over a label).
//  - cmd: `if "%OS%"=="Windows_NT" <nul set /p x^"=TEXT` pieces, then
//    `if "%OS%"=="Windows_NT" echo.`. In cmd the escaped quote opens nothing
//    and every quote of the text is written "^"-quote too, so cmd is never
//    inside quotes and "^" escapes each of & < > | ^ ( ) (a bare parenthesis
//    opens or ends a block even in the middle of a word). DOS reads these
//    lines too, and redirects before it weighs the condition: it counts every
//    quote, so after "x" it is inside them and each quote of the text turns
//    it; a piece ends before a "<", ">" or "|" that DOS would see outside
//    quotes, and the next piece starts inside again. DOS's "if" also shows
//    its help for a "/?" anywhere on its line that is followed by a blank or
//    the line end, so a piece never ends in "/" when the next begins with "?".
//    Wine's cmd takes a word beginning "/i" anywhere on an "if" line for the
//    switch of its comparison and ends the line in "Syntax error", unless
//    the command after the condition is a block: for a text that holds
//    "/i", each piece is `if "%OS%"=="Windows_NT" (<nul set /p x^"=TEXT)`.
// A long text line is shown in DOS on as many lines as it takes (not exact);
// cmd joins its pieces into one line.
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lineconv/target_format.h"
#include "lineconv/text_lines.h"
#include "strings/bounded_string.h"

namespace txt2 {
namespace {

constexpr std::string_view kHeader[] = {
    "@echo off",
    // A cmd started with delayed expansion would take "!" as a variable's edge.
    "if \"%OS%\"==\"Windows_NT\" setlocal DisableDelayedExpansion",
};

constexpr std::string_view kEcho = "echo.";
constexpr std::string_view kCmdSkips = "if \"%OS%\"==\"Windows_NT\" goto x";
constexpr std::string_view kSkippedTo = ":x";
constexpr std::string_view kCmdPrefix = "if \"%OS%\"==\"Windows_NT\" <nul set /p x^\"=";
// The same in a block, for a text where Wine's cmd would see its switch.
constexpr std::string_view kCmdBlockPrefix = "if \"%OS%\"==\"Windows_NT\" (<nul set /p x^\"=";
constexpr std::string_view kCmdBlockEnd = ")";
constexpr std::string_view kCmdLineEnd = "if \"%OS%\"==\"Windows_NT\" echo.";

// The line's own state bits.
constexpr std::uint32_t kDosLineWritten = 1;  // DOS has shown some of the text
constexpr std::uint32_t kEndsInBlank = 2;     // the text so far ends in a blank or tab

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// A byte that DOS drops from a batch line as it reads it.
bool dos_drops(unsigned char c) {
  return c < 0x20 && c != 0x08 && c != '\t' && c != 0x1B;
}

bool redirects_in_dos(char c) {
  return c == '<' || c == '>' || c == '|';
}

// Characters cmd gives a meaning to outside quotes, besides "%" and the quote.
bool special_in_cmd(char c) {
  return c == '&' || c == '^' || c == '(' || c == ')' || redirects_in_dos(c);
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_word(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lower(text[i]) != word[i]) return false;
  return true;
}

std::string_view without_blanks_around(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Whether echo takes the text for on or off, whatever the blanks around it
// (cmd's "echo." too).
bool is_switch_word(std::string_view text) {
  std::string_view word = without_blanks_around(text);
  return same_word(word, "on") || same_word(word, "off");
}

// Whether "echo TEXT" takes the text for one of its own words: on and off
// switch the echo, text that begins with "/?" shows cmd's help (DOS's when it
// is all). The first two characters are compared as they stand: the
// library's starts_with goes through a range check that a program built
// with link-time optimisation would link the C++ library's exceptions for.
bool is_echo_word(std::string_view text) {
  std::string_view word = without_blanks_around(text);
  if (word.size() >= 2 && word[0] == '/' && word[1] == '?') return true;
  return (word.size() == 2 || word.size() == 3) && is_switch_word(word);
}

// A byte the exact form does more with than copy it: "%", a character of
// cmd's other than the parentheses, a control byte.
constexpr bool is_ordinary(unsigned char c) {
  return c >= 0x20 && c != '%' && c != '&' && c != '^' && c != '<' && c != '>' && c != '|';
}

struct OrdinaryTable {
  bool ordinary[256] = {};
  constexpr OrdinaryTable() {
    for (int b = 0; b < 256; ++b) ordinary[b] = is_ordinary(static_cast<unsigned char>(b));
  }
};
constexpr OrdinaryTable kOrdinary;

#if defined(__SSE2__)
// One bit for each byte of the 16 at `at` that may not be ordinary: the
// control bytes and, by the marks' test of the line scans, the others; a
// few ordinary bytes the test takes in too are told apart by the table.
unsigned maybe_unordinary_bits(const char* at) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // 0x00 to 0x1F, as unsigned bytes.
  const __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(hit, marks_in<'%', '&', '^', '<', '>', '|'>(v))));
}

// The first byte of the 16 at `at` that is not ordinary, of those `bits`
// may be, or 16.
std::size_t first_unordinary(const char* at, unsigned bits) {
  for (; bits != 0; bits &= bits - 1) {
    const unsigned i = static_cast<unsigned>(std::countr_zero(bits));
    if (!kOrdinary.ordinary[static_cast<unsigned char>(at[i])]) return i;
  }
  return 16;
}
#endif

// The text from byte `from` on (at most its size).
std::string_view rest_of(std::string_view text, std::size_t from) {
  return std::string_view(text.data() + from, text.size() - from);
}

// How many leading bytes of `text` are ordinary: 16 at a time with SSE2
// (the last 16 of a text taken again for its tail), from a table otherwise.
std::size_t ordinary_run(std::string_view text) {
  std::size_t n = 0;
#if defined(__SSE2__)
  const std::size_t size = text.size();
  for (; n + 16 <= size; n += 16) {
    if (unsigned bits = maybe_unordinary_bits(text.data() + n); bits != 0) {
      if (std::size_t i = first_unordinary(text.data() + n, bits); i < 16) return n + i;
    }
  }
  if (n < size && size >= 16) {
    // The bytes before n, which the last 16 take in again, are ordinary.
    const std::size_t from = size - 16;
    const unsigned bits = maybe_unordinary_bits(text.data() + from) >> (n - from) << (n - from);
    const std::size_t i = first_unordinary(text.data() + from, bits);
    return i < 16 ? from + i : size;
  }
#endif
  while (n < text.size() && kOrdinary.ordinary[static_cast<unsigned char>(text[n])]) ++n;
  return n;
}

// One output line being put together.
struct OutputLine {
  char bytes[kMaxStringLength];
  std::size_t size = 0;

  void start(std::string_view prefix) {
    size = 0;
    add(prefix);
  }
  void add(std::string_view piece) {
    std::memcpy(bytes + size, piece.data(), piece.size());
    size += piece.size();
  }
  bool fits(std::size_t more) const { return size + more <= kMaxStringLength; }
  ErrorNumber write(ExactFile& file) const {
    return file.write_line(std::string_view(bytes, size));
  }
};

// A text line that means nothing to either interpreter: "echo." and the text.
// (Parentheses mean nothing to a line that is only an echo.)
// `ordinary` is how many of the text's leading bytes are ordinary.
bool shown_alike(std::string_view text, std::size_t& ordinary) {
  ordinary = ordinary_run(text);
  // Only a text of at most three characters between its blanks is a word.
  const bool may_be_word = text.size() <= 3 || is_blank(text.front()) || is_blank(text.back());
  if (may_be_word && is_switch_word(text)) return false;
  std::size_t size = kEcho.size() + ordinary;
  for (std::size_t i = ordinary; i < text.size();) {
    char c = text[i++];
    if (special_in_cmd(c) && c != '(' && c != ')') return false;
    size += c == '%' ? 2 : 1;
    // Ordinary bytes count one each.
    std::size_t n = ordinary_run(rest_of(text, i));
    size += n;
    i += n;
  }
  return size <= kMaxStringLength;
}

ErrorNumber write_alike(ExactFile& file, std::string_view text, std::size_t ordinary,
                        ExactLine& line) {
  if (ordinary == text.size()) {
    // Nothing to double or drop: "echo." and the text as it is.
    const std::string_view pieces[] = {kEcho, text};
    return file.write_line(pieces);
  }
  OutputLine out;
  out.start(kEcho);
  for (std::size_t i = 0; i < text.size();) {
    // Ordinary bytes are copied as they are, in runs.
    std::size_t n = ordinary_run(rest_of(text, i));
    out.add(std::string_view(text.data() + i, n));
    i += n;
    if (i == text.size()) break;
    const char c = text[i++];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '%') {
      out.add("%%");
    } else if (byte == 0) {
      line.exact = false;  // it would hang cmd
    } else {
      if (dos_drops(byte)) line.exact = false;
      out.add(std::string_view(&c, 1));
    }
  }
  return out.write(file);
}

// How DOS's line shows one character of the text; `exact` is false when it
// is not shown as it is.
struct DosPiece {
  char bytes[2];
  std::size_t size = 0;
  bool exact = true;
};

DosPiece dos_piece(char c) {
  DosPiece piece;
  const auto byte = static_cast<unsigned char>(c);
  if (c == '%') {
    piece = {{'%', '%'}, 2};
  } else if (dos_drops(byte)) {
    piece.exact = false;
  } else {
    piece = {{c}, 1};
  }
  return piece;
}

// Where DOS's screen cursor stands on its row of 80 columns, as the text of
// an echo line moves it from column 0: a character at the last column takes
// it to the next row at once, where a backspace cannot bring it back; a tab
// moves it to the next multiple of 8. After an ESC (an ANSI sequence may
// move it anywhere) it is not known.
constexpr int kScreenWidth = 80;
constexpr int kUnknownColumn = -1;

int column_after(int column, unsigned char byte) {
  if (column == kUnknownColumn || byte == 0x1B) return kUnknownColumn;
  if (dos_drops(byte)) return column;
  if (byte == 0x08) return column > 0 ? column - 1 : 0;
  if (byte == '\t') {
    const int next = (column / 8 + 1) * 8;
    return next < kScreenWidth ? next : 0;
  }
  return (column + 1) % kScreenWidth;
}

// The quote that opens DOS's quotes before a "<", ">" or "|", and the
// backspace that takes the cursor back over it.
constexpr std::string_view kOpenQuotes = "\"\b";

// The DOS lines of a chunk, one or more when it does not fit, between the
// lines that take cmd past them.
ErrorNumber write_dos(ExactFile& file, std::string_view chunk, ExactLine& line) {
  OutputLine out;
  out.start(kCmdSkips);
  if (ErrorNumber error = out.write(file)) return error;
  out.start(kEcho);
  bool quoted = false;  // DOS is inside quotes
  int column = 0;
  std::size_t shown_at = out.size;  // where the last character shown stands in the line
  for (char c : chunk) {
    const auto byte = static_cast<unsigned char>(c);
    const DosPiece piece = dos_piece(c);
    bool opens = redirects_in_dos(c) && !quoted;
    if (!out.fits(piece.size + (opens ? kOpenQuotes.size() : 0))) {
      if (ErrorNumber error = out.write(file)) return error;
      line.state |= kDosLineWritten;
      out.start(kEcho);
      quoted = false;
      column = 0;
      opens = redirects_in_dos(c);
    }
    if (opens) {
      // At the last column the quote would stay on its row: it goes before
      // the character shown before, which then covers it (a quote of the
      // text among them: it turns DOS's quotes, as before).
      const std::size_t at = column == kScreenWidth - 1 ? shown_at : out.size;
      for (std::size_t i = out.size; i-- > at;) out.bytes[i + kOpenQuotes.size()] = out.bytes[i];
      for (std::size_t i = 0; i < kOpenQuotes.size(); ++i) out.bytes[at + i] = kOpenQuotes[i];
      out.size += kOpenQuotes.size();
      quoted = true;
    }
    if (!piece.exact) line.exact = false;
    if (piece.size > 0) shown_at = out.size;
    if (c == '"') quoted = !quoted;
    out.add(std::string_view(piece.bytes, piece.size));
    column = column_after(column, byte);
  }
  if (line.state & kDosLineWritten) line.exact = false;  // one text line, shown on two
  line.state |= kDosLineWritten;
  if (ErrorNumber error = out.write(file)) return error;
  out.start(kSkippedTo);
  return out.write(file);
}

// Whether the pieces of the text hold "/i" in any case (NUL bytes, which
// they leave out, between): Wine's cmd takes a word that begins so anywhere
// on an "if" line for the switch of the comparison, and the line ends in
// "Syntax error", unless what follows the condition is a block in
// parentheses.
bool holds_if_switch(std::string_view text) {
  bool slash = false;  // the last byte written was "/"
  for (char c : text) {
    if (c == '\0') continue;
    if (slash && lower(c) == 'i') return true;
    slash = c == '/';
  }
  return false;
}

// The cmd lines of a chunk: pieces shown without a line end.
ErrorNumber write_cmd(ExactFile& file, std::string_view chunk, ExactLine& line) {
  const bool block = holds_if_switch(chunk);
  const std::string_view prefix = block ? kCmdBlockPrefix : kCmdPrefix;
  const std::size_t end_size = block ? kCmdBlockEnd.size() : 0;
  OutputLine out;
  auto write_piece = [&] {
    if (block) out.add(kCmdBlockEnd);
    return out.write(file);
  };
  out.start(prefix);
  bool dos_quoted = true;  // DOS counts the quote of "x^"" as opening
  bool empty = true;
  char piece[2];
  for (char c : chunk) {
    std::size_t size = 0;
    if (c == '\0') {
      line.exact = false;
      continue;
    }
    if (c == '%') {
      piece[size++] = '%';
      piece[size++] = '%';
    } else if (c == '"' || special_in_cmd(c)) {
      piece[size++] = '^';
      piece[size++] = c;
    } else {
      piece[size++] = c;
    }
    const bool slash_before = out.size > prefix.size() && out.bytes[out.size - 1] == '/';
    if (!out.fits(size + end_size) || (redirects_in_dos(c) && !dos_quoted) ||
        (c == '?' && slash_before)) {
      if (ErrorNumber error = write_piece()) return error;
      out.start(prefix);
      dos_quoted = true;
    }
    if (c == '"') dos_quoted = !dos_quoted;
    out.add(std::string_view(piece, size));
    empty = false;
  }
  return empty ? kOk : write_piece();
}

ErrorNumber write_text_line(ExactFile& file, std::string_view chunk, bool last, ExactLine& line) {
  const bool whole = line.first && last;
  line.first = false;
  if (!chunk.empty()) {
    if (is_blank(chunk.back()))
      line.state |= kEndsInBlank;
    else
      line.state &= ~kEndsInBlank;
  }
  if (last && (line.state & kEndsInBlank)) line.exact = false;  // DOS drops it
  std::size_t ordinary = 0;
  if (whole && shown_alike(chunk, ordinary)) return write_alike(file, chunk, ordinary, line);
  if (!chunk.empty())
    if (ErrorNumber error = write_dos(file, chunk, line)) return error;
  if (ErrorNumber error = write_cmd(file, chunk, line)) return error;
  if (!last) return kOk;
  OutputLine out;
  out.start(kCmdLineEnd);
  return out.write(file);
}

// Whether the default form's line "echo TEXT" (TEXT at most 255 characters,
// as the default mode reads it, before the 255-character cut) shows TEXT as
// it is in both DOS's command interpreter and Windows cmd: the warning
// counts the lines where not. No mark (below) anywhere, no blank at the end
// (DOS drops it; all blanks echo the state), not one of echo's own words.
bool shows_exactly(std::string_view text, std::size_t mark) {
  if (text.empty()) return true;  // the empty line's own form, "echo."
  if (mark < text.size()) return false;
  if (is_blank(text.back())) return false;
  return !is_echo_word(text);
}

// Whether the default line "echo TEXT" runs a command or writes a file in
// DOS's command interpreter or in cmd: a pipe or an output redirection
// outside double quotes in either, and in cmd also "&"; there a "^"
// outside quotes makes the next character ordinary, a quote too, while DOS
// takes "^" as it is. Each of ">", "|" and "&" is a mark, so a text
// without one from its first mark on runs none, and is not read again.
bool runs_command(std::string_view text, std::size_t mark, std::string_view) {
  if (text.find_first_of(">|&", mark) == std::string_view::npos) return false;
  bool dos_quoted = false;
  bool cmd_quoted = false;
  bool cmd_escaped = false;
  for (char c : text) {
    if (c == '"') dos_quoted = !dos_quoted;
    if (!dos_quoted && (c == '>' || c == '|')) return true;
    if (cmd_escaped) {
      cmd_escaped = false;
    } else if (c == '"') {
      cmd_quoted = !cmd_quoted;
    } else if (!cmd_quoted) {
      if (c == '^') cmd_escaped = true;
      if (c == '>' || c == '|' || c == '&') return true;
    }
  }
  return false;
}

constexpr std::string_view kEchoOff[] = {"@echo off"};

// The rule's marks: "%", cmd's characters and the control bytes but the tab
// anywhere, a blank at the end, and at the start, after any blanks, what
// echo's own words (on, off, /?) begin with.
constexpr LineRule kRule{
    line_marks<true, true, '%', '&', '^', '<', '>', '|'>({'/', 'o', 'O'}, {' ', '\t'}),
    shows_exactly, runs_command, "Uwaga: pierwsza linia, ktora moze wykonac polecenie w pliku "};
static_assert((kRule.marks.table['>'] & kRule.marks.table['|'] & kRule.marks.table['&'] &
               LineMarks::kMark) != 0,
              "runs_command looks from the first mark on");

const ExactForm exact_form{kHeader, {}, write_text_line};

}  // namespace

constexpr TargetFormat bat_format{
    {"Konwerter plikow tekstowych na pliki BAT v 1.0", "Podaj nazwe pliku BAT >>", "txt2bat", "BAT",
     "plik wsadowy DOS z jednym echo na kazda linie tekstu"},
    kEchoOff,
    "echo ",
    "",
    "echo.",
    {},
    &kRule,
    &exact_form,
    &convert_text_lines<&bat_format>};
static_assert(frame_fits(bat_format));

}  // namespace txt2
