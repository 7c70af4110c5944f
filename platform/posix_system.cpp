// The running system on POSIX.
#include "platform/posix_platform.h"
#include "platform/system.h"

namespace txt2 {

Platform& system_platform() {
  static PosixPlatform system;
  return system.platform();
}

// The shell has split and unquoted the words; they are bytes, taken as they are.
CommandLine::CommandLine(int argc, char** argv) : words_(argv, argv + argc) {
  for (const std::string& word : words_) pointers_.push_back(word.c_str());
}

}  // namespace txt2
