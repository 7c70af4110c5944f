// The BASIC program: one PRINT for each text line, or with --exact PRINT
// pieces ending in ';' and a last PRINT, double quotes and control bytes as
// CHR$(n), tabs as the blanks up to the next stop of 8.
#include "lineconv/screen_columns.h"
#include "lineconv/target_format.h"
#include "lineconv/text_lines.h"

namespace txt2 {
namespace {

// No double quote, no control byte; a tab neither: bwBASIC turns it into
// blanks, as in the --exact form. These are the rule's marks (below), so a
// line shows as it is when it holds none.
bool shows_exactly(std::string_view text, std::size_t mark) {
  return mark == text.size();
}

// A double quote in the text ends the string before the line does: what
// follows may be read as BASIC statements. The first mark is the first
// quote or control byte, so none lies before it.
bool stops_program(std::string_view text, std::size_t mark, std::string_view) {
  return text.find('"', mark) != std::string_view::npos;
}

constexpr std::string_view kPrint = "PRINT ";
constexpr std::string_view kGoesOn = ";";
constexpr std::size_t kRoom = kMaxStringLength - kPrint.size() - kGoesOn.size();

// What BASIC interpreters do not print as they are: bwBASIC drops NUL and
// turns 0x02 into blanks up to the line's width (a tab, which it moves to
// print zones of its own, is written as blanks).
constexpr bool printed_as_is(std::uint8_t byte) {
  return byte != 0x00 && byte != 0x02;
}

// A byte as it stands in the PRINT list: itself inside the string, or a
// double quote or control byte as CHR$(n) between two strings.
std::size_t token_of(std::uint8_t byte, char* out) {
  if (byte != '"' && !is_control_byte(byte)) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  std::size_t size = 0;
  for (char c : std::string_view("\"; CHR$(")) out[size++] = c;
  size += put_decimal(byte, out + size);
  for (char c : std::string_view("); \"")) out[size++] = c;
  return size;
}

ErrorNumber write_bas(ExactFile& file, std::string_view chunk, bool last, ExactLine& line) {
  line.first = false;
  BoundedString body("\"");
  auto put = [&](std::string_view end) {
    body.push_back('"');
    const std::string_view pieces[] = {kPrint, body, end};
    ErrorNumber e = file.write_line(pieces);
    body = BoundedString("\"");
    return e;
  };
  auto add = [&](std::uint8_t byte) {
    char token[16];
    std::size_t size = token_of(byte, token);
    // Room for the closing double quote.
    if (body.size() + size + 1 > kRoom) {
      if (ErrorNumber e = put(kGoesOn); e != kOk) return e;
    }
    body.append(std::string_view(token, size));
    return kOk;
  };
  for (char c : chunk) {
    auto byte = static_cast<std::uint8_t>(c);
    if (!printed_as_is(byte)) line.exact = false;
    // A tab as the blanks up to the screen's next tab stop.
    if (ErrorNumber e = add_as_on_screen(byte, line.state, file.single_byte, add); e != kOk) {
      return e;
    }
  }
  if (last) return put("");
  if (body.size() > 1) return put(kGoesOn);
  return kOk;
}

const ExactForm exact_form{{}, {}, write_bas};

// The rule's marks, anywhere in the line: every one is what it looks for.
constexpr LineRule kRule{line_marks<true, false, '"', 0x7F>(), shows_exactly, stops_program};

}  // namespace

constexpr TargetFormat bas_format{
    {"Konwerter plikow tekstowych na pliki BAS v 1.0", "Podaj nazwe pliku BAS >>", "txt2bas", "BAS",
     "program w BASIC-u z jednym PRINT na kazda linie tekstu"},
    {},
    "PRINT \"",
    "\"",
    std::nullopt,
    {},
    &kRule,
    &exact_form,
    &convert_text_lines<&bas_format>};
static_assert(frame_fits(bas_format));

}  // namespace txt2
