// The running system, whichever one the programs were built for: the one
// place where a program reaches the real services.
#pragma once

#include "platform/platform.h"

namespace txt2 {

// The system's services, made on first use and kept for the whole run.
Platform& system_platform();

// The command line as the system passes it, each argument whole and in
// UTF-8, the program's name first.
class CommandLine {
 public:
  CommandLine(int argc, char** argv);
  int argc() const { return argc_; }
  const char* const* argv() const { return argv_; }
  // Whether the system's users also spell options with '/' ("/?", "/exact"):
  // Windows.
  bool slash_options() const { return slash_options_; }

 private:
  bool slash_options_ = false;
  int argc_ = 0;
  const char* const* argv_ = nullptr;
};

}  // namespace txt2
