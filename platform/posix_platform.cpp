#include "platform/posix_platform.h"

#include "platform/posix_io.h"
#include "platform/posix_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace txt2 {

void reserve_standard_handles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Standard input gets a write-only descriptor, the others a read-only
    // one: reading or writing it fails with EBADF.
    int spare = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (spare >= 0 && spare != fd) {
      dup2(spare, fd);
      ::close(spare);
    }
  }
}

void PosixProcess::write_standard_output(std::string_view text) {
  write_all(1, text.data(), text.size());
}

void PosixProcess::write_standard_error(std::string_view text) {
  write_all(2, text.data(), text.size());
}

void PosixProcess::exit(int code) {
  console_.restore();
  ::_exit(code);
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
    : prepared_(prepare_process()),
      speaker_(console_.terminal()),
      process_(console_),
      platform_{console_, speaker_, files_, process_} {}

}  // namespace txt2
