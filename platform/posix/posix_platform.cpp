#include "platform/posix/posix_platform.h"

#include "platform/posix/posix_errno_map.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_standard_handles.h"

#include <unistd.h>

namespace txt2 {

ErrorNumber PosixProcess::write_standard_output(std::string_view text) {
  return dos_error(write_all(1, text.data(), text.size()));
}

void PosixProcess::write_standard_error(std::string_view text) {
  write_all(2, text.data(), text.size());
}

void PosixProcess::exit(int code) {
  console_.restore();
  ::_exit(code);
}

void PosixProcess::exit_by_break() {
  console_.restore();
  // Ctrl-C ends the process by SIGINT, as the shell expects of a program
  // that did not handle the key; a terminal that hung up is no Ctrl-C.
  if (break_requested()) end_by_interrupt();
  ::_exit(kBreakExitCode);
}

namespace {
// Runs before the console opens /dev/tty, so that it cannot take a
// standard handle's place.
bool prepare_process() {
  reserve_standard_handles();
  install_signal_handlers();
  return true;
}
}  // namespace

PosixPlatform::PosixPlatform()
    : handles_and_signals_set_(prepare_process()),
      speaker_(console_.terminal()),
      process_(console_),
      platform_{console_, speaker_, files_, process_} {}

}  // namespace txt2
