// Writes an arbitrary text line, of any length, in the exact form of each
// program source and reads the lines back as the language reads them: each
// at most 255 characters, together printing the line exactly (Pascal and
// BASIC its tabs as the blanks up to the next stop of 8).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogue/arguments.h"
#include "lineconv/line_converters.h"
#include "lineconv/target_format.h"
#include "lineconv/testing/exact_readback.h"
#include "platform/testing/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One text line: the bytes that end a line or the text stand for others.
  std::string text(reinterpret_cast<const char*>(data), size < 4000 ? size : 4000);
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\x1a') c = static_cast<char>(c | 0x40);
  }
  struct Target {
    const txt2::TargetFormat& format;
    bool (*printed)(const std::vector<std::string>&, std::string&);
  } targets[] = {{txt2::cpp_format, txt2::printed_by_c},
                 {txt2::pas_format, txt2::printed_by_pascal},
                 {txt2::bas_format, txt2::printed_by_basic}};
  for (const Target& t : targets) {
    txt2::FakePlatform fake;
    fake.files.files["in.txt"] = text;
    txt2::Arguments arguments{{"in.txt", "out"}};
    arguments.exact = true;
    if (txt2::run_line_converter(fake.platform, t.format, arguments) != 0) std::abort();
    const std::string& out = fake.files.files["out"];
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < out.size(); at = end + 2) {
      end = out.find("\r\n", at);
      if (end == std::string::npos) std::abort();
      lines.push_back(out.substr(at, end - at));
    }
    const txt2::ExactForm& form = *t.format.exact_form;
    std::vector<std::string> body;
    if (&t.format == &txt2::pas_format) {
      if (!txt2::pascal_statements(lines, txt2::kPascalPartSize, body)) std::abort();
    } else {
      body.assign(lines.begin() + static_cast<long>(form.header_lines.size()),
                  lines.end() - static_cast<long>(form.footer_lines.size()));
    }
    for (const std::string& line : lines) {
      if (line.size() > 255) std::abort();
    }
    std::string printed;
    // Pascal's and BASIC's tabs as a terminal shows them.
    const std::string shown =
        &t.format == &txt2::cpp_format ? text : txt2::tabs_expanded(text, false);
    if (!t.printed(body, printed) || printed != shown + "\n") std::abort();
  }
  return 0;
}
