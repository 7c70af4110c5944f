#include "lineconv/cpp_lines.h"
#include "lineconv/source_exact.h"
#include "lineconv/source_marks.h"

namespace txt2 {
namespace {

constexpr std::string_view kHeader[] = {kCppInclude, "int main (void)", kCppTitle, kCppCredit,
                                        "", "{"};
constexpr std::string_view kFooter[] = {"", "return 0;", "}"};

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

ErrorNumber write_cpp(TextOutput& output, std::string_view chunk, bool last, ExactLine& line) {
  line.first = false;
  BoundedString body;
  auto put = [&](std::string_view end) {
    const std::string_view pieces[] = {kOpen, body, end};
    ++line.lines;
    ErrorNumber e = output.write_line(pieces);
    body.clear();
    return e;
  };
  for (char c : chunk) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte == 0) {
      if (!body.empty()) {
        if (ErrorNumber e = put(kPieceEnd); e != kOk) return e;
      }
      ++line.lines;
      if (ErrorNumber e = output.write_line(kNul); e != kOk) return e;
      continue;
    }
    char token[4];
    std::size_t size = escaped(byte, token);
    if (body.size() + size > kRoom) {
      if (ErrorNumber e = put(kPieceEnd); e != kOk) return e;
    }
    body.append(std::string_view(token, size));
  }
  if (last) return put(kLineEnd);
  if (!body.empty()) return put(kPieceEnd);
  return kOk;
}

}  // namespace

const ExactForm cpp_exact_form{kHeader, kFooter, write_cpp};

}  // namespace txt2
