/*
 * Handlers and program meet in three globals: a break flag, which is set and not cleared here, and
 * the descriptor and settings of a terminal to put back.
 */
#include "platform/posix_signals.h"

#include <signal.h>

#include <initializer_list>

namespace txt2 {
namespace {

volatile sig_atomic_t g_break = 0;
volatile sig_atomic_t g_restore_fd = -1;
struct termios g_restore_settings;

void on_interrupt(int) { g_break = 1; }

// The signal is blocked while its handler runs, so the raised one takes effect on return, and the
// process ends by the signal itself.
void on_terminate(int signal_number) {
  if (g_restore_fd >= 0) tcsetattr(g_restore_fd, TCSANOW, &g_restore_settings);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Installs the handler unless the signal came ignored.
void handle(int signal_number, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait must see the signal
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_signal_handlers() {
  handle(SIGINT, on_interrupt);
  // Ignored, these turn into write errors (EPIPE, EFBIG) that the caller can report.
  for (int s : {SIGPIPE, SIGXFSZ}) ::signal(s, SIG_IGN);
  for (int s : {SIGTERM, SIGHUP, SIGQUIT}) handle(s, on_terminate);
}

bool break_requested() { return g_break != 0; }

void settings_to_restore(int fd, const struct termios* settings) {
  // The descriptor is -1 during the copy and set last, so that on_terminate skips settings that
  // are half replaced.
  g_restore_fd = -1;
  if (fd < 0) return;
  g_restore_settings = *settings;
  g_restore_fd = fd;
}

}  // namespace txt2
