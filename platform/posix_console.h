// The console on POSIX: the controlling terminal, or plain standard error and
// standard input when the process has none.
#pragma once

#include <termios.h>

#include "platform/console.h"

namespace txt2 {

class PosixConsole : public Console {
 public:
  // Opens /dev/tty; without it falls back to standard error and input.
  PosixConsole();
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void write(std::string_view text) override;
  void clear() override;
  void set_color(int color) override;
  void begin_answer() override;
  void end_answer() override;
  Key read_key() override;
  void wait_for_key() override;
  bool break_pending() override;
  void discard_typeahead() override;
  void restore() override;

  // The terminal's descriptor, or -1 without a terminal.
  int terminal() const { return terminal_ ? out_fd_ : -1; }

 private:
  void enter_key_mode();

  bool terminal_ = false;
  int in_fd_ = 0;
  int out_fd_ = 2;
  bool saved_valid_ = false;
  bool changed_ = false;
  struct termios saved_ {};
};

}  // namespace txt2
