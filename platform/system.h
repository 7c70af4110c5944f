// The running system, whichever one the programs were built for: the one
// place where a program reaches the real services.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace txt2 {

// The system's services, made on first use and kept for the whole run.
Platform& system_platform();

// The command line as the system passes it, each argument whole and in
// UTF-8, the program's name first.
class CommandLine {
 public:
  CommandLine(int argc, char** argv);
  int argc() const { return static_cast<int>(pointers_.size()); }
  const char* const* argv() const { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<const char*> pointers_;
};

}  // namespace txt2
