// Writes an arbitrary text line in the exact batch form, cut into chunks of
// arbitrary sizes, and checks each line as the two interpreters read it: no
// line is longer than 255 characters; DOS sees "<", ">" and "|" only inside
// quotes and "/?" only where its "if" shows no help; cmd sees every character
// it gives a meaning to escaped, and its pieces show the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lineconv/target_format.h"
#include "platform/testing/fake_platform.h"

namespace {

constexpr std::string_view kSkip = "if \"%OS%\"==\"Windows_NT\" goto x";
constexpr std::string_view kPiece = "if \"%OS%\"==\"Windows_NT\" <nul set /p x^\"=";
constexpr std::string_view kEnd = "if \"%OS%\"==\"Windows_NT\" echo.";
// A piece in a block, for a text that holds Wine's "/i".
constexpr std::string_view kBlockPiece = "if \"%OS%\"==\"Windows_NT\" (<nul set /p x^\"=";

void check(bool condition) {
  if (!condition) std::abort();
}

bool redirects(char c) {
  return c == '<' || c == '>' || c == '|';
}

// A line DOS runs: "<", ">" and "|" inside its quotes only.
void check_dos_line(std::string_view line) {
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    check(!redirects(c) || quoted);
  }
}

// A piece: DOS, inside quotes from the escaped one on, sees no redirection
// and no "/?" before a blank or the end; cmd sees each special escaped.
// Gives what cmd shows.
std::string check_piece(std::string_view line, std::string_view prefix) {
  check_dos_line(line.substr(prefix.size() - 2));  // after "<nul", which redirects from NUL
  std::string shown;
  std::string_view text = line.substr(prefix.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '?') {
      check(i + 2 < text.size() && text[i + 2] != ' ' && text[i + 2] != '\t' && text[i + 2] != '/');
    }
    if (c == '^') {
      check(i + 1 < text.size());
      shown += text[++i];
    } else if (c == '%') {
      check(i + 1 < text.size() && text[i + 1] == '%');
      shown += text[++i];
    } else {
      check(std::string_view("&<>|^()\"").find(c) == std::string_view::npos && c != '\0');
      shown += c;
    }
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::vector<std::size_t> cuts;
  for (std::size_t n = data[0] % 6; n > 0 && size > 1; --n, ++data, --size)
    cuts.push_back(data[1] % 256);
  std::string text;  // a text line holds no line end
  for (std::size_t i = 1; i < size; ++i)
    if (data[i] != '\r' && data[i] != '\n') text += static_cast<char>(data[i]);
  std::string_view chunks = text;
  if (text.size() <= 255) cuts.clear();  // a short line comes whole

  txt2::FakePlatform fake;
  txt2::TextOutput output;
  check(output.create(fake.platform, "out") == txt2::kOk);
  txt2::ExactFile exact{output};
  txt2::ExactLine line;
  for (std::size_t cut : cuts) {
    if (cut == 0 || cut >= chunks.size()) break;
    check(txt2::bat_format.exact_form->write(exact, chunks.substr(0, cut), false, line) ==
          txt2::kOk);
    chunks.remove_prefix(cut);
  }
  while (chunks.size() > 255) {
    check(txt2::bat_format.exact_form->write(exact, chunks.substr(0, 255), false, line) ==
          txt2::kOk);
    chunks.remove_prefix(255);
  }
  check(txt2::bat_format.exact_form->write(exact, chunks, true, line) == txt2::kOk);
  check(output.close() == txt2::kOk);
  check(fake.files.put_output_in_place() == txt2::kOk);

  std::string_view file = fake.files.files["out"];
  std::string cmd_shows;
  bool skipped = false;  // between "goto x" and ":x": lines cmd never reads
  std::int32_t count = 0;
  bool one_line = false;
  while (!file.empty()) {
    std::size_t end = file.find("\r\n");
    check(end != std::string_view::npos && end <= 255);
    std::string_view l = file.substr(0, end);
    file.remove_prefix(end + 2);
    ++count;
    if (l == kSkip) {
      check(!skipped);
      skipped = true;
    } else if (l == ":x") {
      check(skipped);
      skipped = false;
    } else if (l.starts_with(kPiece)) {
      // Wine's cmd would end an "if" line holding "/i" in "Syntax error".
      check(!skipped);
      for (std::size_t i = 0; i + 1 < l.size(); ++i) check(l[i] != '/' || (l[i + 1] | 0x20) != 'i');
      cmd_shows += check_piece(l, kPiece);
    } else if (l.starts_with(kBlockPiece)) {
      check(!skipped && l.ends_with(")"));
      cmd_shows += check_piece(l.substr(0, l.size() - 1), kBlockPiece);
    } else if (l == kEnd) {
      check(!skipped && file.empty());
    } else {
      // a line both interpreters run ("echo." and no special) or DOS alone
      check(l.starts_with("echo."));
      check_dos_line(l);
      if (!skipped) {
        check(count == 1 && file.empty());
        one_line = true;
        for (char c : l) check(std::string_view("&<>|^").find(c) == std::string_view::npos);
      }
    }
  }
  check(!skipped && count == exact.lines);
  std::string expected;
  for (char c : text)
    if (c != '\0') expected += c;
  if (!one_line) check(cmd_shows == expected);
  return 0;
}
