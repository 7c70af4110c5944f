// The running process: its standard output for the run-time error line, its
// standard error, and its end.
#pragma once

#include <string_view>

namespace txt2 {

class Process {
 public:
  virtual ~Process() = default;
  // Writes bytes straight to descriptor 1, bypassing every block.
  virtual void write_standard_output(std::string_view text) = 0;
  // Writes bytes straight to descriptor 2: messages about the command line.
  virtual void write_standard_error(std::string_view text) = 0;
  // Ends the run at once with the exit code; the terminal is restored first.
  [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace txt2
