/*
 * Copies the words after argv[0] into strings of its own, dropping null and empty ones, so that a,
 * "", b gives b as argument 2; a view handed out is valid only while its Arguments is.
 */
#include "frontend/arguments.h"

namespace txt2 {

Arguments arguments_from(int argc, const char* const* argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') arguments.words.emplace_back(argv[i]);
  }
  return arguments;
}

std::string_view argument(const Arguments& arguments, std::size_t n) {
  if (n == 0 || n > arguments.words.size()) return {};
  return arguments.words[n - 1];
}

}  // namespace txt2
