#include "platform/posix/posix_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_terminal_settings.h"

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
  bool utf8 =
      std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, before);
  return utf8;
}

// Whether the environment variable is set and not empty.
bool set_and_not_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A terminal that understands no escape sequence.
bool dumb_terminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

tcflag_t without(tcflag_t flags, tcflag_t off) {
  return flags & ~off;
}

// While the program runs: no key is echoed unless the keys may be a text
// typed at this terminal as standard input; then a control key shows as
// ^X (ESC as ^[), never as itself, which would drive the terminal.
struct termios running_settings(const struct termios& original, bool echo_keys) {
  struct termios running = original;
  running.c_lflag =
      echo_keys ? running.c_lflag | ECHO | ECHOCTL : without(running.c_lflag, ECHOCTL | ECHO);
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

// The shell has written over the line meanwhile: it is drawn again below.
void DescriptorKeyBytes::draw_again() {
  write_all(fd_, "\r\n", 2);
  write_all(fd_, shown_->bytes, shown_->size);
}

int DescriptorKeyBytes::fetch(int timeout_ms) {
  for (;;) {
    if (break_requested() || hung_up_) return kBreak;
    if (shown_ != nullptr && take_continued()) draw_again();
    struct pollfd p {
      fd_, POLLIN, 0
    };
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
    escapes_ = !dumb_terminal();
    colors_ = escapes_ && !set_and_not_empty("NO_COLOR");
    in_fd_ = out_fd_ = fd;
    decoding_ = KeyDecoding{true, locale_is_utf8()};
    shown_.utf8 = decoding_.utf8;
    bytes_ = DescriptorKeyBytes(fd, true, &shown_);
    settings_valid_ = get_terminal_settings(fd, original_);
    if (settings_valid_) {
      keys_ = key_settings(original_);
      // Started in the background, the program leaves the settings to the
      // foreground until it asks a question.
      foreground_ = tcgetpgrp(fd) == getpgrp();
      echo_keys_ = is_controlling_terminal(0);
      running_ = foreground_ ? running_settings(original_, echo_keys_) : original_;
      if (foreground_) apply(running_);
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
  terminal_state(TerminalState{out_fd_, original_, current, std::string_view(color_, color_size_)});
}

void PosixConsole::apply(const struct termios& settings) {
  if (!settings_valid_ || restored_) return;
  tell_signals(settings);
  set_terminal_settings(out_fd_, settings);
  changed_ = true;
  echoing_ = (settings.c_lflag & (ECHO | ECHOCTL)) == (ECHO | ECHOCTL);
}

void PosixConsole::show_break() {
  // A Ctrl-C typed while the terminal echoes a typed text has shown its ^C
  // already: only the line end follows.
  write(echoing_ && break_typed() ? "\r\n" : "^C\r\n");
}

void PosixConsole::write(std::string_view text) {
  if (terminal_) add_shown(shown_, text);
  write_all(out_fd_, text.data(), text.size());
}

void PosixConsole::clear() {
  if (!terminal_) return;
  shown_.size = 0;
  static constexpr std::string_view kClear = "\x1b[H\x1b[2J";
  if (escapes_) write_all(out_fd_, kClear.data(), kClear.size());
}

void PosixConsole::set_color(int color) {
  static const int kSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  if (!terminal_ || !colors_) return;
  int n = std::snprintf(color_, sizeof color_, "\x1b[25;%dm", kSgr[color & 15]);
  color_size_ = static_cast<std::size_t>(n);
  if (settings_valid_) tell_signals(running_);
  write_all(out_fd_, color_, color_size_);
}

void PosixConsole::begin_answer() {
  // A stop before the answer began left nothing to draw again: the prompt
  // is written after it.
  take_continued();
  apply(keys_);
}

void PosixConsole::end_answer() {
  apply(running_);
}

Key PosixConsole::read_key() {
  return decode_key(bytes_, decoding_);
}

void PosixConsole::wait_for_key() {
  // Without a terminal nobody is there to press a key: no run may hang on
  // an idle pipe or connection.
  if (!terminal_) return;
  apply(keys_);
  // The LF of an Enter by CR LF is no key pressed here.
  if (bytes_.after_cr()) {
    bytes_.set_after_cr(false);
    int b = bytes_.next(0);
    if (b >= 0 && b != '\n') bytes_.put_back(b);
  }
  // The key is taken, an escape sequence or a character of several bytes
  // whole, and whatever came with it, so that nothing typed at the wait
  // reaches the shell after the program. A break or a terminal gone ends
  // the wait; break_pending tells it.
  static_cast<void>(decode_key(bytes_, decoding_));
  discard_typeahead();
  // A Ctrl-C typed here was not echoed: the settings it was typed under stay
  // until the run ends, so that "^C" is shown for it.
  if (!break_pending()) apply(running_);
}

bool PosixConsole::break_pending() {
  return break_requested() || hung_up_ || bytes_.hung_up();
}

void PosixConsole::discard_typeahead() {
  bytes_.forget();
  if (terminal_) tcflush(in_fd_, TCIFLUSH);
}

void PosixConsole::text_comes_from(Handle text) {
  // Typed at this terminal, the text shows as it is typed, as one typed on
  // the standard input does.
  if (!settings_valid_ || echo_keys_ || !is_controlling_terminal(text)) return;
  echo_keys_ = true;
  if (!foreground_) return;
  running_ = running_settings(original_, true);
  apply(running_);
}

bool PosixConsole::shows_utf8() {
  if (terminal_) return decoding_.utf8;
  if (utf8_ == 0) utf8_ = locale_is_utf8() ? 1 : 2;
  return utf8_ == 1;
}

void PosixConsole::restore() {
  if (restored_ || !terminal_) return;
  restored_ = true;
  terminal_state(TerminalState{-1, {}, {}, {}});
  // TCSANOW keeps the keys typed ahead for whatever reads the terminal next.
  if (changed_) set_terminal_settings(out_fd_, original_);
  if (color_size_ > 0) write_all(out_fd_, kDefaultColors.data(), kDefaultColors.size());
}

}  // namespace txt2
