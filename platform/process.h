// The running process: its standard output for the run-time error line, its
// standard error, and its end.
#pragma once

#include <string_view>

#include "platform/error_number.h"

namespace txt2 {

class Process {
 protected:
  // Never deleted through this interface: whoever makes a Process keeps it.
  ~Process() = default;

 public:
  // Writes bytes straight to descriptor 1, bypassing every block; gives the
  // error number of a write that failed.
  [[nodiscard]] virtual ErrorNumber write_standard_output(std::string_view text) = 0;
  // Writes bytes straight to descriptor 2: messages about the command line,
  // and the run-time error line that the standard output did not take.
  virtual void write_standard_error(std::string_view text) = 0;
  // Ends the run at once with the exit code; the terminal is restored first.
  [[noreturn]] virtual void exit(int code) = 0;
  // Ends the run for a break, the terminal restored first. Where the system
  // ends a process by the break's own signal, this one ends so, and the
  // script that started it stops too; a keyboard that went away, and a
  // system without such a signal, end it with kBreakExitCode.
  [[noreturn]] virtual void exit_by_break() = 0;
};

}  // namespace txt2
