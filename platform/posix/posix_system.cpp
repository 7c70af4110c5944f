// The running system on POSIX.
#include "platform/posix/posix_platform.h"
#include "platform/system.h"

namespace txt2 {

Platform& system_platform() {
  static PosixPlatform system;
  return system.platform();
}

// The shell has split and unquoted the words; they are bytes, taken as they are.
CommandLine::CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

}  // namespace txt2
