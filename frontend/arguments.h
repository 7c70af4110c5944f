// The command line: the program's non-empty arguments, each whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace txt2 {

struct Arguments {
  std::vector<std::string> words;
};

// The shell has already split and unquoted the words; empty ones are skipped.
Arguments arguments_from(int argc, const char* const* argv);

// Argument n, counted from 1; empty when it does not exist.
std::string_view argument(const Arguments& arguments, std::size_t n);

}  // namespace txt2
