#include "platform/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/key_decoder.h"
#include "platform/posix_io.h"
#include "platform/posix_signals.h"

namespace txt2 {
namespace {

// Polls one descriptor; a SIGINT ends the wait.
class DescriptorKeyBytes : public KeyBytes {
 public:
  explicit DescriptorKeyBytes(int fd) : fd_(fd) {}
  int next(int timeout_ms) override {
    for (;;) {
      if (break_requested()) return -2;
      struct pollfd p {fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, timeout_ms);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return -1;
      unsigned char byte;
      ssize_t n = ::read(fd_, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      return byte;
    }
  }

 private:
  int fd_;
};

}  // namespace

PosixConsole::PosixConsole() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && ::isatty(fd)) {
    terminal_ = true;
    in_fd_ = out_fd_ = fd;
    saved_valid_ = tcgetattr(fd, &saved_) == 0;
  } else if (fd >= 0) {
    ::close(fd);
  }
}

PosixConsole::~PosixConsole() {
  restore();
  if (terminal_) ::close(out_fd_);
}

void PosixConsole::write(std::string_view text) {
  write_all(out_fd_, text.data(), text.size());
}

void PosixConsole::clear() {
  if (terminal_) write("\x1b[H\x1b[2J");
}

void PosixConsole::set_color(int color) {
  static const int kSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                               90, 94, 92, 96, 91, 95, 93, 97};
  if (!terminal_) return;
  char sequence[16];
  int n = std::snprintf(sequence, sizeof sequence, "\x1b[25;%dm", kSgr[color & 15]);
  write(std::string_view(sequence, static_cast<std::size_t>(n)));
}

void PosixConsole::enter_key_mode() {
  if (!terminal_ || !saved_valid_) return;
  struct termios keys = saved_;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys.c_lflag |= ISIG;
  keys.c_iflag |= ICRNL;  // Enter arrives as LF
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  settings_to_restore(out_fd_, &saved_);
  tcsetattr(out_fd_, TCSANOW, &keys);
  changed_ = true;
}

void PosixConsole::begin_answer() { enter_key_mode(); }

void PosixConsole::end_answer() { restore(); }

Key PosixConsole::read_key() {
  DescriptorKeyBytes bytes(in_fd_);
  return decode_key(bytes);
}

void PosixConsole::wait_for_key() {
  // Without a terminal nobody is there to press a key: no run may hang on
  // an idle pipe or connection.
  if (!terminal_) return;
  enter_key_mode();
  for (;;) {
    if (break_requested()) break;
    struct pollfd p {in_fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    break;  // a key, the end of the input, or a descriptor that cannot be read
  }
  restore();
}

bool PosixConsole::break_pending() { return break_requested(); }

void PosixConsole::discard_typeahead() {
  if (terminal_) tcflush(in_fd_, TCIFLUSH);
}

void PosixConsole::restore() {
  if (!changed_) return;
  // TCSANOW keeps the keys typed ahead for whatever reads the terminal next.
  tcsetattr(out_fd_, TCSANOW, &saved_);
  changed_ = false;
  settings_to_restore(-1, nullptr);
}

}  // namespace txt2
