// The real platform: every service on POSIX, for the programs' entry points.
#pragma once

#include "platform/platform.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_sound.h"

namespace txt2 {

class PosixProcess : public Process {
 public:
  explicit PosixProcess(Console& console) : console_(console) {}
  [[nodiscard]] ErrorNumber write_standard_output(std::string_view text) override;
  void write_standard_error(std::string_view text) override;
  [[noreturn]] void exit(int code) override;
  [[noreturn]] void exit_by_break() override;

 private:
  Console& console_;
};

class PosixPlatform {
 public:
  PosixPlatform();
  Platform& platform() { return platform_; }

 private:
  bool handles_and_signals_set_;  // first: set before /dev/tty opens
  PosixConsole console_;
  PosixSpeaker speaker_;
  PosixFileSystem files_;
  PosixProcess process_;
  Platform platform_;
};

}  // namespace txt2
