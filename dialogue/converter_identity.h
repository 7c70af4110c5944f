// What tells one converter from the others at the front end: its heading,
// its output prompt and its help. Each converter keeps its own beside its
// target format; the front end takes it as given.
#pragma once

#include <string_view>

namespace txt2 {

struct ConverterIdentity {
  std::string_view title;
  std::string_view output_prompt;
  // For --help and --version: the program's name, the label of the file
  // it writes, and what that file holds.
  std::string_view program;
  std::string_view label;
  std::string_view summary;
  // A third argument the program takes, and the help lines about it; empty
  // for none.
  std::string_view third_argument = {};
  std::string_view third_argument_help = {};
};

}  // namespace txt2
