// Test tool: for each line of the text on standard input, 1 on standard
// output when the default batch form's "echo TEXT" shows it as it is
// (shows_exactly of bat_format), else 0. Lines end at CR LF, CR or LF.
#include <cstdio>
#include <string>
#include <string_view>

#include "lineconv/target_format.h"

int main() {
  std::string text;
  for (int c; (c = std::getchar()) != EOF;) text += static_cast<char>(c);
  std::string_view rest = text;
  while (true) {
    std::size_t end = rest.find_first_of("\r\n");
    std::putchar(txt2::shows_exactly(txt2::bat_format, rest.substr(0, end)) ? '1' : '0');
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return 0;
}
