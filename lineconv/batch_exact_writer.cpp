// Test tool: the exact batch file of the text on standard input, on standard
// output, written by bat_exact_form alone through a TextOutput; standard
// error gets the number of text lines not shown exactly. Lines end at CR LF,
// CR or LF, the text at SUB; a line comes in chunks of 255 characters.
// With the argument "shows": for each text line, 1 when the default form's
// "echo TEXT" shows it as it is (bat_shows_exactly), else 0.
#include <cstdio>
#include <string>
#include <string_view>

#include "lineconv/batch_exact.h"
#include "platform/testing/fake_platform.h"

namespace {

using txt2::ErrorNumber;

ErrorNumber write_line(txt2::TextOutput& output, std::string_view text, int& inexact) {
  txt2::ExactLine line;
  do {
    std::string_view chunk = text.substr(0, 255);
    text.remove_prefix(chunk.size());
    if (ErrorNumber error = txt2::bat_exact_form.write(output, chunk, text.empty(), line))
      return error;
  } while (!text.empty());
  if (!line.exact) ++inexact;
  return txt2::kOk;
}

}  // namespace

int main(int argc, char** argv) {
  const bool shows = argc > 1 && std::string_view(argv[1]) == "shows";
  std::string text;
  for (int c; (c = std::getchar()) != EOF && c != 0x1A;) text += static_cast<char>(c);
  txt2::FakePlatform fake;
  txt2::TextOutput output;
  if (output.create(fake.platform, "out") != txt2::kOk) return 1;
  for (std::string_view fixed : txt2::bat_exact_form.header_lines) output.write_line(fixed);
  int inexact = 0;
  std::string_view rest = text;
  while (true) {
    std::size_t end = rest.find_first_of("\r\n");
    if (shows) std::putchar(txt2::bat_shows_exactly(rest.substr(0, end)) ? '1' : '0');
    if (write_line(output, rest.substr(0, end), inexact) != txt2::kOk) return 1;
    if (end == std::string_view::npos) break;
    end += rest.substr(end, 2) == "\r\n" ? 2 : 1;
    rest.remove_prefix(end);
    if (rest.empty()) break;
  }
  for (std::string_view fixed : txt2::bat_exact_form.footer_lines) output.write_line(fixed);
  if (output.close() != txt2::kOk) return 1;
  if (shows) return 0;
  const std::string& file = fake.files.files["out"];
  std::fwrite(file.data(), 1, file.size(), stdout);
  std::fprintf(stderr, "%d\n", inexact);
  return 0;
}
