#include "platform/posix/posix_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/posix/posix_new_output.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_terminal_settings.h"

namespace txt2 {
namespace {

volatile sig_atomic_t g_break = 0;
volatile sig_atomic_t g_break_typed = 0;  // sent by the terminal's own key
volatile sig_atomic_t g_continued = 0;

// The terminal as the handlers see it; changed only with the signals
// blocked, so that a handler never sees half of it.
int g_fd = -1;
struct termios g_original;
struct termios g_current;
char g_color[16];
std::size_t g_color_size = 0;

void on_interrupt(int, siginfo_t* info, void*) {
  g_break = 1;
  if (info != nullptr && info->si_code == SI_KERNEL) g_break_typed = 1;
}

// Whether the program may set the terminal: in the background, whoever is
// in the foreground owns the settings (and the attempt would stop the
// program by SIGTTOU).
bool in_foreground() {
  return tcgetpgrp(g_fd) == getpgrp();
}

void put_terminal_back() {
  if (g_fd < 0 || !in_foreground()) return;
  set_terminal_settings(g_fd, g_original);
  if (g_color_size > 0) write_all(g_fd, kDefaultColors.data(), kDefaultColors.size());
}

void on_terminate(int signal_number) {
  put_terminal_back();
  end_new_output();
  ::signal(signal_number, SIG_DFL);
  // Delivered, by its default action, as soon as this handler returns; a
  // fault comes again at once.
  ::raise(signal_number);
}

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait must see the signal
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: stops with the terminal put back.
void on_stop(int signal_number) {
  int saved_errno = errno;
  put_terminal_back();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here
  install(signal_number, on_stop);
  errno = saved_errno;
}

// Going on in the foreground (fg), after any stop: the program's own
// settings and colour come back, which the shell may have changed meanwhile.
void on_continue(int) {
  int saved_errno = errno;
  if (g_fd >= 0 && in_foreground()) {
    set_terminal_settings(g_fd, g_current);
    write_all(g_fd, g_color, g_color_size);
    g_continued = 1;
  }
  errno = saved_errno;
}

// Installs the handler unless the signal came ignored, in one call where
// it did not: one that did gets its old action back at once, while the
// caller holds the signals off (handle_all).
void handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {
  }, old{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait must see the signal
  if (sigaction(signal_number, &action, &old) == 0 && old.sa_handler == SIG_IGN) {
    sigaction(signal_number, &old, nullptr);
  }
}

// The signals whose default action ends the process, but SIGINT (the
// break), SIGPIPE and SIGXFSZ (ignored).
constexpr int kTerminating[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// The handlers that put the terminal back and remove a file the run made.
// Until the program holds a terminal or has made a file they would only do
// what the default action does, so they are installed when it first does
// either: a run with neither spends no system calls on them.
void handle_terminal_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  for (int s : kTerminating) handle(s, on_terminate);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) handle(s, on_terminate);
#endif
  handle(SIGTSTP, on_stop);
  handle(SIGCONT, on_continue);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void install_signal_handlers() {
  struct sigaction old {};
  if (sigaction(SIGINT, nullptr, &old) != 0 || old.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_sigaction = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocking wait must see it
    sigaction(SIGINT, &action, nullptr);
  }
  for (int s : {SIGPIPE, SIGXFSZ}) ::signal(s, SIG_IGN);
}

bool break_requested() {
  return g_break != 0;
}

bool break_typed() {
  return g_break_typed != 0;
}

bool take_continued() {
  if (g_continued == 0) return false;
  g_continued = 0;
  return true;
}

void end_by_interrupt() {
  ::signal(SIGINT, SIG_DFL);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  ::raise(SIGINT);
}

void handle_ending_signals() {
  handle_terminal_signals();
}

void terminal_state(const TerminalState& state) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  if (state.fd >= 0) handle_terminal_signals();
  g_fd = state.fd;
  g_original = state.original;
  g_current = state.current;
  g_color_size = std::min(state.color.size(), sizeof g_color);
  if (g_color_size > 0) std::memcpy(g_color, state.color.data(), g_color_size);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace txt2
