// The console on Windows: the process's console (CONIN$, CONOUT$) with its
// attributes and its input events, or plain standard error and standard
// input when the process has none (all handles redirected, a service).
#pragma once

#include <windows.h>

#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/win32/win32_keys.h"

namespace txt2 {

// Without a console, key bytes come from standard input one at a time: a
// pipe can be asked whether a byte came in time, a file always has it.
class StandardInputBytes : public KeyBytes {
 protected:
  int fetch(int timeout_ms) override;
};

class Win32Console : public Console {
 public:
  Win32Console();
  ~Win32Console();
  Win32Console(const Win32Console&) = delete;
  Win32Console& operator=(const Win32Console&) = delete;

  void write(std::string_view text) override;
  void clear() override;
  void set_color(int color) override;
  void begin_answer() override {}
  void end_answer() override {}
  Key read_key() override;
  void wait_for_key() override;
  bool break_pending() override;
  void discard_typeahead() override;
  // The console's own echo serves a text typed there.
  void text_comes_from(Handle) override {}
  void restore() override;
  // Text reaches the console as UTF-16 made from UTF-8.
  bool shows_utf8() override { return true; }
  void show_break() override { write("^C\r\n"); }

  // Whether the process has a console; without one the speaker is silent.
  bool present() const { return console_; }

 private:
  bool console_ = false;
  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;
  WORD start_attribute_ = 0;  // the attribute to put back
  WORD attribute_ = 0;        // the attribute text is written in
  bool attribute_changed_ = false;
  std::string unfinished_;    // the first bytes of a character still to come
  StandardInputBytes bytes_;  // without a console
  KeyEvents events_;          // keys read from the console, not yet handed out
};

}  // namespace txt2
