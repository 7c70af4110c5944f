// The real platform on Windows, for the programs' entry points.
#pragma once

#include "platform/platform.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_sound.h"

namespace txt2 {

// Shown where the program's console closes with it, before the wait.
constexpr std::string_view kCloseAfterKey = "\r\nNacisnij klawisz, aby zamknac okno\r\n";

class Win32Process : public Process {
 public:
  Win32Process(Console& console, bool console_present)
      : console_(console), console_present_(console_present) {}
  [[nodiscard]] ErrorNumber write_standard_output(std::string_view text) override;
  void write_standard_error(std::string_view text) override;
  [[noreturn]] void exit(int code) override;
  [[noreturn]] void exit_by_break() override;
  // At the end of a run that the break did not end: where the console is
  // the program's own, and would close with it, waits for a key.
  void wait_if_console_closes();

 private:
  Console& console_;
  bool console_present_;
};

class Win32Platform {
 public:
  Win32Platform();
  ~Win32Platform();
  Platform& platform() { return platform_; }

 private:
  bool break_handler_set_;  // first: set before the console opens
  Win32Console console_;
  Win32Speaker speaker_;
  Win32FileSystem files_;
  Win32Process process_;
  Platform platform_;
};

}  // namespace txt2
