#include "platform/posix/posix_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_signals.h"

namespace txt2 {
namespace {

// Whether descriptor `fd` is the terminal of this process.
bool is_controlling_terminal(int fd) {
  // /dev/tty is a device of its own, so its device number tells nothing:
  // the controlling terminal is the one whose session is this process's.
  return ::isatty(fd) && ::tcgetsid(fd) == ::getsid(0);
}

// Whether the user's locale gives the terminal the UTF-8 character set.
// The program's own locale stays "C".
bool locale_is_utf8() {
  // The program never sets a locale of its own; a name too long to keep
  // could only be "C" again.
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  char before[256] = "C";
  if (now != nullptr && std::strlen(now) < sizeof before) std::strcpy(before, now);
  bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr &&
              std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, before);
  return utf8;
}

constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

tcflag_t without(tcflag_t flags, tcflag_t off) { return flags & ~off; }

// While the program runs: Ctrl-C is not echoed, and no key at all unless
// the keys may be a text typed at this terminal as standard input.
struct termios running_settings(const struct termios& original, bool echo_keys) {
  struct termios running = original;
  running.c_lflag = without(running.c_lflag, echo_keys ? ECHOCTL : ECHOCTL | ECHO);
  return running;
}

// While an answer is read or a key awaited: key by key, no echo, CR and LF
// apart, Ctrl-C a signal.
struct termios key_settings(const struct termios& original) {
  struct termios keys = original;
  keys.c_lflag = without(keys.c_lflag, ICANON | ECHO) | ISIG;
  keys.c_iflag = without(keys.c_iflag, ICRNL | INLCR | IGNCR);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return keys;
}

}  // namespace

int DescriptorKeyBytes::ended() {
  if (!terminal_) return kNone;
  hung_up_ = true;
  return kBreak;
}

int DescriptorKeyBytes::fetch(int timeout_ms) {
  for (;;) {
    if (break_requested() || hung_up_) return kBreak;
    struct pollfd p {fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ended();
    if (ready == 0) return kNone;
    if (!(p.revents & POLLIN)) return ended();
    unsigned char byte;
    ssize_t n = ::read(fd_, &byte, 1);
    if (n < 0 && (errno == EINTR || would_block(errno))) continue;
    if (n <= 0) return ended();
    return byte;
  }
}

PosixConsole::PosixConsole() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && ::isatty(fd)) {
    terminal_ = true;
    in_fd_ = out_fd_ = fd;
    bytes_ = DescriptorKeyBytes(fd, true);
    decoding_ = KeyDecoding{true, locale_is_utf8()};
    settings_valid_ = tcgetattr(fd, &original_) == 0;
    if (settings_valid_) {
      keys_ = key_settings(original_);
      // Started in the background, the program leaves the settings to the
      // foreground until it asks a question.
      bool foreground = tcgetpgrp(fd) == getpgrp();
      running_ = foreground ? running_settings(original_, is_controlling_terminal(0)) : original_;
      if (foreground) apply(running_);
    }
  } else if (fd >= 0) {
    ::close(fd);
  }
}

PosixConsole::~PosixConsole() {
  restore();
  if (terminal_) ::close(out_fd_);
}

void PosixConsole::tell_signals(const struct termios& current) {
  terminal_state(TerminalState{out_fd_, original_, current,
                               std::string_view(color_, color_size_)});
}

void PosixConsole::apply(const struct termios& settings) {
  if (!settings_valid_ || restored_) return;
  tell_signals(settings);
  tcsetattr(out_fd_, TCSANOW, &settings);
  changed_ = true;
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
  int n = std::snprintf(color_, sizeof color_, "\x1b[25;%dm", kSgr[color & 15]);
  color_size_ = static_cast<std::size_t>(n);
  if (settings_valid_) tell_signals(running_);
  write(std::string_view(color_, color_size_));
}

void PosixConsole::begin_answer() { apply(keys_); }

void PosixConsole::end_answer() { apply(running_); }

Key PosixConsole::read_key() { return decode_key(bytes_, decoding_); }

void PosixConsole::wait_for_key() {
  // Without a terminal nobody is there to press a key: no run may hang on
  // an idle pipe or connection.
  if (!terminal_) return;
  apply(keys_);
  for (;;) {
    if (break_requested()) break;
    struct pollfd p {in_fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    // A terminal that hung up or cannot be read ends the run like a break.
    if (ready < 0 || (p.revents & kGone)) hung_up_ = true;
    break;
  }
  apply(running_);
}

bool PosixConsole::break_pending() {
  return break_requested() || hung_up_ || bytes_.hung_up();
}

void PosixConsole::discard_typeahead() {
  bytes_.forget();
  if (terminal_) tcflush(in_fd_, TCIFLUSH);
}

void PosixConsole::restore() {
  if (restored_ || !terminal_) return;
  restored_ = true;
  terminal_state(TerminalState{-1, {}, {}, {}});
  // TCSANOW keeps the keys typed ahead for whatever reads the terminal next.
  if (changed_) tcsetattr(out_fd_, TCSANOW, &original_);
  if (color_size_ > 0) write(kDefaultColors);
}

}  // namespace txt2
