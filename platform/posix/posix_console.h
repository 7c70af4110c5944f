// The console on POSIX: the controlling terminal, or plain standard error and
// standard input when the process has none.
#pragma once

#include <termios.h>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/posix/posix_shown_line.h"

namespace txt2 {

// Key bytes from a descriptor, one at a time. A break ends a wait; at a
// terminal, an input that has ended or fails (a hangup) counts as a break.
// When the program goes on after a stop while it waits for a key, `shown`
// (if any) is drawn again on a new line: the prompt and the answer so far.
class DescriptorKeyBytes : public KeyBytes {
 public:
  DescriptorKeyBytes(int fd, bool terminal, const ShownLine* shown = nullptr)
      : fd_(fd), terminal_(terminal), shown_(shown) {}
  bool hung_up() const { return hung_up_; }

 protected:
  int fetch(int timeout_ms) override;

 private:
  int ended();
  void draw_again();
  int fd_;
  bool terminal_;
  const ShownLine* shown_;
  bool hung_up_ = false;
};

// While the program runs, the terminal does not echo the keys typed ahead
// or Ctrl-C, so that the program's "^C" is the only one (when standard
// input is the terminal itself, a text typed there is still echoed, each
// control key as ^X, and the terminal's own ^C stands for the program's). While an answer is read
// or a key awaited it is in key mode: non-canonical, no echo, CR and LF apart. Every way out puts
// back the settings found at start, and the default colours when the program set a colour. With
// NO_COLOR set (and not empty) no colour is set; with TERM=dumb no escape sequence is written at
// all.
class PosixConsole : public Console {
 public:
  // Opens /dev/tty; without it falls back to standard error and input.
  PosixConsole();
  ~PosixConsole();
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
  void text_comes_from(Handle text) override;
  void restore() override;
  bool shows_utf8() override;
  void show_break() override;

  // The terminal's descriptor, or -1 without a terminal.
  int terminal() const { return terminal_ ? out_fd_ : -1; }

 private:
  // What the signal handlers put back: these settings now, and the colour.
  void tell_signals(const struct termios& current);
  void apply(const struct termios& settings);

  bool terminal_ = false;
  // The locale's character set, asked only when a name needs it (0: not
  // yet asked, 1: UTF-8, 2: another).
  int utf8_ = 0;
  bool colors_ = false;      // colours may be set
  bool escapes_ = false;     // escape sequences may be written
  bool foreground_ = false;  // at start: the settings are the program's to set
  bool echo_keys_ = false;   // a text may be typed at the terminal
  bool echoing_ = false;     // the terminal echoes keys, control keys as ^X
  int in_fd_ = 0;
  int out_fd_ = 2;
  bool settings_valid_ = false;
  bool changed_ = false;  // the settings were changed
  bool restored_ = false;
  bool hung_up_ = false;  // the terminal hung up while a key was awaited
  struct termios original_ {};
  struct termios running_ {};
  struct termios keys_ {};
  char color_[16] = {};
  std::size_t color_size_ = 0;
  KeyDecoding decoding_{false, false};
  ShownLine shown_;
  DescriptorKeyBytes bytes_{0, false};
};

}  // namespace txt2
