#include "lineconv/source_exact.h"
#include "lineconv/source_marks.h"

namespace txt2 {
namespace {

constexpr std::string_view kHeader[] = {"Program Text_wyswietlany;", "USES Crt,DOS;", "BEGIN"};
constexpr std::string_view kFooter[] = {"", "END."};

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

}  // namespace

const ExactForm pas_exact_form{kHeader, kFooter, write_pas};

}  // namespace txt2
