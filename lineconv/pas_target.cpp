// The Pascal program: one WRITELN for each text line, or with --exact WRITE
// pieces and a WRITELN, apostrophes doubled and control bytes as #n.
#include "lineconv/target_format.h"

namespace txt2 {
namespace {

// Both forms' fixed lines.
constexpr std::string_view kHeader[] = {"Program Text_wyswietlany;", "USES Crt,DOS;", "BEGIN"};
constexpr std::string_view kFooter[] = {"", "END."};

// No apostrophe, no control byte; a tab neither: Crt moves the cursor to
// tab stops of its own, as in the --exact form.
bool shows_exactly(std::string_view text) {
  for (std::size_t i = clean_prefix<false, '\''>(text); i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == '\'' || is_control_byte(byte)) return false;
  }
  return true;
}

constexpr std::string_view kWrite = "WRITE(";
constexpr std::string_view kWriteLine = "WRITELN(";
constexpr std::string_view kClose = ");";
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

ErrorNumber write_pas(TextOutput& output, std::string_view chunk, bool last, ExactLine& line) {
  line.first = false;
  BoundedString body;
  bool quoted = false;
  auto put = [&](std::string_view head) {
    if (quoted) body.push_back('\'');
    quoted = false;
    if (body.empty()) body.append("''");
    const std::string_view pieces[] = {head, body, kClose};
    ++line.lines;
    ErrorNumber e = output.write_line(pieces);
    body.clear();
    return e;
  };
  for (char c : chunk) {
    auto byte = static_cast<std::uint8_t>(c);
    // Crt moves the cursor to tab stops of its own for a tab.
    if (byte == kTab) line.exact = false;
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
  }
  if (last) return put(kWriteLine);
  if (!body.empty()) return put(kWrite);
  return kOk;
}

const ExactForm exact_form{kHeader, kFooter, write_pas};

}  // namespace

constexpr TargetFormat pas_format{
    {"Konwerter plikow tekstowych na pliki PAS v 1.0", "Podaj nazwe pliku PAS >>", "txt2pas", "PAS",
     "program w Pascalu z jednym WRITELN na kazda linie tekstu"},
    kHeader,
    "WRITELN('",
    "');",
    std::nullopt,
    kFooter,
    shows_exactly,
    &exact_form};
static_assert(frame_fits(pas_format));

}  // namespace txt2
