// The Pascal program: one WRITELN for each text line, or with --exact WRITE
// pieces and a WRITELN, apostrophes doubled, control bytes as #n and tabs
// as the blanks up to the next stop of 8, in procedures that the main block
// calls in order.
#include "lineconv/screen_columns.h"
#include "lineconv/target_format.h"
#include "lineconv/text_lines.h"

namespace txt2 {
namespace {

// The default form's fixed lines.
constexpr std::string_view kHeader[] = {"Program Text_wyswietlany;", "USES Crt,DOS;", "BEGIN"};
constexpr std::string_view kFooter[] = {"", "END."};

// No apostrophe, no control byte; a tab neither: Crt moves the cursor to
// tab stops of its own, as in the --exact form. These are the rule's marks
// (below), so a line shows as it is when it holds none.
bool shows_exactly(std::string_view text, std::size_t mark) {
  return mark == text.size();
}

constexpr std::string_view kPrefix = "WRITELN('";

bool is_pascal_blank(char c) {
  return c == ' ' || c == '\t';
}

// Whether Free Pascal refuses the output line: the strings after the prefix
// must close (a doubled apostrophe is one inside), joined to the next by
// "+" or "," or, with nothing between, by #n, and be followed by ")", ";"
// and the line's end, blanks aside.
bool stops_compiler(std::string_view, std::size_t, std::string_view line) {
  std::size_t i = kPrefix.size();
  auto skip_blanks = [&] {
    while (i < line.size() && is_pascal_blank(line[i])) ++i;
  };
  for (;;) {
    // Inside a string.
    for (;;) {
      if (i == line.size()) return true;
      if (line[i++] != '\'') continue;
      if (i < line.size() && line[i] == '\'') {
        ++i;
        continue;
      }
      break;
    }
    // Control characters as #n, each a constant joined to what follows.
    while (i < line.size() && line[i] == '#') {
      const std::size_t digits = ++i;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
      if (i == digits) return true;
    }
    if (i < line.size() && line[i] == '\'') {
      ++i;
      continue;
    }
    skip_blanks();
    if (i < line.size() && (line[i] == '+' || line[i] == ',')) {
      ++i;
      skip_blanks();
      if (i == line.size() || line[i] != '\'') return true;
      ++i;
      continue;
    }
    for (char expected : {')', ';'}) {
      skip_blanks();
      if (i == line.size() || line[i] != expected) return true;
      ++i;
    }
    skip_blanks();
    return i != line.size();
  }
}

constexpr std::uint8_t kEscape = 0x1B;

constexpr std::string_view kWrite = "WRITE(";
constexpr std::string_view kWriteLine = "WRITELN(";
constexpr std::string_view kClose = ");";

// The --exact program: Free Pascal refuses a block of more than 7,279 WRITELN
// statements, so the statements go in procedures of kPartSize at most,
// Czesc1, Czesc2, ..., each called on a line of its own from the main block:
//   Program Text_wyswietlany;  USES Crt,DOS;
//   PROCEDURE Czesc1;  BEGIN  (the statements)  END;  ...
//   (an empty line)  BEGIN  Czesc1;  ...  END.
// Every one of these lines is a line of the file, and counts as one.
constexpr std::string_view kExactHeader[] = {kHeader[0], kHeader[1]};
constexpr std::string_view kExactFooter[] = {"END."};
constexpr std::int32_t kPartSize = kPascalPartSize;
constexpr std::string_view kPart = "Czesc";

// "PROCEDURE CzescN;" or "CzescN;", N counted from 1.
static_assert(kMaxLineCount / kPartSize + 1 <= 255);
ErrorNumber write_part_line(ExactFile& file, std::string_view head, std::int32_t part) {
  char number[3];
  const std::size_t size = put_decimal(static_cast<std::uint8_t>(part), number);
  const std::string_view pieces[] = {head, kPart, std::string_view(number, size), ";"};
  return file.write_line(pieces);
}

// One statement, the first of a new procedure after every kPartSize of them.
ErrorNumber write_statement(ExactFile& file, std::span<const std::string_view> pieces) {
  if (file.statements % kPartSize == 0) {
    if (file.statements > 0) {
      if (ErrorNumber e = file.write_line("END;"); e != kOk) return e;
    }
    if (ErrorNumber e = write_part_line(file, "PROCEDURE ", file.statements / kPartSize + 1);
        e != kOk) {
      return e;
    }
    if (ErrorNumber e = file.write_line("BEGIN"); e != kOk) return e;
  }
  ++file.statements;
  return file.write_line(pieces);
}

// The end of the last procedure and the main block up to its "END.".
ErrorNumber write_main_block(ExactFile& file) {
  const std::string_view lines[] = {"END;", "", "BEGIN"};
  for (std::string_view line : lines) {
    if (ErrorNumber e = file.write_line(line); e != kOk) return e;
  }
  const std::int32_t parts = (file.statements + kPartSize - 1) / kPartSize;
  for (std::int32_t part = 1; part <= parts; ++part) {
    if (ErrorNumber e = write_part_line(file, "", part); e != kOk) return e;
  }
  return kOk;
}

constexpr std::size_t kRoom = kMaxStringLength - kWriteLine.size() - kClose.size();

// A byte as it stands in the constant: inside apostrophes (an apostrophe
// doubled), or a control byte as #n outside them. Gives its size; `quoted`
// tells whether the constant is inside apostrophes before and after it.
std::size_t token_of(std::uint8_t byte, bool& quoted, char* out) {
  std::size_t size = 0;
  if (is_control_byte(byte)) {
    if (quoted) out[size++] = '\'';
    quoted = false;
    out[size++] = '#';
    return size + put_decimal(byte, out + size);
  }
  if (!quoted) out[size++] = '\'';
  quoted = true;
  out[size++] = static_cast<char>(byte);
  if (byte == '\'') out[size++] = '\'';
  return size;
}

ErrorNumber write_pas(ExactFile& file, std::string_view chunk, bool last, ExactLine& line) {
  line.first = false;
  BoundedString body;
  bool quoted = false;
  auto put = [&](std::string_view head) {
    if (quoted) body.push_back('\'');
    quoted = false;
    if (body.empty()) body.append("''");
    const std::string_view pieces[] = {head, body, kClose};
    ErrorNumber e = write_statement(file, pieces);
    body.clear();
    return e;
  };
  auto add = [&](std::uint8_t byte) {
    char token[5];
    bool after = quoted;
    std::size_t size = token_of(byte, after, token);
    if (body.size() + size + (after ? 1 : 0) > kRoom) {
      if (ErrorNumber e = put(kWrite); e != kOk) return e;
      after = quoted;
      size = token_of(byte, after, token);
    }
    body.append(std::string_view(token, size));
    quoted = after;
    return kOk;
  };
  for (char c : chunk) {
    auto byte = static_cast<std::uint8_t>(c);
    // Crt takes an escape sequence for its own and prints nothing of it.
    if (byte == kEscape) line.exact = false;
    // Crt moves to tab stops of its own: the blanks up to the screen's
    // next stop instead.
    if (ErrorNumber e = add_as_on_screen(byte, line.state, file.single_byte, add); e != kOk) {
      return e;
    }
  }
  if (last) return put(kWriteLine);
  if (!body.empty()) return put(kWrite);
  return kOk;
}

const ExactForm exact_form{kExactHeader, kExactFooter, write_pas, write_main_block};

// The rule's marks, anywhere in the line: every one is what it looks for.
constexpr LineRule kRule{line_marks<true, false, '\'', 0x7F>(), shows_exactly, stops_compiler};

}  // namespace

constexpr TargetFormat pas_format{
    {"Konwerter plikow tekstowych na pliki PAS v 1.0", "Podaj nazwe pliku PAS >>", "txt2pas", "PAS",
     "program w Pascalu z jednym WRITELN na kazda linie tekstu"},
    kHeader,
    "WRITELN('",
    "');",
    std::nullopt,
    kFooter,
    &kRule,
    &exact_form,
    &convert_text_lines<&pas_format>};
static_assert(frame_fits(pas_format));

}  // namespace txt2
