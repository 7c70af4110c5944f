// Runs a line converter, the programs' own path from the command line to
// the report, on arbitrary text read in arbitrary pieces, as bytes or as
// UTF-8 for code page 852, and checks the file it writes against a plain
// model: the header, then for each text line (ended by CR LF, CR or LF, the
// text by 0x1A or its last byte, an empty text being one empty line) the
// line compose_line makes of its first 255 characters, then the footer;
// every write but the last one a whole large block; the warning counts the
// lines the target's rule does not pass, or cut. A text that is not UTF-8
// ends with 13, having written whole 128-byte blocks of what its valid
// start gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "dialogue/arguments.h"
#include "lineconv/line_converters.h"
#include "lineconv/target_format.h"
#include "lineconv/testing/compose_line.h"
#include "platform/testing/fake_platform.h"
#include "text/blocks.h"
#include "text/code_page.h"
#include "text/dos_code_pages.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The text lines by the line rules, each cut to 255 characters.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  auto at_end = [&] { return pos >= text.size() || text[pos] == '\x1a'; };
  do {
    std::string line;
    while (!at_end() && text[pos] != '\r' && text[pos] != '\n') {
      if (line.size() < 255) line += text[pos];
      ++pos;
    }
    if (!at_end()) {
      char end = text[pos++];
      if (end == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    lines.push_back(line);
  } while (!at_end());
  return lines;
}

std::string expected_output(const txt2::TargetFormat& format, const std::string& text,
                            bool with_footer) {
  std::string out;
  for (std::string_view line : format.header_lines) out += std::string(line) + "\r\n";
  for (const std::string& line : lines_of(text)) {
    out += std::string(txt2::compose_line(format, line).view()) + "\r\n";
  }
  if (with_footer) {
    for (std::string_view line : format.footer_lines) out += std::string(line) + "\r\n";
  }
  return out;
}

// What the text gives in code page 852: a leading byte order mark dropped,
// then converted up to the first bytes that are not UTF-8. Nothing past a
// 0x1A is read, so nothing there can be a fault.
std::string decoded_852(const txt2::CodePage& page, std::string text, bool& invalid) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::uint8_t> out(text.size() * 3 + 1);
  txt2::Utf8Conversion done =
      txt2::convert_utf8(page, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                         true, out.data(), out.size());
  invalid = done.invalid;
  return std::string(out.begin(), out.begin() + done.produced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte chooses the format and whether the text is UTF-8, the
  // second how many bytes one read call yields (a pipe gives fewer).
  const txt2::TargetFormat& format = *txt2::line_formats[data[0] % std::size(txt2::line_formats)];
  bool utf8 = data[0] & 0x80;
  std::size_t chunk = data[1] % 128 + 1;
  // Fewer lines than the count's limit.
  std::string text(reinterpret_cast<const char*>(data + 2), std::min<std::size_t>(size - 2, 30000));

  txt2::FakePlatform fake;
  fake.files.files["in"] = text;
  fake.files.read_chunk = chunk;
  txt2::Arguments arguments{{"in", "out"}};
  bool invalid = false;
  std::string model_text = text;
  if (utf8) {
    arguments.code_page = 852;
    txt2::CodePage page;
    txt2::make_code_page(*txt2::dos_code_page_table(852), page);
    model_text = decoded_852(page, text, invalid);
  }
  int code = txt2::run_line_converter(fake.platform, format, arguments);
  const std::string& written = fake.files.files["out"];
  const std::vector<std::size_t>& writes = fake.files.write_sizes;
  for (std::size_t i = 0; i + 1 < writes.size(); ++i) check(writes[i] == txt2::kLargeBlockSize);
  if (invalid) {
    // The text up to its first fault, then no footer: what was written is
    // a start of what the valid start gives, in whole blocks.
    check(code == txt2::kInvalidData);
    check(expected_output(format, model_text, false).compare(0, written.size(), written) == 0);
    check(written.size() % txt2::kBlockSize == 0);
    return 0;
  }
  check(code == 0);
  check(written == expected_output(format, model_text, true));
  std::size_t lines =
      lines_of(model_text).size() + static_cast<std::size_t>(txt2::fixed_lines(format));
  check(fake.console.screen.find("Ilosc lini w pliku out : " + std::to_string(lines) + "\r\n") !=
        std::string::npos);
  // The warning's count, by the target's rule asked about every line.
  if (format.rule != nullptr) {
    std::size_t not_shown = 0;
    const std::size_t frame = format.line_prefix.size() + format.line_suffix.size();
    for (const std::string& line : lines_of(model_text)) {
      const std::size_t room = 255 - format.line_prefix.size();
      bool cut = frame + line.size() > 255;
      not_shown += cut || !txt2::shows_exactly(format, std::string_view(line).substr(0, room));
    }
    const std::string count = ": " + std::to_string(not_shown) + " (opcja --exact)";
    check((fake.console.screen.find(count) != std::string::npos) == (not_shown > 0));
  }
  return 0;
}
